// The text primitives: every change of buffer text goes through these, and
// they keep every window and every other holder of a line consistent.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/text.h"

namespace quern {

// Kill modes of line_delete.
constexpr int KILL_NONE = 0;
constexpr int KILL_FORWARD = 1;
constexpr int KILL_BACKWARD = 2;
constexpr int DELETE_QUIET = 3;

// Flag of line_replace: insert the replacement exactly as given.
constexpr int REPLACE_KEEP_CASE = 0x02;

// Longest line: one byte short of 2 GiB.
constexpr int64_t LINE_MAX_BYTES = 0x7FFFFFFF;

Line* line_alloc(int64_t n);
Line* line_alloc_spare(int64_t n);
// A line for text read from a file: packed with its neighbours in a block.
// Text not cleared; null (with the message) when out of memory.
Line* line_alloc_packed(int64_t n);
// Gives back the storage of a line that is in no list any more.
void line_dispose(Line* lp);
// Room a line built by an edit gets beyond its text.
int64_t line_spare(int64_t n);
void line_free(Line* lp);                  // a line of the current buffer
void line_free_in(Buffer* bp, Line* lp);
void line_retarget(Line* old, Line* replacement);
Line* line_compact(Line* lp);
void line_changed(int wflag);

int line_insert_chars(int64_t n, int c);
int line_insert_text(const uint8_t* p, int64_t n);
inline int line_insert_text(std::string_view s) {
  return line_insert_text(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int64_t>(s.size()));
}
int line_newline();
int line_split(int64_t spare);
int line_delete(int64_t n, int mode, bool guarded);
int line_join_next();
int line_replace(int64_t len, std::string_view text, int flags);

// 1-based number of `lp` in `bp`; the header counts as the line after the last;
// 0 when the line is not in the buffer.
int64_t line_number(Buffer* bp, Line* lp);
// Tells the line index that `lp` is line `number` (found by a walk).
void line_remember(Buffer* bp, Line* lp, int64_t number);
// Number of lines of the buffer, the header not counted.
inline int64_t line_count(const Buffer* bp) { return bp->lines.count; }

// Linking with the line index kept right; used by the primitives and by
// bulk builders such as the file reader.
void line_link_after(Buffer* bp, Line* at, Line* lp);
void line_link_before(Buffer* bp, Line* at, Line* lp);
void line_unlink(Buffer* bp, Line* lp);
// Links the chain first..last of `count` lines (joined by their next and
// prev) before `at` in one step.
void line_link_chain_before(Buffer* bp, Line* at, Line* first, Line* last, int64_t count);
// `replacement` took the place of `old` in the list (same number).
void lineindex_replaced(Buffer* bp, Line* old, Line* replacement);

}  // namespace quern
