#pragma once
// Version shims for the GTK and WebKitGTK releases we build against. Each shim says
// why it exists and when it can go.

#include <webkit2/webkit2.h>

// WebKitGTK older than 2.40 (Debian 11 and earlier) has no promise replies to
// script messages; the bridge needs them. Remove when 2.40 is the oldest we build on.
#if !WEBKIT_CHECK_VERSION(2, 40, 0)
#error "WebKitGTK 2.40 or newer is needed for script message replies"
#endif
