#include "app/rain_fall.hh"

#include <cmath>
#include <utility>

namespace slantfors {
namespace {

constexpr double kFallPerFrame = 0.5;
// Past the bottom a column falls on out of sight until chance sends it back
// to the top, so the columns drift out of step.
constexpr double kResetAbove = 0.99;

}  // namespace

RainFall::RainFall(std::function<double()> random) : m_random(std::move(random)) {}

void RainFall::resize(int width, int height) {
    m_height = height;
    const int columns = width > 0 ? width / kRainColumnWidth : 0;
    const double rows = static_cast<double>(height) / kRainFontSize;
    m_heads.assign(static_cast<std::size_t>(columns), 0.0);
    for (double& head : m_heads) head = m_random() * rows;
    m_quiet = 0;
}

RainFrame RainFall::step(int band_top) {
    RainFrame frame;
    frame.veil = m_quiet < kRainFramesToFadeOut;
    m_quiet += 1;
    for (std::size_t i = 0; i < m_heads.size(); ++i) {
        const char digit = m_random() < 0.5 ? '0' : '1';
        const double y = m_heads[i] * kRainFontSize;
        // A digit is drawn at its baseline and reaches a font size above it.
        if (y > band_top && y - kRainFontSize < m_height) {
            frame.glyphs.push_back({static_cast<double>(i) * kRainColumnWidth, y, digit});
            m_quiet = 0;
        }
        if (y > m_height && m_random() > kResetAbove) m_heads[i] = 0;
        m_heads[i] += kFallPerFrame;
    }
    return frame;
}

}  // namespace slantfors
