#pragma once
// Loading the page afresh when its web process ends. The window would otherwise
// keep a picture of a page that no longer answers: no key, no save, no quit.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

#include "app/reload_budget.hh"
#include "shell/bridge.hh"

namespace slantfors {

class PageRecovery {
  public:
    // address(reason): where to load the page from after its process ended for
    // `reason` ("crashed", "memory"). give_up: called when the page keeps ending,
    // once the user has been told.
    PageRecovery(WebKitWebView* view, GtkWindow* window, Bridge& bridge,
                 std::function<std::string(std::string_view reason)> address,
                 std::function<void()> give_up);
    PageRecovery(const PageRecovery&) = delete;
    PageRecovery& operator=(const PageRecovery&) = delete;

  private:
    static void on_web_process_terminated(WebKitWebView* view,
                                          WebKitWebProcessTerminationReason reason, gpointer self);
    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    void tell_and_give_up();

    GtkWindow* m_window;
    Bridge& m_bridge;
    std::function<std::string(std::string_view)> m_address;
    std::function<void()> m_give_up;
    ReloadBudget m_reloads;
    bool m_given_up = false;
};

}  // namespace slantfors
