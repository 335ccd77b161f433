// Stretch records: numbers as variable-length integers, seven bits a byte.
// An entry: line number (as a step from the previous entry's), old and new
// line counts, the number of edits, then for each edit the unchanged bytes
// before it (in the new text), its new and old lengths and the old bytes.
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

bool StretchUndo::add(int64_t number, Line* first, int64_t oldLines, int64_t newLines,
                      const std::vector<TextEdit>& edits) {
  constexpr size_t NUMBER_MAX = 10;  // bytes of one encoded number
  size_t need = 4 * NUMBER_MAX;
  for (const TextEdit& e : edits) need += 3 * NUMBER_MAX + static_cast<size_t>(e.oldLength);
  if (!reserve(need)) return false;
  lastEntry_ = size_;
  previousNumber_ = lastNumber_;
  put(static_cast<uint64_t>(number - lastNumber_));
  lastNumber_ = number;
  put(static_cast<uint64_t>(oldLines));
  put(static_cast<uint64_t>(newLines));
  put(edits.size());
  StretchReader reader{first, 0};
  std::string old;
  int64_t newEnd = 0;  // end of the previous edit in the new text
  int64_t shift = 0;   // new minus old, so far
  for (const TextEdit& e : edits) {
    put(static_cast<uint64_t>(e.start + shift - newEnd));
    put(static_cast<uint64_t>(e.newLength));
    put(static_cast<uint64_t>(e.oldLength));
    old.clear();
    reader.copy(e.start, e.start + e.oldLength, old);
    if (!old.empty()) std::memcpy(data_ + size_, old.data(), old.size());
    size_ += old.size();
    newEnd = e.start + shift + e.newLength;
    shift += e.newLength - e.oldLength;
  }
  return true;
}

void StretchUndo::drop_last() {
  size_ = lastEntry_;
  lastNumber_ = previousNumber_;
}

int StretchUndo::replay(Buffer* bp) {
  // Entries are put back newest first. Each entry's line number holds in
  // the text as the newer entries leave it, since they only change lines
  // from their own first line on, which is never before an older entry's.
  struct Entry {
    size_t at;
    int64_t number;
  };
  std::vector<Entry> entries;
  size_t at = 0;
  int64_t number = 0;
  while (at < size_) {
    number += static_cast<int64_t>(get(at));
    entries.push_back({at, number});
    get(at);
    get(at);
    uint64_t count = get(at);
    for (uint64_t k = 0; k < count && at < size_; ++k) {
      get(at);
      get(at);
      at += static_cast<size_t>(get(at));
    }
  }
  Line* cursor = nullptr;
  int64_t cursorNumber = 0;
  std::string text;
  std::vector<TextEdit> edits;
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    at = entry->at;
    get(at);  // the old line count follows from the text put back
    auto newLines = static_cast<int64_t>(get(at));
    auto count = get(at);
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
    // The text as it was: the present text with each edit's old bytes put back.
    text.clear();
    edits.clear();
    StretchReader reader{cursor, 0};
    int64_t pos = 0;
    for (uint64_t k = 0; k < count; ++k) {
      auto gap = static_cast<int64_t>(get(at));
      auto newLength = static_cast<int64_t>(get(at));
      auto oldLength = static_cast<int64_t>(get(at));
      if (at + static_cast<size_t>(oldLength) > size_ || pos + gap + newLength > length) return ABORT;
      reader.copy(pos, pos + gap, text);
      edits.push_back({pos + gap, newLength, oldLength});
      text.append(reinterpret_cast<const char*>(data_ + at), static_cast<size_t>(oldLength));
      at += static_cast<size_t>(oldLength);
      pos += gap + newLength;
    }
    reader.copy(pos, length, text);
    NewLines put;
    if (rewrite_lines(cursor, newLines, text, edits, put) != TRUE) return FALSE;
    cursor = put.first;
  }
  return TRUE;
}

}  // namespace quern
