// Rewriting a stretch of lines in one pass: the replace, filter and undo
// paths that change many places at once build the new text of a stretch
// whole and put it in with one call, instead of editing match by match
// (which copies a long line once per match).
//
// A stretch is a run of whole lines read as one text, with a '\n' between
// two lines (none after the last). Offsets into it are "stretch offsets".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/text.h"

namespace quern {

// One change inside a stretch: `oldLength` bytes at stretch offset `start`
// became `newLength` bytes. Edits are sorted and do not overlap.
struct TextEdit {
  int64_t start;
  int64_t oldLength;
  int64_t newLength;
};

// Where an old stretch offset lands in the new text: before an edit it keeps
// its distance from the start, inside one it goes to the start of what
// replaced it, at or after its end it follows the end.
int64_t map_offset(const std::vector<TextEdit>& edits, int64_t offset);

// Replaces the `oldLines` lines from `first` of the current buffer by the
// lines of `text` (cut at its '\n's). `edits` tell how the old text became
// `text`; every point, mark, window top and register on the old lines moves
// to where its text went. Lines are reused where the new text fits. FALSE
// with the buffer untouched when a line would be too long or memory ran out;
// otherwise TRUE with `out` set to the first and last new lines. The caller
// calls line_changed.
struct NewLines {
  Line* first = nullptr;
  Line* last = nullptr;
};
int rewrite_lines(Line* first, int64_t oldLines, const std::string& text, const std::vector<TextEdit>& edits,
                  NewLines& out);

// A run of `count` whole lines from `first` to `last`; `number` is the line
// number of `first`.
struct LineRun {
  Line* first = nullptr;
  Line* last = nullptr;
  int64_t number = 0;
  int64_t count = 0;
};

// Removes a run of whole lines of the current buffer that is followed by a
// line that stays: positions on the run go to the start of that line. No
// text is copied, and no line number is looked up.
void remove_line_run(const LineRun& run);

// Appends stretch offsets [from, to) of the stretch that starts at `first`
// to `out`; `lineStart` is the stretch offset of `first`'s start (the walk
// goes on from there). Line ends read as '\n'.
struct StretchReader {
  Line* line;
  int64_t lineStart = 0;
  void copy(int64_t from, int64_t to, std::string& out);
};

}  // namespace quern
