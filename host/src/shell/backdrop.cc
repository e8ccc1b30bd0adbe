#include "shell/backdrop.hh"

#include <algorithm>

namespace slantfors {
namespace {

constexpr char kFontFamily[] = "monospace";
// With animations off the band shows the fall as it stands after this many
// frames, drawn at once: trails of digits, fading, that never move.
constexpr int kStillFrames = 40;

void set_colour(cairo_t* cr, const RainColour& colour) {
    cairo_set_source_rgba(cr, colour.red, colour.green, colour.blue, colour.alpha);
}

bool window_shown(GtkWidget* toplevel) {
    if (!toplevel || !gtk_widget_get_mapped(toplevel)) return false;
    GdkWindow* window = gtk_widget_get_window(toplevel);
    return window && !(gdk_window_get_state(window) & GDK_WINDOW_STATE_ICONIFIED);
}

// A window in the background is not what the user looks at: its rain waits.
bool window_in_front(GtkWidget* toplevel) {
    return GTK_IS_WINDOW(toplevel) && gtk_window_is_active(GTK_WINDOW(toplevel));
}

}  // namespace

Backdrop::Backdrop()
    : m_area(gtk_drawing_area_new()),
      m_fall([this] { return std::uniform_real_distribution<double>(0, 1)(m_engine); }) {
    g_object_ref_sink(m_area);
    // Without a window of its own the surface catches no event: the overlay
    // lets through what reaches its own window, not a child window's.
    gtk_widget_set_has_window(m_area, FALSE);
    gtk_widget_set_halign(m_area, GTK_ALIGN_FILL);
    gtk_widget_set_valign(m_area, GTK_ALIGN_FILL);
    g_signal_connect(m_area, "draw", G_CALLBACK(on_draw), this);
    g_signal_connect(m_area, "size-allocate", G_CALLBACK(on_size_allocate), this);
    // GNOME's "Animations" switch reaches GTK as this setting, at once.
    m_settings = gtk_settings_get_default();
    if (m_settings) {
        g_object_ref(m_settings);
        g_signal_connect(m_settings, "notify::gtk-enable-animations",
                         G_CALLBACK(on_motion_allowed_changed), this);
    }
}

Backdrop::~Backdrop() {
    pause();
    if (m_still != 0) g_source_remove(m_still);
    if (m_settings) {
        g_signal_handlers_disconnect_by_data(m_settings, this);
        g_object_unref(m_settings);
    }
    // The window may be gone first; the weak pointer then reads null.
    if (m_toplevel) {
        g_signal_handlers_disconnect_by_data(m_toplevel, this);
        g_object_remove_weak_pointer(G_OBJECT(m_toplevel),
                                     reinterpret_cast<gpointer*>(&m_toplevel));
    }
    g_signal_handlers_disconnect_by_data(m_area, this);
    g_object_unref(m_area);
    if (m_band) cairo_surface_destroy(m_band);
}

void Backdrop::watch(GtkWidget* toplevel) {
    m_toplevel = toplevel;
    g_object_add_weak_pointer(G_OBJECT(toplevel), reinterpret_cast<gpointer*>(&m_toplevel));
    for (const char* signal : {"map-event", "unmap-event", "window-state-event"}) {
        g_signal_connect_after(toplevel, signal, G_CALLBACK(on_shown_changed), this);
    }
    g_signal_connect(toplevel, "notify::is-active", G_CALLBACK(on_motion_allowed_changed), this);
}

void Backdrop::set_look(const RainLook& look) {
    m_page_look = look;
    show_look(in_window_pixels(look, m_zoom_percent));
}

void Backdrop::set_zoom(int percent) {
    m_zoom_percent = percent;
    if (m_page_look) show_look(in_window_pixels(*m_page_look, percent));
}

void Backdrop::show_look(const RainLook& look) {
    const bool band_moved = !m_look || m_look->band_top != look.band_top;
    const bool strips_moved = !m_look || m_look->strips != look.strips;
    if (strips_moved && m_look) invalidate_strips();
    m_look = look;
    if (band_moved) {
        clear_band();
    } else if (strips_moved) {
        invalidate_strips();
    }
    run_when_wanted();
}

void Backdrop::on_size_allocate(GtkWidget*, GdkRectangle* allocation, gpointer self) {
    auto* me = static_cast<Backdrop*>(self);
    if (allocation->width == me->m_width && allocation->height == me->m_height) return;
    me->m_width = allocation->width;
    me->m_height = allocation->height;
    me->m_fall.resize(me->m_width, me->m_height);
    me->clear_band();
}

// A band-sized surface, cleared: the veils build the background up again.
void Backdrop::clear_band() {
    if (m_band) cairo_surface_destroy(m_band);
    m_band = nullptr;
    if (!m_look) return;
    const int height = std::max(0, m_height - m_look->band_top);
    if (m_width <= 0 || height <= 0) return;
    m_band = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m_width, height);
    m_fall.band_cleared();
    invalidate_strips();
    draw_still_when_wanted();
}

