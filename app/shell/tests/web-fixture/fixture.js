// Records what the page policy blocked, and that files of the origin run.
window.violations = [];
document.addEventListener("securitypolicyviolation", (event) => {
  window.violations.push(event.violatedDirective);
});
window.fileRan = true;

// Hands "{id}:{message}" straight to the bridge's relay, past the page API's
// own checks, and resolves with the relay's answer text.
window.toRelay = (id, message) =>
  new Promise((resolve) => {
    const heard = (event) => {
      const text = event.detail;
      if (!text.startsWith(id + ":") && !text.startsWith(id + "!")) return;
      window.removeEventListener("salvek:answer", heard);
      resolve(text);
    };
    window.addEventListener("salvek:answer", heard);
    window.dispatchEvent(new CustomEvent("salvek:call", { detail: id + ":" + message }));
  });
