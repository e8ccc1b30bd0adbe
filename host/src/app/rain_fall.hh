#pragma once
// The falling digits behind the frame, apart from any drawing: one head per
// 24-px column falling half a line a frame over the whole window, and which
// digits a frame puts into the band where the backdrop can show.

#include <functional>
#include <vector>

namespace slantfors {

inline constexpr int kRainFontSize = 12;
inline constexpr int kRainColumnWidth = kRainFontSize * 2;
inline constexpr unsigned kRainFrameMs = 120;
// Each veil takes 8 % of the way to the background; after this many frames
// without a new digit, the pixels a veil covers no longer change.
inline constexpr int kRainFramesToFadeOut = 60;

// A digit to draw: its left edge, its baseline (both in window pixels) and
// the digit itself, '0' or '1'.
struct RainGlyph {
    double x = 0;
    double y = 0;
    char digit = '0';

    bool operator==(const RainGlyph&) const = default;
};

struct RainFrame {
    // Whether the frame begins with a veil over the band; left out once a band
    // without digits has faded to the background, as another veil would change
    // no pixel.
    bool veil = true;
    std::vector<RainGlyph> glyphs;
};

class RainFall {
  public:
    // random() answers a number in [0, 1).
    explicit RainFall(std::function<double()> random);

    // A new window size starts the fall afresh, one head per column at a
    // chance row.
    void resize(int width, int height);
    // The band moved or was cleared: it fades from the start again.
    void band_cleared() { m_quiet = 0; }

    // One frame for the band [band_top, window height): then every head falls.
    RainFrame step(int band_top);

    // Whether the last frames left the band's pixels as they were.
    bool at_rest() const { return m_quiet >= kRainFramesToFadeOut; }

  private:
    std::function<double()> m_random;
    std::vector<double> m_heads;  // the row, in font sizes, of each column's next digit
    int m_height = 0;
    int m_quiet = 0;
};

}  // namespace slantfors
