/*
 * Carries requests from the page to the host over one script-message channel and answers them. An
 * injected script posts JSON messages, and on_message checks each one and routes it by its "kind"
 * to an answer method. That method replies at once or, for dialogs and printing, keeps a reference
 * to the reply and answers later from a callback. Going the other way, send_event and
 * run_before_close call a function on the page's globalThis.__slantforsHost object.
 * run_before_close and page_gone share a weakly held CloseWait, so the close finishes once,
 * whichever comes first: the page's answer, the timeout or the page's end.
 */
#include "shell/bridge.hh"

#include <array>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/asset_table.hh"
#include "app/commands.hh"
#include "app/export_size.hh"
#include "app/rain_look.hh"
#include "shell/export_dialog.hh"
#include "shell/folder_dialog.hh"
#include "shell/gobject_ptr.hh"
#include "shell/page_value.hh"
#include "shell/print_dialog.hh"

namespace slantfors {
namespace {

using nlohmann::json;

void return_json(JSCContext* context, WebKitScriptMessageReply* reply, const json& value) {
    // Compact output with non-ASCII kept as is; invalid UTF-8 in a string is replaced with U+FFFD
    // instead of throwing.
    const std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    GObjectPtr<JSCValue> result(jsc_value_new_from_json(context, text.c_str()));
    webkit_script_message_reply_return_value(reply, result.get());
}

const char* bridge_script_source() {
    // Built once, on the first call; a missing or undecodable asset leaves an empty string, which
    // the constructor reads as no bridge at all.
    static const std::string source = [] {
        const Asset* asset = find_asset(bridge_assets(), "/bridge.js");
        return asset ? decompress_asset(*asset).value_or("") : std::string();
    }();
    return source.c_str();
}

}  // namespace

Bridge::Bridge(WebKitUserContentManager* content_manager, GtkWindow* dialog_parent)
    : m_dialog_parent(dialog_parent) {
    // With no script, nothing is injected, no signal is connected and no channel is registered.
    if (!*bridge_script_source()) return;
    WebKitUserScript* script =
        webkit_user_script_new(bridge_script_source(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_manager, script);
    // The content manager keeps its own reference to the script.
    webkit_user_script_unref(script);

    // The signal must be connected before the handler is registered.
    const std::string signal = std::string("script-message-with-reply-received::") + kBridgeChannel;
    g_signal_connect(content_manager, signal.c_str(), G_CALLBACK(on_message), this);
    // m_ok records whether the channel could be registered; the null world name means the default
    // script world.
    m_ok = webkit_user_content_manager_register_script_message_handler_with_reply(
        content_manager, kBridgeChannel, nullptr);
}

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* message,
                            WebKitScriptMessageReply* reply, gpointer self) {
    auto* bridge = static_cast<Bridge*>(self);
    const auto read = read_page_value(message);
    if (!read.ok()) {
        // Refused whole, before any command sees it: a cut-off text would be
        // saved as if it were the document.
        webkit_script_message_reply_return_error_message(reply, read.error().c_str());
        // Returning TRUE tells WebKit that this handler answers the reply, now or later.
        return TRUE;
    }
    const json& request = read.value();
    // Anything that is not an object with a string "kind" ends as an unknown request.
    const json* kind = request.is_object() && request.contains("kind") ? &request["kind"] : nullptr;
    const MessageKind* found =
        kind && kind->is_string() ? find_kind(kind->get<std::string>()) : nullptr;
    if (!found) {
        webkit_script_message_reply_return_error_message(reply, "unknown bridge request");
        return TRUE;
    }
    (bridge->*found->answer)(message, request, reply);
    return TRUE;
}

// What the page side of the bridge posts, one kind per page call.
const Bridge::MessageKind* Bridge::find_kind(std::string_view name) {
    static constexpr std::array kKinds{
        MessageKind{"invoke", &Bridge::answer_invoke},
        MessageKind{"pickFolder", &Bridge::answer_pick_folder},
        MessageKind{"exportYear", &Bridge::answer_export_year},
        MessageKind{"print", &Bridge::answer_print},
        MessageKind{"backdrop", &Bridge::answer_backdrop},
        MessageKind{"backdropFrames", &Bridge::answer_backdrop_frames},
    };
    for (const MessageKind& kind : kKinds) {
        // Names must match exactly, case included.
        if (kind.name == name) return &kind;
    }
    return nullptr;
}

void Bridge::answer_invoke(JSCValue* message, const json& request,
                           WebKitScriptMessageReply* reply) {
    // A missing or non-string command is refused before run_command sees anything.
    const json& command = request.contains("command") ? request["command"] : json();
    if (!command.is_string()) {
        webkit_script_message_reply_return_error_message(reply, "invoke needs a command name");
        return;
    }
    // Missing args become an empty object; present args pass on as given, whatever their JSON
    // type.
    const json args = request.contains("args") ? request["args"] : json::object();
    const CommandOutcome outcome = run_command(command.get<std::string>(), args);
    // When set, m_answered sees every outcome, failures included, before the page gets its answer.
    if (m_answered) m_answered(command.get<std::string>(), outcome);
    if (outcome.ok) {
        return_json(jsc_value_get_context(message), reply, outcome.value);
    } else {
        webkit_script_message_reply_return_error_message(reply, outcome.error.c_str());
    }
}

void Bridge::answer_pick_folder(JSCValue* message, const nlohmann::json& request,
                                WebKitScriptMessageReply* reply) {
    const std::string title = request.contains("title") && request["title"].is_string()
                                  ? request["title"].get<std::string>()
                                  : "";
    // The answer comes later, from the dialog's response.
    webkit_script_message_reply_ref(reply);
    // The JS context is referenced as well, since the answer can come after this message's value
    // is released; both references are dropped in the callback once the answer has been sent.
    auto* context = static_cast<JSCContext*>(g_object_ref(jsc_value_get_context(message)));
    pick_folder(m_dialog_parent, title, [reply, context](std::optional<std::string> chosen) {
        // A cancelled dialog answers null.
        return_json(context, reply, chosen ? json(*chosen) : json());
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    });
}

// The page hands over the year as JSON text; the host asks where to put it and
// writes it there. The path never comes from the page.
void Bridge::answer_export_year(JSCValue* message, const nlohmann::json& request,
                                WebKitScriptMessageReply* reply) {
    const json* year = request.contains("year") ? &request["year"] : nullptr;
    const json* model = request.contains("model") ? &request["model"] : nullptr;
    // The year must be a non-negative integer that fits in 32 bits: 2024 passes, while -1 or
    // 4294967296 is refused. The model must be text.
    if (!year || !year->is_number_unsigned() || year->get<std::uint64_t>() > UINT32_MAX || !model ||
        !model->is_string()) {
        webkit_script_message_reply_return_error_message(reply,
                                                         "exportYear needs a year and a model");
        return;
    }
    // Said before the dialog: the user should not choose a file for nothing.
    if (const Status size = check_export_size(model->get_ref<const std::string&>()); !size.ok()) {
        webkit_script_message_reply_return_error_message(reply, size.error().c_str());
        return;
    }
    webkit_script_message_reply_ref(reply);
    auto* context = static_cast<JSCContext*>(g_object_ref(jsc_value_get_context(message)));
    // The model text is copied into the callback, because the request JSON does not outlive this
    // call.
    choose_export_file(
        m_dialog_parent, year->get<std::uint32_t>(),
        [reply, context, text = model->get<std::string>()](std::optional<ExportTarget> target) {
            if (!target) {
                // Cancelled: the page gets null and nothing is written.
                return_json(context, reply, json());
            } else if (const Status written = write_year_export(text, *target); written.ok()) {
                // After a successful write, the chosen path goes back with a format of "csv" for
                // CSV and "xlsx" for any other format.
                return_json(context, reply,
                            {{"path", target->path.string()},
                             {"format", target->format == ExportFormat::csv ? "csv" : "xlsx"}});
            } else {
                webkit_script_message_reply_return_error_message(reply, written.error().c_str());
            }
            webkit_script_message_reply_unref(reply);
            g_object_unref(context);
        });
}

// The page says how the backdrop looks and where it shows; the host draws it.
void Bridge::answer_backdrop(JSCValue* message, const nlohmann::json& request,
                             WebKitScriptMessageReply* reply) {
    // An absent look is passed to read_rain_look as JSON null.
    const auto look = read_rain_look(request.contains("look") ? request["look"] : json());
    if (!look) {
        webkit_script_message_reply_return_error_message(reply, "backdrop needs a whole look");
        return;
    }
    // The page is answered null whether or not anyone listens for the look.
    if (m_backdrop_changed) m_backdrop_changed(*look);
    return_json(jsc_value_get_context(message), reply, json());
}

void Bridge::answer_backdrop_frames(JSCValue* message, const nlohmann::json&,
                                    WebKitScriptMessageReply* reply) {
    // With no frame counter connected, the page reads zero.
    const std::uint64_t frames = m_backdrop_frames ? m_backdrop_frames() : 0;
    return_json(jsc_value_get_context(message), reply, json(frames));
}

// Answers true when printed, false when the dialog was cancelled. The dialog runs
// a loop of its own, so it opens after the engine's message handler has returned.
void Bridge::answer_print(JSCValue* message, const nlohmann::json&,
                          WebKitScriptMessageReply* reply) {
    if (!m_view) {
        webkit_script_message_reply_return_error_message(reply, "there is no page to print");
        return;
    }
    webkit_script_message_reply_ref(reply);
    auto* context = static_cast<JSCContext*>(g_object_ref(jsc_value_get_context(message)));
    // The starter is heap-allocated because the idle source outlives this call; the destroy notify
    // below frees it once the source has run or been removed.
    auto* start = new std::function<void()>([this, reply, context] {
        PrintHooks hooks{
            .whole_year = [this] { send_event("print-whole-year"); },
            .done =
                [reply, context](bool printed, std::optional<std::string> error) {
                    // A failure goes back as an error message; otherwise true or false. In both
                    // cases the kept reply and context are then released.
                    if (error) {
                        webkit_script_message_reply_return_error_message(reply, error->c_str());
                    } else {
                        return_json(context, reply, json(printed));
                    }
                    webkit_script_message_reply_unref(reply);
                    g_object_unref(context);
                },
        };
        print_view(m_view, m_dialog_parent, std::move(hooks));
    });
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        start, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void Bridge::send_event(std::string_view name, const json& payload) {
    if (!m_view) return;
    const std::string event(name);
    // Uses the same replacement of invalid UTF-8 as return_json.
    const std::string payload_text = payload.dump(-1, ' ', false, json::error_handler_t::replace);
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "name", "s", event.c_str());
    g_variant_dict_insert(&arguments, "payload", "s", payload_text.c_str());
    // The payload goes as JSON text and is read as data, never run as code.
    static constexpr const char* kDispatch =
        "const side = globalThis.__slantforsHost; "
        "if (side) side.dispatch(name, JSON.parse(payload));";
    // Name and payload travel as function arguments, not spliced into the script text. No result
    // is awaited, and when the page object is absent the call does nothing.
    webkit_web_view_call_async_javascript_function(m_view, kDispatch, -1,
                                                   g_variant_dict_end(&arguments), nullptr, nullptr,
                                                   nullptr, nullptr, nullptr);
}

// State of one close wait: the callback to run, the pending timeout source, and a flag so that
// done runs at most once, however many of the three endings arrive.
struct Bridge::CloseWait {
    std::function<void(std::optional<std::string>)> done;
    guint timer = 0;
    bool finished = false;

