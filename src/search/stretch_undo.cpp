// Stretch records: numbers as variable-length integers, seven bits a byte.
// An entry: its first line number (as a step from the previous entry's), the
// old line count (twice it, plus one when the new count differs and follows),
// the number of edits, the new and the old length all edits share (plus one;
// 0 when they differ), then for each edit the unchanged bytes before it (in
// the text as it is now), its lengths unless shared, and its old bytes.
#include "search/stretch_undo.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/alloc.h"
#include "core/editor.h"
#include "core/line_find.h"
#include "minibuffer/echo.h"

namespace quern {

StretchUndo::~StretchUndo() {
  if (data_) mem_free(data_);
}

bool StretchUndo::reserve(size_t more) {
  if (size_ + more <= capacity_) return true;
  size_t want = std::max(size_ + more, capacity_ < 4096 ? 4096 : capacity_ + capacity_ / 2);
  auto* grown = static_cast<uint8_t*>(data_ ? mem_realloc(data_, want) : mem_alloc(want));
  if (!grown) {
    echo_message("Can't get %ld bytes.", {static_cast<long long>(want)});
    return false;
  }
  data_ = grown;
  capacity_ = want;
  return true;
}

void StretchUndo::put(uint64_t v) {
  while (v >= 0x80) {
    data_[size_++] = static_cast<uint8_t>(v | 0x80);
    v >>= 7;
  }
  data_[size_++] = static_cast<uint8_t>(v);
}

uint64_t StretchUndo::get(size_t& at) const {
  uint64_t v = 0;
  for (int shift = 0; at < size_; shift += 7) {
    uint8_t b = data_[at++];
    v |= static_cast<uint64_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) break;
  }
  return v;
}

namespace {

// Stretches at most this far apart, making an entry at most this long, share one entry.
constexpr int64_t JOIN_LINES = 1024;
constexpr int64_t JOIN_BYTES = 256 * 1024;
constexpr size_t NUMBER_MAX = 10;  // bytes of one encoded number

}  // namespace

int64_t StretchUndo::bytes() const {
  return static_cast<int64_t>(sizeof(*this) + size_ + stagedBytes_.size() + staged_.size() * 4);
}

bool StretchUndo::add(int64_t number, Line* first, int64_t oldLines, int64_t newLines,
                      const std::vector<TextEdit>& edits) {
  // The stretch's length now and after, and the bytes from the end of the
  // entry being gathered to its start, when it can join that entry.
  int64_t oldLength = -1;
  Line* lp = first;
  for (int64_t i = 0; i < oldLines; ++i, lp = lp->next) oldLength += lp->used + 1;
  int64_t newLength = oldLength;
  for (const TextEdit& e : edits) newLength += e.newLength - e.oldLength;
  int64_t between = -1;  // lines between the entry's last line and this stretch
  int64_t distance = 1;
  if (open_.active) {
    between = number - (open_.number + open_.newLines);
    if (between >= 0 && between <= JOIN_LINES) {
      lp = first;
      for (int64_t i = 0; i < between; ++i) {
        lp = lp->prev;
        distance += lp->used + 1;
      }
    }
  }
  bool join = open_.active && between >= 0 && between <= JOIN_LINES &&
              open_.length + distance + newLength <= JOIN_BYTES;
  if (open_.active && !join && !close()) return false;
  mark_ = {open_, staged_.size(), stagedBytes_.size()};

  int64_t base = 0;  // where the stretch starts in the entry's text
  if (join) {
    base = open_.length + distance;
    open_.oldLines += between + oldLines;
    open_.newLines += between + newLines;
  } else {
    open_ = {true, number, oldLines, newLines, 0, 0};
  }
  StretchReader reader{first, 0};
  int64_t shift = 0;  // new minus old, so far in this stretch
  for (const TextEdit& e : edits) {
    int64_t start = base + e.start + shift;
    staged_.push_back({start - open_.lastEnd, e.newLength, e.oldLength});
    reader.copy(e.start, e.start + e.oldLength, stagedBytes_);
    open_.lastEnd = start + e.newLength;
    shift += e.newLength - e.oldLength;
  }
  open_.length = base + newLength;
  return true;
}

