// The stored colours as a terminal shows them.
#include <gtest/gtest.h>

#include "termfront/term_colours.h"

namespace quern {
namespace {

TEST(TermColours, DepthFollowsTheTerminal) {
  EXPECT_TRUE(wants_true_colour("truecolor"));
  EXPECT_TRUE(wants_true_colour("24bit"));
  EXPECT_FALSE(wants_true_colour(""));
  EXPECT_FALSE(wants_true_colour("yes"));
  EXPECT_EQ(colour_depth(8), ColourDepth::Basic);
  EXPECT_EQ(colour_depth(88), ColourDepth::Basic);
  EXPECT_EQ(colour_depth(256), ColourDepth::Palette256);
  EXPECT_EQ(colour_depth(0x1000000), ColourDepth::Direct);
}

// Colours as 0x00BBGGRR, the form the profile keeps.
TEST(TermColours, NearestOf256) {
  struct Case {
    uint32_t bgr;
    int expected;
  } cases[] = {
      {0x000000, 16},   // black: the cube's corner
      {0xFFFFFF, 231},  // white
      {0x0000FF, 196},  // red
      {0xFF0000, 21},   // blue
      {0x00FF00, 46},   // green
      {0x808080, 244},  // mid grey: the ramp is nearer than the cube
      {0x800080, 90},   // purple: 0x87,0,0x87
      {0x5F87AF, 137},  // R 0xAF, G 0x87, B 0x5F: a cube colour exactly
      {0x0C0C0C, 232},  // near black grey: the ramp
  };
  for (const Case& c : cases) EXPECT_EQ(nearest_256(c.bgr), c.expected) << std::hex << c.bgr;
}

TEST(TermColours, DirectColourIsRgb) {
  EXPECT_EQ(direct_colour(0x0000FF), 0xFF0000);  // red
  EXPECT_EQ(direct_colour(0x123456), 0x563412);
  EXPECT_EQ(direct_colour(0x000000), 0x000008) << "0..7 would be the palette's colours";
  EXPECT_EQ(direct_colour(0x070000), 0x000008);
  EXPECT_EQ(direct_colour(0x080000), 0x000008);
}

TEST(TermColours, EachCodeGetsItsColours) {
  const std::array<uint32_t, UC_COUNT> user{0x111111, 0x222222, 0x333333, 0x444444, 0x555555};
  const auto pairs = code_colours(user);
  EXPECT_EQ(pairs[COLOR_TEXT].fg, 0x111111u);
  EXPECT_EQ(pairs[COLOR_TEXT].bg, 0x222222u);
  EXPECT_EQ(pairs[COLOR_TOUCHED].fg, 0x333333u);
  EXPECT_EQ(pairs[COLOR_ECHO].fg, 0x444444u);
  EXPECT_EQ(pairs[COLOR_SELECT].fg, 0x555555u);  // shown reversed: on the highlight colour
  for (const ColourPair& p : pairs) EXPECT_EQ(p.bg, 0x222222u);
}

}  // namespace
}  // namespace quern
