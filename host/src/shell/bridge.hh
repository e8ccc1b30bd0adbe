#pragma once
// The host side of the page bridge: one script-message channel with replies for
// the commands and the folder dialog, events sent into the page as values, and the
// page's last word before the window closes.

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "app/commands.hh"
#include "app/rain_look.hh"

namespace slantfors {

inline constexpr const char* kBridgeChannel = "slantfors";

class Bridge {
  public:
    // Injects the page side and opens the channel. ok() is false when the channel
    // could not be registered.
    Bridge(WebKitUserContentManager* content_manager, GtkWindow* dialog_parent);
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    bool ok() const { return m_ok; }
    // Called with each look the page gives the backdrop.
    void on_backdrop(std::function<void(const RainLook&)> changed) {
        m_backdrop_changed = std::move(changed);
    }
    // Answers how many frames the backdrop has drawn: the page's way to tell a
    // still backdrop from a falling one.
    void on_backdrop_frames(std::function<std::uint64_t()> count) {
        m_backdrop_frames = std::move(count);
    }
    void set_web_view(WebKitWebView* view) { m_view = view; }
    // Called with each command the page ran and how it answered.
    using Answered = std::function<void(std::string_view command, const CommandOutcome&)>;
    void on_command_answered(Answered answered) { m_answered = std::move(answered); }

    // Hands the event, with its payload, to every page listener of that name; a
    // page that is not listening yet simply misses it.
    void send_event(std::string_view name, const nlohmann::json& payload = nullptr);

    // Runs the page's before-close handler and calls done when its promise settles
    // or after timeout_ms, whichever comes first; at once when the page's process
    // is gone. done runs exactly once, with the reason the page gives when a change
    // could not be written, or nothing.
    void run_before_close(unsigned timeout_ms,
                          std::function<void(std::optional<std::string> unsaved)> done);

    // The page's web process ended: nothing waits on it any more. A new page
    // counts again from page_loaded().
    void page_gone();
    void page_loaded() { m_page_alive = true; }
    bool page_alive() const { return m_page_alive; }

    struct CloseWait;

  private:
    using Answer = void (Bridge::*)(JSCValue* message, const nlohmann::json& request,
                                    WebKitScriptMessageReply* reply);
    struct MessageKind {
        std::string_view name;
        Answer answer;
    };
    static const MessageKind* find_kind(std::string_view name);

    static gboolean on_message(WebKitUserContentManager*, JSCValue* message,
                               WebKitScriptMessageReply* reply, gpointer self);
    void answer_invoke(JSCValue* message, const nlohmann::json& request,
                       WebKitScriptMessageReply* reply);
    void answer_pick_folder(JSCValue* message, const nlohmann::json& request,
                            WebKitScriptMessageReply* reply);
    void answer_export_year(JSCValue* message, const nlohmann::json& request,
                            WebKitScriptMessageReply* reply);
    void answer_print(JSCValue* message, const nlohmann::json& request,
                      WebKitScriptMessageReply* reply);
    void answer_backdrop(JSCValue* message, const nlohmann::json& request,
                         WebKitScriptMessageReply* reply);
    void answer_backdrop_frames(JSCValue* message, const nlohmann::json& request,
                                WebKitScriptMessageReply* reply);

    GtkWindow* m_dialog_parent;
    WebKitWebView* m_view = nullptr;
    bool m_ok = false;
    bool m_page_alive = true;
    std::function<void(const RainLook&)> m_backdrop_changed;
    std::function<std::uint64_t()> m_backdrop_frames;
    Answered m_answered;
    std::weak_ptr<CloseWait> m_close_wait;
};

}  // namespace slantfors
