// The tray popover's page: the product name, a button that brings up the main
// window and one that opens today's day there.

// Today's day number from the local date (day 2440588 is 1 January 1970).
export function todayJdn(now = new Date()) {
  const utc = Date.UTC(now.getFullYear(), now.getMonth(), now.getDate());
  return Math.floor(utc / 86400000) + 2440588;
}

function onClick(id, action) {
  document.getElementById(id).addEventListener("click", action);
}

export async function startTray(shell) {
  document.body.classList.add("tray");
  document.getElementById("main-page").hidden = true;
  document.getElementById("tray-page").hidden = false;
  if (!shell) return;

  onClick("open-main", () =>
    shell.invoke("show_main_window").catch((error) => console.error("show_main_window", error)),
  );
  onClick("open-today", () =>
    shell
      .invoke("open_day", { jdn: todayJdn() })
      .catch((error) => console.error("open_day", error)),
  );
  try {
    document.getElementById("tray-product").textContent = await shell.invoke("app.name");
  } catch (error) {
    console.error("app.name", error);
  }
}
