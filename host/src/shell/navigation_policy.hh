#pragma once
// The web view shows only our own scheme. Web, mail and phone links go to the
// desktop's handler; every other navigation and every new window is refused.

#include <webkit2/webkit2.h>

namespace slantfors {

void install_navigation_policy(WebKitWebView* view);

}  // namespace slantfors
