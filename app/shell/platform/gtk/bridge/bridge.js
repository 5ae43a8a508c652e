// The page side of the command bridge, injected by the shell into the top
// frame of every page of its own before the page's scripts run.
//
// salvek.invoke(cmd, args) sends one message {id, cmd, args} and resolves with
// the answer's value or rejects with its error text. The message goes through
// the relay (bridge-relay.js), which alone can reach the shell's channel.
// salvek.listen(event, handler) asks the shell for the event first, then
// keeps the handler here; the shell delivers events through a function only
// this script defines.
(() => {
  "use strict";
  // Larger messages are refused by the shell too; refusing them here spares
  // sending them at all.
  const MAX_MESSAGE_BYTES = 4 * 1024 * 1024;

  let nextId = 1;
  const listeners = new Map(); // event name -> Set of handlers
  const waiting = new Map(); // id -> {resolve, reject}

  window.addEventListener("salvek:answer", (event) => {
    const text = event.detail;
    if (typeof text !== "string") return;
    const at = text.search(/[:!]/);
    const call = waiting.get(text.slice(0, at));
    if (!call) return;
    waiting.delete(text.slice(0, at));
    if (text[at] === "!") {
      call.reject(text.slice(at + 1));
      return;
    }
    const answer = JSON.parse(text.slice(at + 1));
    answer.ok ? call.resolve(answer.value) : call.reject(answer.error);
  });

  function utf8Length(text) {
    // A UTF-16 unit takes at most three bytes; count exactly only near the cap.
    return text.length * 3 <= MAX_MESSAGE_BYTES ? text.length : new TextEncoder().encode(text).length;
  }

  function toArgs(args) {
    if (args === undefined || args === null) return {};
    if (args instanceof ArrayBuffer) return Array.from(new Uint8Array(args));
    if (ArrayBuffer.isView(args)) {
      return Array.from(new Uint8Array(args.buffer, args.byteOffset, args.byteLength));
    }
    return args;
  }

  function invoke(cmd, args) {
    const id = String(nextId++);
    const message = JSON.stringify({ id: Number(id), cmd, args: toArgs(args) });
    const bytes = utf8Length(message);
    if (bytes > MAX_MESSAGE_BYTES) {
      return Promise.reject(
        `invalid bridge message: ${bytes} bytes, more than the ${MAX_MESSAGE_BYTES} a message may have`,
      );
    }
    return new Promise((resolve, reject) => {
      waiting.set(id, { resolve, reject });
      window.dispatchEvent(new CustomEvent("salvek:call", { detail: id + ":" + message }));
    });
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
