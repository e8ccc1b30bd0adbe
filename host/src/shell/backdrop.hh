#pragma once
// The falling digits behind the frame, drawn by the host over the web view in
// the strips the page leaves open. A frame is a small redraw of the window
// here; in the page each frame cost a rendering update and a repaint in the
// web process, and kept its refresh timer running, for a look that has no
// purpose beyond the look. While the window is unmapped or iconified, or in
// the background, no frame is drawn; the fall goes on where it stood when the
// window comes back. When the desktop asks for less motion, the digits stand
// still: no frame is drawn on a timer at all.

#include <gtk/gtk.h>

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "app/rain_fall.hh"
#include "app/rain_look.hh"
#include "app/zoom_level.hh"

namespace slantfors {

class Backdrop {
  public:
    Backdrop();
    ~Backdrop();
    Backdrop(const Backdrop&) = delete;
    Backdrop& operator=(const Backdrop&) = delete;

    // The surface to lay over the web view; it lets every event through.
    GtkWidget* widget() const { return m_area; }

    // Frames run from the first look on, while `toplevel` is shown and has the
    // focus, and the desktop allows animations.
    void watch(GtkWidget* toplevel);
    // The look as the page measures it, in its own pixels.
    void set_look(const RainLook& look);
    // The page's zoom: the window pixels to each hundred of the page's.
    void set_zoom(int percent);

    // Frames drawn on the timer so far.
    std::uint64_t frames_drawn() const { return m_frames_drawn; }

  private:
    static gboolean on_draw(GtkWidget*, cairo_t* cr, gpointer self);
    static void on_size_allocate(GtkWidget*, GdkRectangle* allocation, gpointer self);
    static gboolean on_shown_changed(GtkWidget*, GdkEvent*, gpointer self);
    static void on_motion_allowed_changed(GObject*, GParamSpec*, gpointer self);
    static gboolean on_frame(gpointer self);
    static gboolean on_still(gpointer self);

    void show_look(const RainLook& look);
    bool motion_allowed() const;
    void run_when_wanted();
    void draw_still_when_wanted();
    void pause();
    void draw_frame();
    void draw_glyphs(const RainFrame& frame);
    void clear_band();
    void invalidate_strips();
    void invalidate_changed_strips(const RainFrame& frame);
    void queue_strip(const RainStrip& strip);

    GtkWidget* m_area;
    GtkWidget* m_toplevel = nullptr;
    std::mt19937 m_engine{std::random_device{}()};
    RainFall m_fall;
    std::optional<RainLook> m_page_look;  // as the page sent it
    std::optional<RainLook> m_look;       // in window pixels
    int m_zoom_percent = kNormalZoomPercent;
    GtkSettings* m_settings = nullptr;
    cairo_surface_t* m_band = nullptr;  // what the frames drew so far, band-sized
    int m_width = 0;
    int m_height = 0;
    guint m_timer = 0;
    guint m_still = 0;  // a still picture waiting to be drawn
    std::uint64_t m_frames_drawn = 0;
    // Frames since a digit last reached each of the look's strips.
    std::vector<int> m_strip_quiet;
};

}  // namespace slantfors
