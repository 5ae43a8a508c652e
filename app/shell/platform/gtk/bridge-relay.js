// The one door to the shell's command channel, injected into the top frame in
// a script world of its own. Only scripts of that world see the channel, so
// no frame of any other origin can reach it; the page's own scripts hand
// their calls to this relay through events on the top frame's window, which
// no frame of another origin can dispatch.
//
// A call arrives as "salvek:call" with the text "{id}:{message}"; its answer
// leaves as "salvek:answer" with "{id}:{answer}", where a refused message
// answers "{id}!{error text}".
(() => {
  "use strict";
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.salvek;
  if (!channel) return;

  function answer(text) {
    window.dispatchEvent(new CustomEvent("salvek:answer", { detail: text }));
  }

  window.addEventListener("salvek:call", async (event) => {
    const text = event.detail;
    if (typeof text !== "string") return;
    const colon = text.indexOf(":");
    if (colon <= 0) return;
    const id = text.slice(0, colon);
    try {
      answer(id + ":" + (await channel.postMessage(text.slice(colon + 1))));
    } catch (error) {
      answer(id + "!" + String(error && error.message ? error.message : error));
    }
  });
})();
