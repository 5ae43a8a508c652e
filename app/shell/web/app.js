// The placeholder page: shows the product and version from the shell, listens
// for the shell's two events, then collects a day that waited for this page.
// At the route "/tray" the same document is the tray popover's page.
import { startTray } from "/tray.js";

const shell = window.salvek;

function text(id, value) {
  document.getElementById(id).textContent = value;
}

// A day number as its Gregorian date (day 2440588 is 1 January 1970).
function gregorian(jdn) {
  const date = new Date((jdn - 2440588) * 86400000);
  return date.toISOString().slice(0, 10);
}

function showDay(jdn) {
  if (!Number.isInteger(jdn)) return;
  text("day", `Day ${jdn} (${gregorian(jdn)})`);
}

async function start() {
  if (location.pathname === "/tray") {
    startTray(shell);
    return;
  }
  if (!shell) {
    text("version", "unknown (not running inside the Salvek shell)");
    return;
  }
  try {
    const [name, version] = await Promise.all([
      shell.invoke("app.name"),
      shell.invoke("app.version"),
    ]);
    text("product", name);
    text("version", version);
  } catch (error) {
    console.error("app.version", error);
  }
  try {
    await shell.listen("open-day", (event) => showDay(event.payload));
    await shell.listen("package-installed", () => {
      document.getElementById("package").hidden = false;
    });
    const pending = await shell.invoke("take_open_day");
    if (pending !== null) showDay(pending);
  } catch (error) {
    console.error("take_open_day", error);
  }
}

start();