gboolean Backdrop::on_shown_changed(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<Backdrop*>(self)->run_when_wanted();
    return FALSE;
}

void Backdrop::on_motion_allowed_changed(GObject*, GParamSpec*, gpointer self) {
    static_cast<Backdrop*>(self)->run_when_wanted();
}

bool Backdrop::motion_allowed() const {
    gboolean animations = TRUE;
    if (m_settings) g_object_get(m_settings, "gtk-enable-animations", &animations, nullptr);
    return animations;
}

void Backdrop::run_when_wanted() {
    if (!m_look || !window_shown(m_toplevel) || !window_in_front(m_toplevel) || !motion_allowed()) {
        pause();
    } else if (m_timer == 0) {
        m_timer = g_timeout_add(kRainFrameMs, on_frame, this);
    }
}

// A band cleared while nothing may move would stay empty: it gets its still
// picture once, when the resizes that cleared it have settled.
void Backdrop::draw_still_when_wanted() {
    if (motion_allowed() || m_still != 0) return;
    m_still = g_idle_add(on_still, this);
}

gboolean Backdrop::on_still(gpointer self) {
    auto* me = static_cast<Backdrop*>(self);
    me->m_still = 0;
    if (!me->m_band || !me->m_look) return G_SOURCE_REMOVE;
    for (int frame = 0; frame < kStillFrames; ++frame) {
        me->draw_glyphs(me->m_fall.step(me->m_look->band_top));
    }
    me->invalidate_strips();
    return G_SOURCE_REMOVE;
}

void Backdrop::pause() {
    if (m_timer != 0) g_source_remove(m_timer);
    m_timer = 0;
}

gboolean Backdrop::on_frame(gpointer self) {
    auto* me = static_cast<Backdrop*>(self);
    ++me->m_frames_drawn;
    me->draw_frame();
    return G_SOURCE_CONTINUE;
}

void Backdrop::draw_frame() {
    if (!m_band || !m_look) return;
    const bool was_at_rest = m_fall.at_rest();
    const RainFrame frame = m_fall.step(m_look->band_top);
    if (was_at_rest && frame.glyphs.empty()) return;
    draw_glyphs(frame);
    invalidate_changed_strips(frame);
}

// The frame's veil and digits onto the band; what shows of them is queued by the caller.
void Backdrop::draw_glyphs(const RainFrame& frame) {
    cairo_t* cr = cairo_create(m_band);
    if (frame.veil) {
        set_colour(cr, m_look->fade);
        cairo_paint(cr);
    }
    set_colour(cr, m_look->glyph);
    cairo_select_font_face(cr, kFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kRainFontSize);
    for (const RainGlyph& glyph : frame.glyphs) {
        const char digit[2] = {glyph.digit, '\0'};
        cairo_move_to(cr, glyph.x, glyph.y - m_look->band_top);
        cairo_show_text(cr, digit);
    }
    cairo_destroy(cr);
}

void Backdrop::queue_strip(const RainStrip& strip) {
    gtk_widget_queue_draw_area(m_area, strip.x, strip.y, strip.width, strip.height);
}

// Only a strip that a digit reached lately has pixels the frame changed.
void Backdrop::invalidate_changed_strips(const RainFrame& frame) {
    const auto& strips = m_look->strips;
    m_strip_quiet.resize(strips.size(), 0);
    for (std::size_t i = 0; i < strips.size(); ++i) {
        const bool reached =
            std::any_of(frame.glyphs.begin(), frame.glyphs.end(),
                        [&](const RainGlyph& g) { return glyph_meets(g, strips[i]); });
        m_strip_quiet[i] = reached ? 0 : m_strip_quiet[i] + 1;
        if (m_strip_quiet[i] <= kRainFramesToFadeOut) queue_strip(strips[i]);
    }
}

// Every strip is drawn again, and counts as freshly reached.
void Backdrop::invalidate_strips() {
    m_strip_quiet.assign(m_look ? m_look->strips.size() : 0, 0);
    if (!m_look) return;
    for (const RainStrip& strip : m_look->strips) queue_strip(strip);
}

gboolean Backdrop::on_draw(GtkWidget*, cairo_t* cr, gpointer self) {
    auto* me = static_cast<Backdrop*>(self);
    if (!me->m_band || !me->m_look || me->m_look->strips.empty()) return FALSE;
    for (const RainStrip& strip : me->m_look->strips) {
        cairo_rectangle(cr, strip.x, strip.y, strip.width, strip.height);
    }
    cairo_clip(cr);
    cairo_set_source_surface(cr, me->m_band, 0, me->m_look->band_top);
    cairo_paint_with_alpha(cr, me->m_look->opacity);
    return FALSE;
}

}  // namespace slantfors
