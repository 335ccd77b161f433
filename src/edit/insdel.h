// Insertion and deletion commands: newlines, blanks, killing lines,
// transposing, and inserting texts such as dates and times.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "dispatch/keymap.h"

namespace quern {

// Flag of just-one-space: the caller holds the undo group.
constexpr int FF_UNDO_HELD = 0x80;
// Flag of kill-line: delete without the kill ring (delete-line).
constexpr int FF_NOKILL = 0x20;

struct Buffer;
// Whether `bp` has the mode of map `which`.
bool has_mode(const Buffer* bp, MapIndex which);

int newline(int flags, int n);
int open_line(int flags, int n);
int newline_and_indent(int flags, int n);
int delete_char(int flags, int n);
int delete_backward_char(int flags, int n);
int delete_horizontal_space(int flags, int n);
int just_one_space(int flags, int n);
int delete_blank_lines(int flags, int n);
int delete_indentation(int flags, int n);
int delete_line(int flags, int n);
// Starts a new kill unless the previous command killed too, and marks this
// command as a kill, so that successive kills join.
void kill_protocol();
int kill_line(int flags, int n);
int kill_whole_line(int flags, int n);
int transpose_chars(int flags, int n);
int tolby_twiddle(int flags, int n);
int set_pending_delete(int flags, int n);

int insert_chars(int flags, int n);
int insert_date(int flags, int n);
int insert_time(int flags, int n);
int insert_filename(int flags, int n);

// Inserts `text` n times at the point as typed text: a newline splits the
// line, other characters replace in an overwrite-mode buffer. One undo record.
int insert_string(std::string_view text, int n);
// Inserts indentation reaching display column `col`: tabs first when use
// tabs is on, then spaces.
int insert_indentation(int64_t col);
// "March 5, 2024" and "  9:07am" / "  09:07", as the two commands insert them.
std::string date_text(const std::tm& tm);
std::string time_text(const std::tm& tm, bool hours24);

}  // namespace quern
