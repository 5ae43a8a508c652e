// The page side of the command bridge, injected by the shell into every page
// of its own before the page's scripts run.
//
// salvek.invoke(cmd, args) sends one message {id, cmd, args} and resolves with
// the answer's value or rejects with its error text. salvek.listen(event,
// handler) asks the shell for the event first, then keeps the handler here;
// the shell delivers events through a function only this script defines.
(() => {
  "use strict";
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.salvek;
  if (!channel) return;

  let nextId = 1;
  const listeners = new Map(); // event name -> Set of handlers

  function toArgs(args) {
    if (args === undefined || args === null) return {};
    if (args instanceof ArrayBuffer) return Array.from(new Uint8Array(args));
    if (ArrayBuffer.isView(args)) {
      return Array.from(new Uint8Array(args.buffer, args.byteOffset, args.byteLength));
    }
    return args;
  }

  async function invoke(cmd, args) {
    const id = nextId++;
    const text = await channel.postMessage(JSON.stringify({ id, cmd, args: toArgs(args) }));
    const answer = JSON.parse(text);
    if (answer.ok) return answer.value;
    throw answer.error;
  }

  async function unlisten(event, handler) {
    const set = listeners.get(event);
    if (!set || !set.delete(handler) || set.size > 0) return;
    listeners.delete(event);
    await invoke("event.unlisten", { event });
  }

  async function listen(event, handler) {
    if (!listeners.has(event)) {
      await invoke("event.listen", { event });
      if (!listeners.has(event)) listeners.set(event, new Set());
    }
    listeners.get(event).add(handler);
    return () => unlisten(event, handler);
  }

  function emit(event, payload) {
    return invoke("event.emit", { event, payload: payload === undefined ? null : payload });
  }

  function emitTo(target, event, payload) {
    return invoke("event.emit_to", { target, event, payload: payload === undefined ? null : payload });
  }

  function deliver(event, payloadText) {
    const set = listeners.get(event);
    if (!set) return;
    const payload = JSON.parse(payloadText);
    for (const handler of [...set]) {
      try {
        handler({ event, payload });
      } catch (error) {
        console.error(error);
      }
    }
  }

  Object.defineProperty(window, "__salvekEvent", { value: deliver });
  Object.defineProperty(window, "salvek", {
    value: Object.freeze({ invoke, listen, emit, emitTo }),
  });
})();
