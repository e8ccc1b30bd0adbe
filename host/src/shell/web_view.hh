#pragma once
// The web context and the one web view that shows the interface.

#include <webkit2/webkit2.h>

namespace slantfors {

// automation: the process was started by a WebDriver session, which drives our view.
WebKitWebContext* create_web_context(bool automation);

WebKitWebView* create_web_view(WebKitWebContext* context, WebKitUserContentManager* content_manager,
                               bool automation);

}  // namespace slantfors