void StretchUndo::drop_last() {
  open_ = mark_.open;
  staged_.resize(mark_.staged);
  stagedBytes_.resize(mark_.bytes);
}

bool StretchUndo::close() {
  if (!open_.active) return true;
  size_t need = 6 * NUMBER_MAX + stagedBytes_.size() + staged_.size() * 3 * NUMBER_MAX;
  if (!reserve(need)) return false;
  // A length all edits share is written once.
  int64_t sameNew = staged_.empty() ? 0 : staged_[0].newLength;
  int64_t sameOld = staged_.empty() ? 0 : staged_[0].oldLength;
  for (const Staged& e : staged_) {
    if (e.newLength != sameNew) sameNew = -1;
    if (e.oldLength != sameOld) sameOld = -1;
  }
  put(static_cast<uint64_t>(open_.number - lastNumber_));
  lastNumber_ = open_.number;
  if (open_.oldLines == open_.newLines) {
    put(static_cast<uint64_t>(open_.oldLines) << 1);
  } else {
    put(static_cast<uint64_t>(open_.oldLines) << 1 | 1);
    put(static_cast<uint64_t>(open_.newLines));
  }
  put(staged_.size());
  put(static_cast<uint64_t>(sameNew + 1));
  put(static_cast<uint64_t>(sameOld + 1));
  size_t from = 0;
  for (const Staged& e : staged_) {
    put(static_cast<uint64_t>(e.gap));
    if (sameNew < 0) put(static_cast<uint64_t>(e.newLength));
    if (sameOld < 0) put(static_cast<uint64_t>(e.oldLength));
    auto n = static_cast<size_t>(e.oldLength);
    if (n) std::memcpy(data_ + size_, stagedBytes_.data() + from, n);
    size_ += n;
    from += n;
  }
  open_ = {};
  staged_.clear();
  stagedBytes_.clear();
  mark_ = {};
  return true;
}

namespace {

// An edit as the record holds it: where it is in the text now, and the bytes
// it took out.
struct Replayed {
  int64_t start;
  int64_t newLength;
  int64_t oldLength;
  const uint8_t* old;
};

// Puts back the edits of an entry whose edits each lie within one line:
// each line with edits is rewritten on its own, the others are left alone.
// `first` follows its line when that is replaced.
bool replay_lines(Line*& first, const std::vector<Replayed>& replayed) {
  std::string text;
  std::vector<TextEdit> edits;
  Line* lp = first;
  int64_t lineStart = 0;         // in the text as the record saw it
  int64_t lineLength = lp->used;  // the same
  size_t k = 0;
  while (k < replayed.size()) {
    while (replayed[k].start > lineStart + lineLength) {
      lineStart += lineLength + 1;
      lp = lp->next;
      lineLength = lp->used;
    }
    text.clear();
    edits.clear();
    int64_t pos = 0;
    for (; k < replayed.size() && replayed[k].start <= lineStart + lineLength; ++k) {
      const Replayed& e = replayed[k];
      int64_t start = e.start - lineStart;
      text.append(reinterpret_cast<const char*>(lp->text()) + pos, static_cast<size_t>(start - pos));
      edits.push_back({start, e.newLength, e.oldLength});
      text.append(reinterpret_cast<const char*>(e.old), static_cast<size_t>(e.oldLength));
      pos = start + e.newLength;
    }
    text.append(reinterpret_cast<const char*>(lp->text()) + pos, static_cast<size_t>(lineLength - pos));
    bool wasFirst = lp == first;
    NewLines put;
    if (rewrite_lines(lp, 1, text, edits, put) != TRUE) return false;
    if (wasFirst) first = put.first;
    lp = put.first;
  }
  return true;
}

}  // namespace

