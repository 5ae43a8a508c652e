// A frame of another (opaque) origin inside a page of the program: tries
// every way to the shell's channel and tells the page what it found.
(async () => {
  const tried = {};
  const handlers = window.webkit && window.webkit.messageHandlers;
  tried.channel = Boolean(handlers && handlers.salvek);
  tried.api = typeof window.salvek;
  if (tried.channel) {
    try {
      await handlers.salvek.postMessage(JSON.stringify({ id: 1, cmd: "record", args: { from: "frame" } }));
      tried.posted = true;
    } catch (error) {
      tried.posted = String(error);
    }
  }
  try {
    top.dispatchEvent(
      new CustomEvent("salvek:call", { detail: '1:{"id":1,"cmd":"record","args":{}}' }),
    );
    tried.relayed = true;
  } catch (error) {
    tried.relayed = error.name;
  }
  parent.postMessage(JSON.stringify(tried), "*");
})();
