// The stored colours as a terminal can show them.
#include "termfront/term_colours.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace quern {
namespace {

constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

int red(uint32_t c) { return static_cast<int>(c & 0xFF); }
int green(uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
int blue(uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }

int nearest_level(int v) {
  int best = 0;
  for (int i = 1; i < 6; ++i)
    if (std::abs(kCubeLevels[i] - v) < std::abs(kCubeLevels[best] - v)) best = i;
  return best;
}

int distance(int r, int g, int b, int r2, int g2, int b2) {
  return (r - r2) * (r - r2) + (g - g2) * (g - g2) + (b - b2) * (b - b2);
}

// Escapes of bytes and characters that are not shown as themselves.
constexpr uint32_t kControlColour = 0x800080;

}  // namespace

bool wants_true_colour(std::string_view colorterm) { return colorterm == "truecolor" || colorterm == "24bit"; }

ColourDepth colour_depth(int colours) {
  if (colours >= 0x1000000) return ColourDepth::Direct;
  if (colours >= 256) return ColourDepth::Palette256;
  return ColourDepth::Basic;
}

int nearest_256(uint32_t bgr) {
  const int r = red(bgr), g = green(bgr), b = blue(bgr);
  const int ri = nearest_level(r), gi = nearest_level(g), bi = nearest_level(b);
  const int cube = 16 + 36 * ri + 6 * gi + bi;
  const int cubeDistance = distance(r, g, b, kCubeLevels[ri], kCubeLevels[gi], kCubeLevels[bi]);
  // The grey ramp: 232..255 are 8, 18, ..., 238.
  int grey = 232, greyDistance = INT_MAX;
  for (int i = 0; i < 24; ++i) {
    const int v = 8 + 10 * i;
    const int d = distance(r, g, b, v, v, v);
    if (d < greyDistance) {
      greyDistance = d;
      grey = 232 + i;
    }
  }
  return greyDistance < cubeDistance ? grey : cube;
}

// Direct-colour terminal entries send the numbers 0 to 7 as the palette's
// first eight colours, whatever the user made of them; those near-blacks
// become 0x000008, which looks the same and is sent as itself.
int direct_colour(uint32_t bgr) { return std::max(red(bgr) << 16 | green(bgr) << 8 | blue(bgr), 8); }

std::array<ColourPair, COLOR_CODE_COUNT> code_colours(const std::array<uint32_t, UC_COUNT>& user) {
  const uint32_t text = user[UC_TEXT], window = user[UC_WINDOW];
  std::array<ColourPair, COLOR_CODE_COUNT> out{};
  out[COLOR_TEXT] = {text, window};
  out[COLOR_MODE] = {text, window};  // reversed: window-coloured text on the text colour
  out[COLOR_TOUCHED] = {user[UC_TOUCHED], window};
  out[COLOR_SELECT] = {user[UC_HIGHLIGHT], window};  // reversed: on the highlight colour
  out[COLOR_ECHO] = {user[UC_ECHO], window};
  out[COLOR_CONTROL] = {kControlColour, window};
  return out;
}

}  // namespace quern
