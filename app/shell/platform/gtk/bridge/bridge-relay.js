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
  // The shell refuses larger messages too, but only once the channel has
  // copied them out of the page; refusing them here spares the copy. Pages
  // may hand the relay any text, not only what bridge.js lets through.
  const MAX_MESSAGE_BYTES = 4 * 1024 * 1024;

  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.salvek;
  if (!channel) return;

  function answer(text) {
    window.dispatchEvent(new CustomEvent("salvek:answer", { detail: text }));
  }

  // The UTF-8 size of text[from...], counted in place: slicing or encoding
  // would copy it first.
  function utf8Length(text, from) {
    let bytes = 0;
    for (let i = from; i < text.length; i++) {
      const unit = text.charCodeAt(i);
      if (unit < 0x80) {
        bytes += 1;
      } else if (unit < 0x800) {
        bytes += 2;
      } else if (unit >= 0xd800 && unit < 0xdc00 && (text.charCodeAt(i + 1) & 0xfc00) === 0xdc00) {
        bytes += 4; // a surrogate pair
        i++;
      } else {
        bytes += 3; // a lone surrogate counts as U+FFFD, as in TextEncoder
      }
    }
    return bytes;
  }

  // Why a message of text[from...] may not be sent, or "" if it may. A
  // UTF-16 unit takes one to three bytes, so only near the cap is it counted.
  function refusal(text, from) {
    const units = text.length - from;
    const prefix = "invalid bridge message: ";
    const limit = ` bytes, more than the ${MAX_MESSAGE_BYTES} a message may have`;
    if (units > MAX_MESSAGE_BYTES) return prefix + "at least " + units + limit;
    if (units * 3 <= MAX_MESSAGE_BYTES) return "";
    const bytes = utf8Length(text, from);
    return bytes > MAX_MESSAGE_BYTES ? prefix + bytes + limit : "";
  }

  window.addEventListener("salvek:call", async (event) => {
    const text = event.detail;
    if (typeof text !== "string") return;
    const colon = text.indexOf(":");
    if (colon <= 0) return;
    const id = text.slice(0, colon);
    const refused = refusal(text, colon + 1);
    if (refused) {
      answer(id + "!" + refused);
      return;
    }
    try {
      answer(id + ":" + (await channel.postMessage(text.slice(colon + 1))));
    } catch (error) {
      answer(id + "!" + String(error && error.message ? error.message : error));
    }
  });
})();
