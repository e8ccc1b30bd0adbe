#include "shell/run.hh"

#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "app/app_identity.hh"
#include "app/command_line.hh"
#include "app/computer_id.hh"
#include "app/data_folder_command.hh"
#include "app/data_move.hh"
#include "app/data_move_news.hh"
#include "app/paths.hh"
#include "app/restore_journal.hh"
#include "app/single_instance.hh"
#include "app/stale_temporaries.hh"
#include "app/test_answers.hh"
#include "shell/already_running.hh"
#include "shell/app_window.hh"
#include "shell/folder_shower.hh"
#include "shell/script_compilers.hh"

namespace slantfors {
namespace {

int fail_start(const std::string& reason) {
    g_printerr("slantfors: cannot start: %s\n", reason.c_str());
    return 1;
}

// --help and --version: the answer on stdout, or status 1 when it could not be written.
int print(const std::string& text) {
    return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
}

// What the process owns while it is the running instance.
struct Instance {
    bool automation = false;
    std::unique_ptr<InstanceLock> lock;
    // Earlier versions lock the folder they kept everything in: held while it is
    // there, so that none of them starts on the files this one moves or uses.
    std::unique_ptr<InstanceLock> old_folder_lock;
    std::unique_ptr<AppWindow> window;
    int exit_status = 0;
};

// The session's runtime folder holds the lock; without one that takes a file,
// the data folder itself is locked.
std::unique_ptr<InstanceLock> take_instance_lock() {
    if (const auto runtime = runtime_dir()) {
        auto lock = std::make_unique<InstanceLock>(*runtime / std::string(kInstanceLockName));
        if (lock->opened()) return lock;
    }
    return std::make_unique<InstanceLock>(data_dir());
}

// False when an earlier version runs on the old folder.
bool lock_old_folder(Instance& instance) {
    std::error_code error;
    if (!std::filesystem::is_directory(old_data_dir(), error)) return true;
    instance.old_folder_lock = std::make_unique<InstanceLock>(old_data_dir());
    return instance.old_folder_lock->held();
}

// Said on stderr too, for a start from a terminal and for the tests' logs.
std::optional<DataMoveNews> move_old_files() {
    const DataMove move = move_old_data_folder(std::chrono::system_clock::now());
    auto news = data_move_news(move);
    if (news) g_printerr("slantfors: %s\n", news->text.c_str());
    return news;
}

// Runs in the process that holds the app's name on the session bus (in every
// process when there is no bus): once when it starts, and again each time the app
// is started while it runs, since such a start hands itself over and ends.
void on_activate(GtkApplication* application, Instance* instance) {
    if (instance->window) {
        instance->window->present();
        return;
    }
    if (instance->lock) return;  // refused already; the process is on its way out
    // The session bus does not reach another login on the same account, nor a
    // desktop without one: the instance lock still keeps a second process from
    // writing where this one does.
    instance->lock = take_instance_lock();
    if (!instance->lock->held()) {
        tell_already_running(data_dir());
        instance->exit_status = 1;
        return;
    }
    if (!lock_old_folder(*instance)) {
        tell_already_running(old_data_dir());
        instance->exit_status = 1;
        return;
    }
    // Holding the lock, nobody else writes in the data folder. Files an earlier
    // version kept elsewhere come first, before anything reads them.
    const auto moved = move_old_files();
    // A restore cut off half-way is ended next: its new files are temporary
    // files until renamed.
    if (const auto restore = finish_interrupted_restore()) {
        g_printerr("slantfors: %s\n", restore->c_str());
    }
    // Any temporary file left now is from a write that was cut off.
    remove_stale_temporaries_at_start(std::chrono::system_clock::now());
    // Made at the first start that finds none, before the page asks for it.
    settle_computer_id();
    instance->window = std::make_unique<AppWindow>(application, instance->automation);
    if (std::string reason = instance->window->start(moved); !reason.empty()) {
        instance->exit_status = fail_start(reason);
        g_application_quit(G_APPLICATION(application));
    }
}

}  // namespace

int run(int argc, char** argv) {
    // Read before the display is opened: --help and --version need none.
    const auto request =
        parse_command_line(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
    if (!request.ok()) {
        // As bytes, like --help: g_printerr would turn å, ä and ö into "?" in the C
        // locale the process is still in here.
        const std::string refusal = std::string(kExecutableName) + ": " + request.error() + "\n";
        std::fputs((refusal + usage_text()).c_str(), stderr);
        return kUsageErrorStatus;
    }
    switch (request.value().action) {
        case StartAction::show_help:
            return print(usage_text());
        case StartAction::show_version:
            return print(version_text());
        case StartAction::run:
            break;
    }
    // Still the only thread: the environment may change.
    limit_script_compilers();
    // Only a test's own start may have its dialogs answered for it.
    if (request.value().automation) set_test_answers(read_test_answers(g_getenv));

    // The program name becomes the window's class (and Wayland app id), which the
    // desktop matches against the launcher's id to group the window under its icon.
    g_set_prgname(kApplicationId);
    g_set_application_name(kProductName);
    // GtkApplication would open the display itself, but end the process with its
    // own terse message when there is none; this says what to do instead.
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* display = g_getenv("DISPLAY");
        return fail_start(std::string("cannot open the display ") +
                          (display ? display : "(DISPLAY is not set)") +
                          "; under no desktop start it with xvfb-run");
    }
    gtk_window_set_default_icon_name(kApplicationId);
    set_folder_shower(show_folder_in_file_manager);

    Instance instance{.automation = request.value().automation};
    // A start under automation belongs to its WebDriver session: it must never
    // hand itself over to an app already running on the same bus.
    const auto flags = instance.automation ? G_APPLICATION_NON_UNIQUE : G_APPLICATION_DEFAULT_FLAGS;
    GtkApplication* application = gtk_application_new(kApplicationId, flags);
    g_signal_connect(application, "activate", G_CALLBACK(on_activate), &instance);
    // The command line is read above; GApplication sees none of it. A process
    // that finds the app running asks it to come forward and ends with 0.
    const int status = g_application_run(G_APPLICATION(application), 0, nullptr);
    instance.window.reset();
    g_object_unref(application);
    return status != 0 ? status : instance.exit_status;
}

}  // namespace slantfors
