// .win files: the window-state registers written as text lines and read
// back. The file comes from outside: every line is checked field by field,
// bounded and refused with a message when it does not fit.
#include <algorithm>
#include <charconv>
#include <cstdio>

#include "core/buffer.h"
#include "display/window_states.h"
#include "files/dired.h"
#include "files/filename.h"
#include "files/safewrite.h"
#include "files/small_file.h"
#include "files/visit.h"
#include "minibuffer/echo.h"
#include "startup/startup.h"

namespace quern {
namespace {

// Saves the layout registers to a text file and loads them again. On saving, the present layout
// goes into register 9 and `window_state_write` puts out one line of blank-separated fields per
// entry. On restoring, `window_state_read` parses the lines into a local table, finds or creates
// the buffers they name, merges the table into the registers and returns the slot to use; the
// command then loads the deferred files and hands that slot to `layout_restore`. Writer and parser
// depend on the same field order, so a change to one needs the same change in the other.
constexpr int VERSION = 300;
constexpr int OLD_VERSION = 200;
constexpr size_t LINE_LIMIT = 1536;
constexpr size_t FILE_LIMIT = 4 << 20;
constexpr std::string_view HEADER = "; Quern Winstate File version 3. Don't hand edit!";

WindowStateRegisters& regs() { return ed().display.states; }

// Blanks, control bytes and '%' as %XX, so that every name is one field;
// an empty name as "-".
std::string encode_name(std::string_view name) {
  if (name.empty()) return "-";
  std::string out;
  for (unsigned char c : name) {
    // '%' is escaped as well because it introduces an escape: a name "a b%" becomes "a%20b%25",
    // which `decode_name` turns back into the same bytes.
    if (c <= 0x20 || c == 0x7F || c == '%') {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool decode_name(std::string_view field, std::string& out) {
  out.clear();
  if (field == "-") return true;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '%') {
      out += field[i];
      continue;
    }
    // Two more characters must follow the '%'. In "a%4" the '%' is at index 1, and 1 + 2 reaches
    // the size 3, so the field is refused.
    if (i + 2 >= field.size()) return false;
    const int hi = hex_digit(field[i + 1]);
    const int lo = hex_digit(field[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return !out.empty();
}

std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  // Collecting stops at 17 fields. That is more than the 15 a valid line has, so an overlong line
  // still fails the count in `parse_line` without being split to its end.
  while (i < line.size() && out.size() <= 16) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

bool number_in(std::string_view field, int64_t low, int64_t high, int64_t& out) {
  const char* end = field.data() + field.size();
  auto [p, ec] = std::from_chars(field.data(), end, out);
  // `from_chars` takes no leading blank or '+', and the test on `p` demands that the whole field
  // was used: "12x" fails. Numbers too large for 64 bits fail through `ec`. `out` may have been
  // changed even when the result is false.
  return ec == std::errc() && p == end && out >= low && out <= high;
}

enum class Parsed { Entry, Invalid, UnknownVersion };

// One entry line; `slot` gets its register.
Parsed parse_line(std::string_view line, int& slot, WindowStateEntry& e) {
  std::vector<std::string_view> f = fields_of(line);
  int64_t v[13] = {};
  // The version is read before the fields are counted, so that a line of another format is
  // reported as an unknown version, which ends the whole read, and not as a single bad line to
  // skip.
  if (f.empty() || !number_in(f[0], INT32_MIN, INT32_MAX, v[0])) return Parsed::Invalid;
  if (v[0] != VERSION && v[0] != OLD_VERSION) return Parsed::UnknownVersion;
  // Version 300 lines end with the auto-reread field, which version 200 lines lack; for those
  // `reread` stays 0.
  const size_t expected = v[0] == VERSION ? 15 : 14;
  if (f.size() != expected) return Parsed::Invalid;
  constexpr int64_t BIG = int64_t{1} << 40;
  // Row i - 1 holds the limits of field i: slot, shown, top line, dot line and offset, mark line
  // and offset, top row, rows, current, left column. -1 is allowed for the dot and mark lines
  // because it stands for "none". These limits also make the narrowing casts below lossless.
  const int64_t ranges[12][2] = {
      {0, WINDOW_STATE_SLOTS - 1}, {0, 1}, {0, BIG}, {-1, BIG}, {0, INT32_MAX}, {-1, BIG},
      {0, INT32_MAX},              {0, 100000}, {0, 100000}, {0, 1}, {0, 1 << 20}, {0, 0}};
  for (int i = 1; i <= 11; ++i)
    if (!number_in(f[static_cast<size_t>(i)], ranges[i - 1][0], ranges[i - 1][1], v[i])) return Parsed::Invalid;
  int64_t reread = 0;
  if (expected == 15 && !number_in(f[14], 0, 1, reread)) return Parsed::Invalid;
  if (!decode_name(f[12], e.bufferName) || !decode_name(f[13], e.fileName)) return Parsed::Invalid;
  if (f[12] == "-") return Parsed::Invalid;  // every buffer has a name
  if (!e.fileName.empty() && e.fileName[0] != '/') return Parsed::Invalid;
  slot = static_cast<int>(v[1]);
  e.shown = v[2] == 1;
  e.topLine = v[3];
  e.dotLine = v[4];
  e.dotOffset = static_cast<int32_t>(v[5]);
  e.markLine = v[6];
  e.markOffset = static_cast<int32_t>(v[7]);
  e.topRow = static_cast<int>(v[8]);
  e.rows = static_cast<int>(v[9]);
  e.current = v[10] == 1;
  e.leftColumn = static_cast<int>(v[11]);
  e.autoReread = reread == 1;
  return Parsed::Entry;
}

// A line shown in a message: cut, and no control bytes.
std::string shown_line(std::string_view line) {
  std::string out(line.substr(0, 60));
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return out;
}

// The buffer for an entry's file: the one visiting it, or a new one whose
// file is read when it is first shown.
Buffer* buffer_for(const std::string& file) {
  std::string path = expand_file_name(file);
  if (Buffer* bp = find_file_buffer(path)) return bp;
  if (is_directory(path)) return nullptr;
  // The buffer name is made from the path and may differ from the one in the file;
  // `window_state_read` therefore copies the real name back into the entry.
  Buffer* bp = buffer_find(make_buffer_name(path), true);
  if (!bp) return nullptr;
  bp->fileName = path;
  bp->stateFlags |= BF_DEFERRED;
  return bp;
}

int only_scratch() {
  const Buffer* head = ed().text.bheadp;
  return head && !head->next && head->name == SCRATCH_NAME;
}

}  // namespace

std::string window_state_default_file() {
  // The file last saved or restored in this run is offered first; without one, the startup home
  // directory is used, or the general one when that is empty.
  if (!regs().lastFile.empty()) return regs().lastFile;
  const std::string& home = ed().startup.homeDir.empty() ? home_directory() : ed().startup.homeDir;
  return (home.empty() || home.back() == '/' ? home : home + "/") + "wqrn.win";
}

int window_state_write(const std::string& path) {
  WindowStateRegisters& r = regs();
  SafeWriter out;
  int lines = 0;
  for (size_t slot = 0; slot < r.registers.size(); ++slot) {
    for (const WindowStateEntry& e : r.registers[slot]) {
      // Entries whose buffer no longer exists are left out. The current names are written from the
      // buffer, not from the entry, so a changed file name is picked up.
      Buffer* bp = buffer_find(e.bufferName, false);
      if (!bp) continue;
      // The file is opened only when the first line is ready. With nothing to write the function
      // returns 0 and an existing file at `path` is not touched; -1 means a failure.
      if (lines == 0 && (!out.open(path) || !out.write(HEADER) || !out.write("\n"))) return -1;
      char nums[256];
      std::snprintf(nums, sizeof nums, "%d %d %d %lld %lld %d %lld %d %d %d %d %d ", VERSION, static_cast<int>(slot),
                    e.shown ? 1 : 0, static_cast<long long>(e.topLine), static_cast<long long>(e.dotLine),
                    e.dotOffset, static_cast<long long>(e.markLine), e.markOffset, e.topRow, e.rows,
                    e.current ? 1 : 0, e.leftColumn);
      std::string line = nums + encode_name(bp->name) + " " + encode_name(bp->fileName) + " " +
                         (e.autoReread ? "1" : "0") + "\n";
      if (!out.write(line)) return -1;
      ++lines;
    }
  }
  if (lines > 0 && !out.commit()) return -1;
  return lines;
}

int window_state_read(const std::string& path) {
  std::string text;
  SmallRead got = read_small_file(path, FILE_LIMIT, text);
  if (got == SmallRead::Missing) {
    echo_message("Can't find %s.", {path});
    return -1;
  }
  if (got != SmallRead::Ok) {
    message_box(got == SmallRead::TooLarge ? "Read error... (file too large)" : "Read error...", false);
    return -1;
  }
  // Entries are gathered here first, so a read that returns -1 part way leaves the registers as
  // they were, though buffers created for earlier lines remain.
  std::vector<std::vector<WindowStateEntry>> slots(WINDOW_STATE_SLOTS);
  int first = -1;
  bool old = false;
  for (std::string_view line : split_lines(text)) {
    if (line.empty() || line[0] == ';') continue;
    int slot = -1;
    WindowStateEntry e;
    Parsed p = line.size() > LINE_LIMIT ? Parsed::Invalid : parse_line(line, slot, e);
    if (p == Parsed::UnknownVersion) {
      echo_message("Incompatable .win file! Unknown version, aborting.");
      return -1;
    }
    if (p == Parsed::Invalid) {
      beep();
      echo_message("Invalid line - skipping: %s", {shown_line(line)});
      continue;
    }
    if (line.substr(0, 4) == "200 ") old = true;
    if (!e.fileName.empty()) {
      Buffer* bp = buffer_for(e.fileName);
      // A directory listing is made again (in the current window, which the
      // restore rebuilds anyway).
      if (!bp && is_directory(e.fileName) && !buffer_find(e.bufferName, false) &&
          open_dired(e.fileName, false) == TRUE)
        bp = ed().text.curbp;
      if (!bp && !buffer_find(e.bufferName, false)) {
        echo_message("Failed to find buffer %s!", {e.fileName});
        return -1;
      }
      if (bp) e.bufferName = bp->name;
    }
    // `first` is the slot of the first accepted line and serves as the fallback when register 9
    // has no entries.
    if (first < 0) first = slot;
    slots[static_cast<size_t>(slot)].push_back(std::move(e));
  }
  if (old) echo_message("Reverting old winstate file.");
  if (first < 0) {
    echo_message("Register not set.");
    return -1;
  }
  // Entries go to their own registers. Saving to a file puts the layout of
  // that moment into register 9, so that is the one to restore when present.
  const int restore = slots[9].empty() ? first : 9;
  WindowStateRegisters& r = regs();
  // Registers the file says nothing about keep their layouts; those it does mention are replaced
  // as a whole, not added to.
  if (r.registers.empty()) r.registers.resize(WINDOW_STATE_SLOTS);
  for (size_t i = 0; i < slots.size(); ++i)
    if (!slots[i].empty()) r.registers[i] = std::move(slots[i]);
  return restore;
}

int save_window_state_to_file(int flags, int n) {
  if (flags & FF_EVAL) return TRUE;
  std::string path;
  int status = ask_file_name("Save window state to: ", window_state_default_file(), path);
  if (status != TRUE) return status;
  if (only_scratch()) {
    if (flags & FF_MENU)
      message_box("No buffers to save.", false);
    else
      echo_message("No buffers to save.");
    return FALSE;
  }
  WindowStateRegisters& r = regs();
  if (r.registers.empty()) r.registers.resize(WINDOW_STATE_SLOTS);
  // Capturing with `true` adds file buffers that have no window, so they too are opened again on
  // restore.
  r.registers[9] = layout_capture(true);
  r.lastFile = path;
  const int lines = window_state_write(path);
  if (lines < 0) return FALSE;
  if (lines > 0) echo_message("Wrote %s", {path});
  return TRUE;
}

int restore_window_state_from_file(int flags, int n) {
  std::string path;
  int status = ask_file_name("Restore window state from: ", window_state_default_file(), path);
  if (status != TRUE) return status;
  const int slot = window_state_read(path);
  if (slot < 0) return FALSE;
  TextState& t = ed().text;
  Buffer* before = t.curbp;
  // Deferred buffers are shown one after another to get their files read before the layout is
  // rebuilt. `line_at` clamps line numbers to the lines a buffer has, so with the text still
  // unread the saved positions would be lost.
  for (const WindowStateEntry& e : regs().registers[static_cast<size_t>(slot)]) {
    Buffer* bp = buffer_find(e.bufferName, false);
    if (!bp || !(bp->stateFlags & BF_DEFERRED)) continue;
    // A deferred buffer that is changed or locked is not shown here, and the message names it.
    if ((bp->flags & BF_CHANGED) || bp->lockFlags) {
      echo_message("Skipping %s", {bp->name});
      continue;
    }
    show_buffer_here(bp);
  }
  if (buffer_find(before->name, false) == before) show_buffer_here(before);
  status = layout_restore(regs().registers[static_cast<size_t>(slot)], true);
  regs().lastFile = path;
  return status;
}

}  // namespace quern
