// Helpers for tests and measurements that drive the GTK shell from its main
// thread without entering the never-returning main loop. Built only into the
// test-only target salvek_platform_gtk_testing, never into the program.
#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "platform/app.hpp"
#include "platform/gtk/save_dialog.hpp"

namespace salvek::platform::gtk::testing {

// Runs the main loop's iterations until `done` or the time-out; true on done.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// Runs `body` as an async function in the page of the window and gives the
// JSON of its result, or the error text.
std::expected<std::string, std::string> run_script(App& app, std::string_view label,
                                                   std::string_view body,
                                                   std::chrono::milliseconds timeout);

// The address the window's web view shows, or empty.
std::string page_uri(App& app, std::string_view label);

// True once the window's page has finished loading.
bool page_loaded(App& app, std::string_view label);

// Hands every later save dialog to `presenter` instead of the screen. The
// app must have the dialogs plug-in.
void answer_save_dialogs(App& app, GtkSaveDialog::Presenter presenter);

// True once a page asked for a restart (run() would start the program again).
bool restart_requested(App& app);

// Cancels the next dialog of this GTK type ("GtkPrintUnixDialog",
// "GtkFileChooserDialog") as soon as it is shown, from the main loop or the
// loop the dialog runs.
void cancel_next_dialog(const char* type_name);

}  // namespace salvek::platform::gtk::testing
