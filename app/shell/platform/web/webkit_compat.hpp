// Every WebKitGTK version check lives here.
#pragma once

#include <webkit2/webkit2.h>

// Script message replies (the command bridge) and async function calls.
#if !WEBKIT_CHECK_VERSION(2, 40, 0)
#error "WebKitGTK 4.1 of version 2.40 or later is needed"
#endif
