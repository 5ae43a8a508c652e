// Records what the page policy blocked, and that files of the origin run.
window.violations = [];
document.addEventListener("securitypolicyviolation", (event) => {
  window.violations.push(event.violatedDirective);
});
window.fileRan = true;
