// How a terminal shows the editor's stored colours (0x00BBGGRR values): in
// true colour, as the nearest of 256 colours, or not at all (the eight basic
// colours then keep their fixed roles). No curses here, so it can be tested.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "display/window_state.h"
#include "frontend/frontend.h"

namespace quern {

enum class ColourDepth { Basic, Palette256, Direct };

// True when COLORTERM says the terminal takes 24-bit colours.
bool wants_true_colour(std::string_view colorterm);
// What a terminal with `colours` colours (terminfo's count) can show.
ColourDepth colour_depth(int colours);

// The nearest of the 6x6x6 cube and the grey ramp (16..255); the first 16
// are left alone, each terminal has its own idea of them.
int nearest_256(uint32_t bgr);
// The colour number a direct-colour terminal takes: 0xRRGGBB.
int direct_colour(uint32_t bgr);

struct ColourPair {
  uint32_t fg;
  uint32_t bg;
};

// The foreground and background of each colour code (Cell::colour), as
// 0x00BBGGRR values. The mode line and the selection are drawn in reverse
// video, so their pairs name the colours before reversal.
std::array<ColourPair, COLOR_CODE_COUNT> code_colours(const std::array<uint32_t, UC_COUNT>& user);

}  // namespace quern