    void finish(std::optional<std::string> unsaved) {
        if (finished) return;
        finished = true;
        // Stops a timeout that has not fired yet. The timeout's own callback zeroes timer first,
        // so a source is never removed from inside itself.
        if (timer) g_source_remove(timer);
        timer = 0;
        done(std::move(unsaved));
    }
};

namespace {

using Holder = std::shared_ptr<Bridge::CloseWait>;

// The page's promise resolves to a text only when a change could not be written.
std::optional<std::string> unsaved_reason_of(JSCValue* value) {
    // A non-string result, such as the true returned when the page side is missing, means nothing
    // is left unsaved.
    if (!value || !jsc_value_is_string(value)) return std::nullopt;
    GCharPtr text(jsc_value_to_string(value));
    // A string that cannot be read still counts as unsaved, with an empty reason.
    return std::string(text ? text.get() : "");
}

void on_before_close_answered(GObject* view, GAsyncResult* result, gpointer data) {
    // Takes back the Holder handed over in run_before_close, so that share of the wait is released
    // when this returns.
    std::unique_ptr<Holder> held(static_cast<Holder*>(data));
    GError* error = nullptr;
    GObjectPtr<JSCValue> value(webkit_web_view_call_async_javascript_function_finish(
        WEBKIT_WEB_VIEW(view), result, &error));
    // A result that does not cross back (INVALID_RESULT) still means the page's
    // promise has settled, which is all that is waited for.
    if (error &&
        !g_error_matches(error, WEBKIT_JAVASCRIPT_ERROR, WEBKIT_JAVASCRIPT_ERROR_INVALID_RESULT)) {
        g_printerr("slantfors: the page's before-close handler failed: %s\n", error->message);
    }
    // After any error the value is null, so the close goes on as if nothing were unsaved.
    if (error) g_error_free(error);
    (*held)->finish(unsaved_reason_of(value.get()));
}

}  // namespace

void Bridge::page_gone() {
    // From here on, run_before_close answers at once without asking the page.
    m_page_alive = false;
    // Nothing will answer from a page that is gone; the close goes on at once,
    // though not from inside the engine's own signal.
    if (auto wait = m_close_wait.lock()) {
        // The new Holder keeps the wait alive until the idle callback runs; when no wait is
        // pending, nothing is scheduled.
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                (*static_cast<Holder*>(data))->finish(std::nullopt);
                return G_SOURCE_REMOVE;
            },
            new Holder(wait), [](gpointer data) { delete static_cast<Holder*>(data); });
    }
}

