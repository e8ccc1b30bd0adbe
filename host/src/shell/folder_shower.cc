/*
 * Turns a folder path into a file URI and asks GIO to open it with the desktop's default handler.
 * When either step fails, GIO's error text becomes the failure.
 */
#include "shell/folder_shower.hh"

#include <gdk/gdk.h>
#include <gio/gio.h>

#include "shell/gobject_ptr.hh"

namespace slantfors {

Status show_folder_in_file_manager(const std::filesystem::path& folder) {
    GError* error = nullptr;
    // g_filename_to_uri fails for a relative path, so the caller must pass an absolute one.
    const GCharPtr uri(g_filename_to_uri(folder.c_str(), nullptr, &error));
    if (!uri) {
        Status failed = Status::failure(error->message);
        g_error_free(error);
        return failed;
    }
    // The display's context tells the desktop which screen, and lets it show
    // that something is starting.
    GdkDisplay* display = gdk_display_get_default();
    // Without a default display, the launch goes ahead with no context.
    GObjectPtr<GdkAppLaunchContext> context(display ? gdk_display_get_app_launch_context(display)
                                                    : nullptr);
    if (!g_app_info_launch_default_for_uri(uri.get(), G_APP_LAUNCH_CONTEXT(context.get()),
                                           &error)) {
        Status failed = Status::failure(error->message);
        g_error_free(error);
        return failed;
    }
    return ok_status();
}

}  // namespace slantfors
