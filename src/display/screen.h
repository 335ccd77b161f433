// Internals shared by the redisplay sources: building rows of the virtual
// screen and drawing them against the physical screen.
#pragma once
#include "core/editor.h"

namespace quern {

// True once screen_open has allocated the grid.
bool screen_ready();
// The grid the front end offers, cut to the largest grid; true when it was cut.
bool screen_wanted_size(int& rows, int& cols);
// Number of rows kept in the screens (the echo row is not one of them).
int screen_text_rows();

// Colour a line is drawn in when it is not highlighted.
int line_colour(const Line* lp);

// Rebuilds row `r` of the virtual screen from `lp` (null: a blank row past
// the end of the buffer) as window `wp` shows it.
void build_line_row(int r, const EditorWindow* wp, Line* lp);
// Gives a row another colour; control characters keep theirs.
void recolour_row(ScreenRow& row, int colour);
// Builds the mode line of `wp` into the row under its text rows.
void modeline_build(EditorWindow* wp, bool current, bool resized);

// Draws virtual row `r` against `old`, then copies it to the physical screen.
void draw_row(int r, const ScreenRow& old);
void copy_row(int r);

}  // namespace quern
