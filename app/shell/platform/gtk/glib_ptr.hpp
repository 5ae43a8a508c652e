// One owning pointer per GLib/GObject kind, so every reference taken is given
// back exactly once. Take a reference into its pointer on the line that makes
// it.
#pragma once

#include <gio/gio.h>
#include <glib-object.h>

#include <memory>

namespace salvek::platform::gtk {

// Gives an object back through the library's own release function.
template <auto release>
struct Release {
  template <class T>
  void operator()(T* object) const {
    if (object) release(object);
  }
};

template <class T, auto release>
using GPtr = std::unique_ptr<T, Release<release>>;

template <class T>
using GObjectPtr = GPtr<T, g_object_unref>;
using GCharPtr = GPtr<char, g_free>;
using GErrorPtr = GPtr<GError, g_error_free>;
using GBytesPtr = GPtr<GBytes, g_bytes_unref>;
using GVariantPtr = GPtr<GVariant, g_variant_unref>;
using GSourcePtr = GPtr<GSource, g_source_unref>;
using GDBusNodeInfoPtr = GPtr<GDBusNodeInfo, g_dbus_node_info_unref>;

}  // namespace salvek::platform::gtk
