#pragma once
// The falling digits behind the frame, drawn by the host over the web view in
// the strips the page leaves open. A frame is a small redraw of the window
// here; in the page each frame cost a rendering update and a repaint in the
// web process, and kept its refresh timer running, for a look that has no
// purpose beyond the look. While the window is unmapped or iconified no frame
// is drawn; the fall goes on where it stood when the window comes back.

#include <gtk/gtk.h>

#include <optional>
#include <random>
#include <vector>

#include "app/rain_fall.hh"
#include "app/rain_look.hh"

namespace slantfors {

class Backdrop {
  public:
    Backdrop();
    ~Backdrop();
    Backdrop(const Backdrop&) = delete;
    Backdrop& operator=(const Backdrop&) = delete;

    // The surface to lay over the web view; it lets every event through.
    GtkWidget* widget() const { return m_area; }

    // Frames run from the first look on, while `toplevel` is shown.
    void watch(GtkWidget* toplevel);
    void set_look(const RainLook& look);

  private:
    static gboolean on_draw(GtkWidget*, cairo_t* cr, gpointer self);
    static void on_size_allocate(GtkWidget*, GdkRectangle* allocation, gpointer self);
    static gboolean on_shown_changed(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_frame(gpointer self);

    void run_if_shown();
    void pause();
    void draw_frame();
    void clear_band();
    void invalidate_strips();
    void invalidate_changed_strips(const RainFrame& frame);
    void queue_strip(const RainStrip& strip);

    GtkWidget* m_area;
    GtkWidget* m_toplevel = nullptr;
    std::mt19937 m_engine{std::random_device{}()};
    RainFall m_fall;
    std::optional<RainLook> m_look;
    cairo_surface_t* m_band = nullptr;  // what the frames drew so far, band-sized
    int m_width = 0;
    int m_height = 0;
    guint m_timer = 0;
    // Frames since a digit last reached each of the look's strips.
    std::vector<int> m_strip_quiet;
};

}  // namespace slantfors
