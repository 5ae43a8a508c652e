// Keeps what the frame of another origin reports.
window.frameSaid = null;
window.addEventListener("message", (event) => {
  window.frameSaid = event.data;
});
