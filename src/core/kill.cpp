// The kill ring. Each kill is a chain of 8 KB chunks: forward kills fill the
// last chunk and add chunks at the end, backward kills fill the room in front
// of the first chunk and add chunks in front, so bytes move in blocks and a
// kill of any size is never copied as a whole.
#include "core/kill.h"

#include <algorithm>
#include <cstring>

#include "core/alloc.h"
#include "core/buffer.h"
#include "core/line.h"
#include "core/line_find.h"
#include "minibuffer/echo.h"

namespace quern {
namespace {

constexpr long long CHUNK_BYTES = static_cast<long long>(sizeof(KillChunk));

KillState& ks() { return ed().kill; }

KillChunk* chunk_new(int32_t start) {
  auto* c = static_cast<KillChunk*>(mem_alloc(sizeof(KillChunk)));
  if (!c) {
    echo_message("Can't get %ld bytes.", {CHUNK_BYTES});
    return nullptr;
  }
  c->next = nullptr;
  c->start = start;
  c->count = 0;
  return c;
}

void chain_free(KillChunk* c) {
  while (c) {
    KillChunk* next = c->next;
    mem_free(c);
    c = next;
  }
}

// Chunks for `n` bytes, linked, each filled from its start (forward) or
// ending at its end (backward, `tail` then holds the first chunk's room).
// All or nothing: null when one cannot be had.
KillChunk* chain_make(int64_t n, bool backward, KillChunk** lastOut) {
  KillChunk* first = nullptr;
  KillChunk* last = nullptr;
  while (n > 0) {
    int32_t take = static_cast<int32_t>(std::min<int64_t>(n, KILL_CHUNK_SIZE));
    KillChunk* c = chunk_new(0);
    if (!c) {
      chain_free(first);
      return nullptr;
    }
    c->count = take;
    if (backward) {
      // Built from the back: the partly used chunk comes first.
      c->start = KILL_CHUNK_SIZE - take;
      c->next = first;
      first = c;
      if (!last) last = c;
    } else {
      if (last)
        last->next = c;
      else
        first = c;
      last = c;
    }
    n -= take;
  }
  *lastOut = last;
  return first;
}

// Copies `text` into a chain made by chain_make, in order.
void chain_fill(KillChunk* c, std::string_view text) {
  size_t pos = 0;
  for (; c && pos < text.size(); c = c->next) {
    std::memcpy(c->text + c->start, text.data() + pos, static_cast<size_t>(c->count));
    pos += static_cast<size_t>(c->count);
  }
}

int append_to(Kill& k, std::string_view text) {
  if (text.empty()) return TRUE;
  size_t pos = 0;
  // The room after the live bytes of the last chunk first.
  if (KillChunk* c = k.last) {
    int32_t end = c->start + c->count;
    size_t room = static_cast<size_t>(KILL_CHUNK_SIZE - end);
    size_t take = std::min(room, text.size());
    // Check the rest can be stored before anything is added.
    KillChunk* tail = nullptr;
    KillChunk* more = nullptr;
    if (take < text.size()) {
      more = chain_make(static_cast<int64_t>(text.size() - take), false, &tail);
      if (!more) return FALSE;
    }
    std::memcpy(c->text + end, text.data(), take);
    c->count += static_cast<int32_t>(take);
    pos = take;
    if (more) {
      chain_fill(more, text.substr(pos));
      c->next = more;
      k.last = tail;
    }
  } else {
    KillChunk* tail = nullptr;
    KillChunk* chain = chain_make(static_cast<int64_t>(text.size()), false, &tail);
    if (!chain) return FALSE;
    chain_fill(chain, text);
    k.first = chain;
    k.last = tail;
  }
  k.length += static_cast<int64_t>(text.size());
  return TRUE;
}

int prepend_to(Kill& k, std::string_view text) {
  if (text.empty()) return TRUE;
  size_t n = text.size();
  // The room in front of the first chunk takes the end of the text.
  size_t room = k.first ? static_cast<size_t>(k.first->start) : 0;
  size_t take = std::min(room, n);
  KillChunk* chain = nullptr;
  KillChunk* tail = nullptr;
  if (take < n) {
    chain = chain_make(static_cast<int64_t>(n - take), true, &tail);
    if (!chain) return FALSE;
    chain_fill(chain, text.substr(0, n - take));
  }
  if (take > 0) {
    KillChunk* c = k.first;
    c->start -= static_cast<int32_t>(take);
    c->count += static_cast<int32_t>(take);
    std::memcpy(c->text + c->start, text.data() + (n - take), take);
  }
  if (chain) {
    tail->next = k.first;
    k.first = chain;
    if (!k.last) k.last = tail;
  }
  k.length += static_cast<int64_t>(n);
  return TRUE;
}

// The kill the primitives and yank work on: the clipboard's while borrowed.
Kill* active() {
  KillState& s = ks();
  if (s.borrowed) return &s.loan;
  if (s.current < 0 || s.current >= static_cast<int>(s.ring.size())) return nullptr;
  return &s.ring[static_cast<size_t>(s.current)];
}

bool ring_wanted() { return ed().undo.threshold >= 2; }

template <typename F>
void for_each_piece(const Kill& k, F f) {
  for (const KillChunk* c = k.first; c; c = c->next)
    if (c->count > 0) f(c->text + c->start, c->count);
}

}  // namespace

KillState::~KillState() {
  for (Kill& k : ring) kill_free(k);
  kill_free(loan);
}

void kill_free(Kill& kill) {
  chain_free(kill.first);
  kill = Kill{};
}

void kill_start() {
  KillState& s = ks();
  if (s.borrowed) {
    kill_free(s.loan);
    return;
  }
  if (!ring_wanted()) {
    // Without a ring each kill replaces the last.
    for (Kill& k : s.ring) kill_free(k);
    s.ring.assign(1, Kill{});
    s.current = 0;
    return;
  }
  // The oldest kills make room; the new one is the newest.
  while (!s.ring.empty() && static_cast<int>(s.ring.size()) >= std::max(s.maximum, 1)) {
    kill_free(s.ring.front());
    s.ring.erase(s.ring.begin());
  }
  s.ring.emplace_back();
  s.current = static_cast<int>(s.ring.size()) - 1;
}

Kill& kill_current() {
  if (Kill* k = active()) return *k;
  kill_start();
  return *active();
}

int kill_append(std::string_view text) { return append_to(kill_current(), text); }

int kill_prepend(std::string_view text) { return prepend_to(kill_current(), text); }

int kill_insert_bytes(const uint8_t* p, int64_t n, int direction) {
  if (n <= 0) return TRUE;
  std::string_view text(reinterpret_cast<const char*>(p), static_cast<size_t>(n));
  if (direction == KILL_FORWARD) return kill_append(text);
  if (direction == KILL_BACKWARD) return kill_prepend(text);
  panic("Broken kinsert call!");
}

int kill_insert_char(int c, int direction) {
  auto ch = static_cast<uint8_t>(c);
  return kill_insert_bytes(&ch, 1, direction);
}

int64_t kill_length() {
  Kill* k = active();
  return k ? k->length : 0;
}

int64_t kill_newline_count() {
  Kill* k = active();
  if (!k) return 0;
  int64_t n = 0;
  for_each_piece(*k, [&](const uint8_t* p, int32_t count) {
    n += std::count(p, p + count, static_cast<uint8_t>('\n'));
  });
  return n;
}

std::string kill_text() {
  std::string s;
  Kill* k = active();
  if (!k) return s;
  s.reserve(static_cast<size_t>(k->length));
  for_each_piece(*k, [&](const uint8_t* p, int32_t count) { s.append(reinterpret_cast<const char*>(p), static_cast<size_t>(count)); });
  return s;
}

int kill_copy_out(int n, int64_t* lines) {
  if (lines) *lines = 0;
  if (n < 0) return FALSE;
  Kill* k = active();
  if (!k || k->length == 0) {
    echo_message("Nothing to yank.");
    return FALSE;
  }
  TextState& t = ed().text;
  Buffer* bp = t.curbp;
  EditorWindow* wp = t.curwp;
  if (!buffer_may_change(bp)) return FALSE;
  int64_t startNumber = line_number(bp, wp->dotLine);
  int32_t startOffset = wp->dotOffset;

  // Text after the point waits on a line of its own while the kill goes in,
  // so that each line end of the kill splits at a line's end instead of
  // carrying that text along; it is joined back at the end.
  bool hasNewline = false;
  for (const KillChunk* c = k->first; c && !hasNewline; c = c->next)
    hasNewline = std::memchr(c->text + c->start, '\n', static_cast<size_t>(c->count)) != nullptr;
  bool tailApart = false;
  if (hasNewline && wp->dotLine != bp->headerLine && wp->dotOffset < wp->dotLine->used) {
    if (line_split(0) != TRUE) return FALSE;
    wp->dotLine = wp->dotLine->prev;
    wp->dotOffset = wp->dotLine->used;
    tailApart = true;
  }

  int status = TRUE;
  int64_t count = 0;
  for (int rep = 0; rep < n && status == TRUE; ++rep) {
    for (const KillChunk* c = k->first; c && status == TRUE; c = c->next) {
      const uint8_t* p = c->text + c->start;
      const uint8_t* end = p + c->count;
      while (p < end && status == TRUE) {
        auto* nl = static_cast<const uint8_t*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const uint8_t* stop = nl ? nl : end;
        if (stop > p) status = line_insert_text(p, stop - p);
        if (status != TRUE || !nl) {
          p = stop;
          continue;
        }
        // The new line gets room for the piece that follows.
        auto* next = static_cast<const uint8_t*>(std::memchr(nl + 1, '\n', static_cast<size_t>(end - nl - 1)));
        status = line_split((next ? next : end) - (nl + 1));
        if (status == TRUE) ++count;
        p = nl + 1;
      }
    }
  }
  if (tailApart && line_join_next() != TRUE) status = FALSE;
  if (lines) *lines = count;
  if (status == TRUE) {
    Line* ml = line_at(bp, startNumber);
    if (ml) {
      wp->markLine = ml;
      wp->markOffset = std::min(startOffset, ml->used);
    }
  }
  return status;
}

bool kill_rotate() {
  KillState& s = ks();
  if (s.ring.empty()) return false;
  s.current = s.current <= 0 ? static_cast<int>(s.ring.size()) - 1 : s.current - 1;
  return true;
}

bool kill_borrow() {
  KillState& s = ks();
  if (s.borrowed) return false;
  s.borrowed = true;
  s.loan = Kill{};
  return true;
}

bool kill_restore() {
  KillState& s = ks();
  if (!s.borrowed) return false;
  kill_free(s.loan);
  s.borrowed = false;
  return true;
}

int BackwardKill::add(std::string_view text) { return append_to(staging_, text); }

void BackwardKill::commit() {
  if (!staging_.first) return;
  Kill& k = kill_current();
  // A short piece fits in front of the first chunk; otherwise the collected
  // chunks are linked in front as they are.
  if (k.first && staging_.length <= k.first->start) {
    KillChunk* c = k.first;
    c->start -= static_cast<int32_t>(staging_.length);
    c->count += static_cast<int32_t>(staging_.length);
    uint8_t* dst = c->text + c->start;
    for_each_piece(staging_, [&](const uint8_t* p, int32_t count) {
      std::memcpy(dst, p, static_cast<size_t>(count));
      dst += count;
    });
    k.length += staging_.length;
    kill_free(staging_);
    return;
  }
  // A lone chunk moves its bytes to its end, leaving the room in front for
  // the backward kills that usually follow.
  if (KillChunk* c = staging_.first; c == staging_.last && c->start + c->count < KILL_CHUNK_SIZE) {
    int32_t start = KILL_CHUNK_SIZE - c->count;
    std::memmove(c->text + start, c->text + c->start, static_cast<size_t>(c->count));
    c->start = start;
  }
  staging_.last->next = k.first;
  if (!k.last) k.last = staging_.last;
  k.first = staging_.first;
  k.length += staging_.length;
  staging_ = Kill{};
}

}  // namespace quern