void Bridge::run_before_close(unsigned timeout_ms,
                              std::function<void(std::optional<std::string>)> done) {
    // Without a live page, done runs synchronously, before this call returns.
    if (!m_view || !m_page_alive) {
        done(std::nullopt);
        return;
    }
    auto wait = std::make_shared<CloseWait>();
    wait->done = std::move(done);
    // Held weakly here: only the timer's and the script call's Holders keep the wait alive, so
    // page_gone finds nothing once both have finished.
    m_close_wait = wait;
    // A page that stays silent counts as having nothing unsaved. For example, with timeout_ms 3000
    // and no answer, done(std::nullopt) runs after three seconds, and a later answer's finish is
    // ignored because finished is already set.
    wait->timer = g_timeout_add_full(
        G_PRIORITY_DEFAULT, timeout_ms,
        [](gpointer data) -> gboolean {
            Holder& held = *static_cast<Holder*>(data);
            held->timer = 0;
            held->finish(std::nullopt);
            return G_SOURCE_REMOVE;
        },
        new Holder(wait), [](gpointer data) { delete static_cast<Holder*>(data); });
    // Without the page-side object the script returns true, a non-string, so done gets
    // std::nullopt.
    static constexpr const char* kBeforeClose =
        "const side = globalThis.__slantforsHost; return side ? side.beforeClose() : true;";
    // This call's Holder is the second share of the wait, next to the timer's; each is freed by
    // the side that owns it.
    webkit_web_view_call_async_javascript_function(m_view, kBeforeClose, -1, nullptr, nullptr,
                                                   nullptr, nullptr, on_before_close_answered,
                                                   new Holder(wait));
}

}  // namespace slantfors