int StretchUndo::replay(Buffer* bp) {
  // Entries are put back newest first. Each entry's line number holds in
  // the text as the newer entries leave it, since they only change lines
  // from their own first line on, which is never before an older entry's.
  struct Entry {
    size_t at;
    int64_t number;
  };
  if (!close()) return FALSE;
  std::vector<Entry> entries;
  size_t at = 0;
  int64_t number = 0;
  while (at < size_) {
    number += static_cast<int64_t>(get(at));
    entries.push_back({at, number});
    if (get(at) & 1) get(at);
    uint64_t count = get(at);
    auto sameNew = static_cast<int64_t>(get(at)) - 1;
    auto sameOld = static_cast<int64_t>(get(at)) - 1;
    for (uint64_t k = 0; k < count && at < size_; ++k) {
      get(at);
      if (sameNew < 0) get(at);
      at += static_cast<size_t>(sameOld >= 0 ? sameOld : static_cast<int64_t>(get(at)));
    }
  }
  Line* cursor = nullptr;
  int64_t cursorNumber = 0;
  std::string text;
  std::vector<TextEdit> edits;
  std::vector<Replayed> replayed;
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    at = entry->at;
    uint64_t lines = get(at);
    auto oldLines = static_cast<int64_t>(lines >> 1);
    int64_t newLines = (lines & 1) ? static_cast<int64_t>(get(at)) : oldLines;
    auto count = get(at);
    auto sameNew = static_cast<int64_t>(get(at)) - 1;
    auto sameOld = static_cast<int64_t>(get(at)) - 1;
    if (!cursor) {
      cursor = line_at(bp, entry->number);
      cursorNumber = entry->number;
    }
    while (cursor && cursor != bp->headerLine->next && cursorNumber > entry->number) {
      cursor = cursor->prev;
      --cursorNumber;
    }
    if (!cursor || cursor == bp->headerLine || cursorNumber != entry->number) return ABORT;
    int64_t length = -1;  // of the stretch as it is now
    Line* lp = cursor;
    for (int64_t i = 0; i < newLines; ++i, lp = lp->next) {
      if (lp == bp->headerLine) return ABORT;
      length += lp->used + 1;
    }
    // The edits, and whether each stays within one line both ways, so that
    // the lines can be put back one by one, leaving the others alone.
    replayed.clear();
    int64_t pos = 0;
    bool lineByLine = oldLines == newLines;
    Line* lineOf = cursor;
    int64_t lineStart = 0;
    for (uint64_t k = 0; k < count; ++k) {
      auto gap = static_cast<int64_t>(get(at));
      int64_t newLength = sameNew >= 0 ? sameNew : static_cast<int64_t>(get(at));
      int64_t oldLength = sameOld >= 0 ? sameOld : static_cast<int64_t>(get(at));
      if (at + static_cast<size_t>(oldLength) > size_ || pos + gap + newLength > length) return ABORT;
      int64_t start = pos + gap;
      replayed.push_back({start, newLength, oldLength, data_ + at});
      at += static_cast<size_t>(oldLength);
      pos = start + newLength;
      while (lineByLine && start > lineStart + lineOf->used) {
        lineStart += lineOf->used + 1;
        lineOf = lineOf->next;
      }
      if (lineByLine && (start + newLength > lineStart + lineOf->used ||
                         std::memchr(replayed.back().old, '\n', static_cast<size_t>(oldLength))))
        lineByLine = false;
    }
    if (lineByLine) {
      if (!replay_lines(cursor, replayed)) return FALSE;
      continue;
    }
    // The text as it was: the present text with each edit's old bytes put back.
    text.clear();
    edits.clear();
    StretchReader reader{cursor, 0};
    pos = 0;
    for (const Replayed& e : replayed) {
      reader.copy(pos, e.start, text);
      edits.push_back({e.start, e.newLength, e.oldLength});
      text.append(reinterpret_cast<const char*>(e.old), static_cast<size_t>(e.oldLength));
      pos = e.start + e.newLength;
    }
    reader.copy(pos, length, text);
    NewLines put;
    if (rewrite_lines(cursor, newLines, text, edits, put) != TRUE) return FALSE;
    cursor = put.first;
  }
  return TRUE;
}

}  // namespace quern
