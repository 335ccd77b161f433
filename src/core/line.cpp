// The text primitives: allocation, insertion, splitting, deletion, joining and
// replacement of line text, keeping every holder of a line position right.
#include "core/line.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/alloc.h"
#include "core/buffer.h"
#include "core/charclass.h"
#include "core/editor.h"
#include "core/kill.h"
#include "core/undo.h"
#include "edit/region.h"
#include "minibuffer/echo.h"

namespace quern {
namespace {

Buffer* cur_buffer() { return ed().text.curbp; }
EditorWindow* cur_window() { return ed().text.curwp; }

// Visits the windows of all buffers, not just the current one, so a callback has to test the line
// or the buffer itself before it changes anything.
template <typename F>
void for_each_window(F f) {
  for (EditorWindow* wp = ed().text.wheadp; wp; wp = wp->next) f(wp);
}

// Either array may still be unallocated, in which case it is skipped, so callers need no check of
// their own.
template <typename F>
void for_each_register(F f) {
  TextState& t = ed().text;
  if (t.registers)
    for (auto& r : *t.registers) f(r);
  if (t.bookmarks)
    for (auto& r : *t.bookmarks) f(r);
}

void too_large() { echo_message("Line is too large for this CPU architecture!"); }

// Moves every position on `old` at or after `from` to `replacement`, shifted
// by `delta`: the text they point at is the same, only its line changed.
// Window tops follow only when `from` is 0.
void move_positions(Line* old, int32_t from, Line* replacement, int32_t delta) {
  for_each_window([&](EditorWindow* wp) {
    // A window top names a whole line and has no offset. It can follow only when the line's text
    // moves from its very start; after a split in the middle the top stays with the front half.
    if (from == 0 && wp->topLine == old) wp->topLine = replacement;
    if (wp->dotLine == old && wp->dotOffset >= from) {
      wp->dotLine = replacement;
      wp->dotOffset += delta;
    }
    if (wp->markLine == old && wp->markOffset >= from) {
      wp->markLine = replacement;
      wp->markOffset += delta;
    }
    if (from == 0 && wp->restoreLine == old) wp->restoreLine = replacement;
  });
  for_each_register([&](PointRegister& r) {
    if (r.line == old && r.offset >= from) {
      r.line = replacement;
      r.offset += delta;
    }
  });
  TextState& t = ed().text;
  // The remembered region ends are treated like window tops: only a move of the whole text takes
  // them along.
  if (from == 0) {
    if (t.regionFirst == old) t.regionFirst = replacement;
    if (t.regionLast == old) t.regionLast = replacement;
  }
  // Buffers keep a point and mark of their own beside those of the windows, and these must not be
  // left on a line that is about to be freed.
  for (Buffer* bp = t.bheadp; bp; bp = bp->next) {
    if (bp->dotLine == old && bp->dotOffset >= from) {
      bp->dotLine = replacement;
      bp->dotOffset += delta;
    }
    if (bp->markLine == old && bp->markOffset >= from) {
      bp->markLine = replacement;
      bp->markOffset += delta;
    }
  }
}

// Puts `replacement` into the list in place of `old` and moves every holder
// over (same text, so offsets stay); `old` is freed.
void replace_line(Buffer* bp, Line* old, Line* replacement) {
  // The neighbours are used without a null check because the list is a ring closed by the buffer's
  // header line, so even the first and last text lines have one on both sides.
  replacement->prev = old->prev;
  replacement->next = old->next;
  old->prev->next = replacement;
  old->next->prev = replacement;
  lineindex_replaced(bp, old, replacement);
  // Holders must be moved before the line is disposed of, or windows, registers and buffers would
  // keep pointers to freed memory.
  move_positions(old, 0, replacement, 0);
  line_dispose(old);
}

}  // namespace

// Growth room is a quarter of the text but at least 16 bytes: 40 bytes of text get 16 spare, 400
// get 100. Growing in proportion keeps repeated typing from reallocating the line at each key.
int64_t line_spare(int64_t n) { return std::max<int64_t>(16, n / 4); }

namespace {

void no_memory(int64_t n) {
  // The reported size includes the line header, so it is larger than the text size the caller
  // asked for.
  echo_message("Can't get %ld bytes.", {static_cast<long long>(n + static_cast<int64_t>(LINE_HEADER_BYTES))});
}

}  // namespace

Line* line_alloc(int64_t n) {
  if (n < 0 || n > LINE_MAX_BYTES) {
    too_large();
    return nullptr;
  }
  Line* lp = ed().lines.single(n);
  if (!lp) {
    no_memory(n);
    return nullptr;
  }
  // The line counts as holding n bytes from the start. The caller must fill them, or lower `used`
  // when it only wanted the capacity.
  lp->used = static_cast<int32_t>(n);
  return lp;
}

Line* line_alloc_packed(int64_t n) {
  if (n < 0 || n > LINE_MAX_BYTES) {
    too_large();
    return nullptr;
  }
  Line* lp = ed().lines.packed(n);
  if (!lp) no_memory(n);
  return lp;
}

void line_dispose(Line* lp) { ed().lines.dispose(lp); }

Line* line_alloc_spare(int64_t n) {
  if (n < 0 || n > LINE_MAX_BYTES) {
    too_large();
    return nullptr;
  }
  // Near the size limit the spare room is cut down rather than the request refused, so a line of
  // exactly LINE_MAX_BYTES can still be made. Afterwards `used` is set back from the capacity to
  // the text size.
  Line* lp = line_alloc(std::min(n + line_spare(n), LINE_MAX_BYTES));
  if (lp) lp->used = static_cast<int32_t>(n);
  return lp;
}

// Used when the text of `old` goes away, so offsets in it mean nothing any more: points and marks
// land at the start of the target. Without a replacement the target is the following line, which
// may be the header.
void line_retarget(Line* old, Line* replacement) {
  Line* target = replacement ? replacement : old->next;
  for_each_window([&](EditorWindow* wp) {
    if (wp->topLine == old) wp->topLine = target;
    if (wp->dotLine == old) {
      wp->dotLine = target;
      wp->dotOffset = 0;
    }
    if (wp->markLine == old) {
      wp->markLine = target;
      wp->markOffset = 0;
    }
    if (wp->restoreLine == old) wp->restoreLine = target;
  });
  for_each_register([&](PointRegister& r) {
    if (r.line != old) return;
    // The line is its own successor, so there is no other line to point at and the register is
    // emptied.
    if (target == old) {
      r = PointRegister{};
    } else {
      r.line = target;
      r.adjusted = true;
    }
  });
  TextState& t = ed().text;
  if (t.regionFirst == old) t.regionFirst = target;
  if (t.regionLast == old) t.regionLast = target;
  for (Buffer* bp = t.bheadp; bp; bp = bp->next) {
    if (bp->dotLine == old) {
      bp->dotLine = target;
      bp->dotOffset = 0;
    }
    if (bp->markLine == old) {
      bp->markLine = target;
      bp->markOffset = 0;
    }
  }
}

void line_free_in(Buffer* bp, Line* lp) {
  // This comes first because it reads the line's `next` to find the new home for its holders;
  // disposal has to be last.
  line_retarget(lp, nullptr);
  line_unlink(bp, lp);
  line_dispose(lp);
}

void line_free(Line* lp) { line_free_in(cur_buffer(), lp); }

Line* line_compact(Line* lp) {
  // Lines with little slack are left alone. With 100 bytes used the spare is 25, so up to 28
  // unused bytes are tolerated and a copy is made from 29 on.
  if (lp->size - lp->used <= line_spare(lp->used) + 3) return lp;
  Line* copy = line_alloc_spare(lp->used);
  // Compacting only saves memory, so a failed allocation just keeps the roomy line. On success the
  // old line is freed, and callers must go on with the returned pointer.
  if (!copy) return lp;
  std::memcpy(copy->text(), lp->text(), static_cast<size_t>(lp->used));
  copy->flags = static_cast<uint8_t>(lp->flags | LINE_TOUCHED);
  replace_line(cur_buffer(), lp, copy);
  return copy;
}

void line_changed(int wflag) {
  Buffer* bp = cur_buffer();
  if (!(bp->flags & BF_CHANGED)) {
    bp->flags |= BF_CHANGED;
    // CF_STATE is raised only on the step from unchanged to changed, while the flags below are set
    // on every edit.
    ed().dispatch.thisFlags |= CF_STATE;
  }
  bp->flags |= BF_EDITED;
  for_each_window([&](EditorWindow* wp) {
    if (wp->buffer != bp) return;
    wp->flags |= wflag | WF_MODE;
    // Other windows on the same buffer get WF_HARD whatever the caller passed, since `wflag` is
    // meant for the current window.
    if (wp != cur_window()) wp->flags |= WF_HARD;
  });
}

namespace {

// Inserts n bytes at the point: a copy of `text`, or n copies of `ch`.
int line_insert(const uint8_t* text, int ch, int64_t n) {
  if (n <= 0) return TRUE;
  // Typing replaces the selection.
  if (pending_delete() != TRUE) return FALSE;
  Buffer* bp = cur_buffer();
  EditorWindow* wp0 = cur_window();
  Line* lp = wp0->dotLine;
  line_changed(WF_EDIT);
  lp->flags &= static_cast<uint8_t>(~LINE_SELECTED);
  auto fill = [&](uint8_t* dst) {
    if (text)
      std::memcpy(dst, text, static_cast<size_t>(n));
    else
      std::memset(dst, ch, static_cast<size_t>(n));
  };

  // The header line holds no text, so inserting there, at the end of the buffer, creates a real
  // line in front of it. Windows that stood on the header move to the new line; the current point
  // ends after the text, others stay at offset 0.
  if (lp == bp->headerLine) {
    if (wp0->dotOffset != 0) {
      echo_message("Bug in linsert!");
      return FALSE;
    }
    Line* nl = line_alloc_spare(n);
    if (!nl) return FALSE;
    nl->flags |= LINE_TOUCHED;
    line_link_before(bp, lp, nl);
    fill(nl->text());
    for_each_window([&](EditorWindow* wp) {
      if (wp->topLine == lp) wp->topLine = nl;
      if (wp->dotLine == lp) wp->dotLine = nl;
      if (wp->markLine == lp) wp->markLine = nl;
    });
    wp0->dotOffset = static_cast<int32_t>(n);
    return TRUE;
  }

  int32_t doto = wp0->dotOffset;
  // The sum is formed in 64 bits before n is narrowed to 32, so a huge n is refused instead of
  // wrapping round.
  if (static_cast<int64_t>(lp->used) + n > LINE_MAX_BYTES) {
    too_large();
    return FALSE;
  }
  int32_t count = static_cast<int32_t>(n);
  // Too little room: a larger line is built with the gap already in place, so the tail is copied
  // once. replace_line carries all holders over with unchanged offsets, and the shared code below
  // then shifts them.
  if (lp->used + n > lp->size) {
    Line* nl = line_alloc_spare(lp->used + n);
    if (!nl) return FALSE;
    nl->flags = static_cast<uint8_t>((lp->flags & ~LINE_SELECTED) | LINE_TOUCHED);
    std::memcpy(nl->text(), lp->text(), static_cast<size_t>(doto));
    std::memcpy(nl->text() + doto + count, lp->text() + doto, static_cast<size_t>(lp->used - doto));
    fill(nl->text() + doto);
    replace_line(bp, lp, nl);
    // The old line has been freed, and the position updates below compare against `lp`, so it must
    // name the new line.
    lp = nl;
  } else {
    lp->flags |= LINE_TOUCHED;
    std::memmove(lp->text() + doto + count, lp->text() + doto, static_cast<size_t>(lp->used - doto));
    lp->used += count;
    fill(lp->text() + doto);
  }
  // Positions after the insertion point move right; the current window's
  // point moves past the new text even when it was exactly at it.
  for_each_window([&](EditorWindow* wp) {
    // For 3 bytes inserted at offset 4, a mark at 4 stays, a mark at 6 becomes 9, and the current
    // point goes from 4 to 7.
    if (wp->dotLine == lp && (wp == wp0 || wp->dotOffset > doto)) wp->dotOffset += count;
    if (wp->markLine == lp && wp->markOffset > doto) wp->markOffset += count;
  });
  for_each_register([&](PointRegister& r) {
    if (r.line == lp && r.offset > doto) r.offset += count;
  });
  return TRUE;
}

}  // namespace

// The null text pointer selects the fill with n copies of the low byte of c.
int line_insert_chars(int64_t n, int c) { return line_insert(nullptr, c & 0xFF, n); }

int line_insert_text(const uint8_t* p, int64_t n) { return line_insert(p, 0, n); }

int line_newline() { return line_split(0); }

// Splits the line at the point. `spare` is room wanted in the new line for text about to follow,
// and it counts only when that line starts empty, with the point at either end of the old one.
int line_split(int64_t spare) {
  Buffer* bp = cur_buffer();
  EditorWindow* wp0 = cur_window();
  Line* lp = wp0->dotLine;
  line_changed(WF_HARD);
  lp->flags &= static_cast<uint8_t>(~LINE_SELECTED);
  int32_t doto = wp0->dotOffset;

  if (doto > 0 && doto < lp->used) {
    Line* nl = line_alloc_spare(lp->used - doto);
    if (!nl) return FALSE;
    std::memcpy(nl->text(), lp->text() + doto, static_cast<size_t>(lp->used - doto));
    nl->flags |= LINE_TOUCHED;
    lp->flags |= LINE_TOUCHED;
    lp->used = doto;
    line_link_after(bp, lp, nl);
    // Everything at or after the split goes with the tail: splitting "abcdef" at 2 turns a mark at
    // offset 5 into offset 3 of "cdef", and the point into offset 0.
    move_positions(lp, doto, nl, -doto);
    // The shortened line may be swapped for a smaller one and freed here, so `lp` must not be used
    // after this call.
    line_compact(lp);
    return TRUE;
  }

  Line* nl = line_alloc_spare(std::max<int64_t>(spare, 0));
  if (!nl) return FALSE;
  // The allocation set `used` to the requested room; the line is really empty and only its
  // capacity is wanted.
  nl->used = 0;
  nl->flags |= LINE_TOUCHED;
  // At the start of a line the empty line goes in front, so the existing text keeps its line and
  // no point or mark has to move. Window tops step back to the new line to keep it in view. This
  // also serves a point on the header.
  if (doto == 0) {
    line_link_before(bp, lp, nl);
    for_each_window([&](EditorWindow* wp) {
      if (wp->topLine == lp) wp->topLine = nl;
    });
  } else {
    line_link_after(bp, lp, nl);
    // At the end of a line, points standing there move to the new empty line, while marks stay at
    // the end of the old one.
    for_each_window([&](EditorWindow* wp) {
      if (wp->dotLine == lp && wp->dotOffset == lp->used) {
        wp->dotLine = nl;
        wp->dotOffset = 0;
      }
    });
  }
  return TRUE;
}

int line_join_next() {
  Buffer* bp = cur_buffer();
  Line* lp = cur_window()->dotLine;
  Line* lp2 = lp->next;
  // With no line to join, nothing is done and that counts as success; a caller that must tell the
  // difference has to check beforehand, as line_delete does.
  if (lp2 == bp->headerLine || lp == bp->headerLine) return TRUE;
  int32_t len = lp->used;
  if (static_cast<int64_t>(len) + lp2->used > LINE_MAX_BYTES) {
    too_large();
    return FALSE;
  }

  if (lp->size - lp->used >= lp2->used) {
    if (lp2->used > 0) {
      std::memcpy(lp->text() + len, lp2->text(), static_cast<size_t>(lp2->used));
      lp->used += lp2->used;
      lp->flags |= LINE_TOUCHED;
    }
    // Positions in the second line are shifted by the first line's old length: with 5 bytes in the
    // first, offset 2 becomes 7.
    move_positions(lp2, 0, lp, len);
    line_unlink(bp, lp2);
    line_dispose(lp2);
    return TRUE;
  }

  Line* nl = line_alloc(static_cast<int64_t>(len) + lp2->used);
  if (!nl) return FALSE;
  std::memcpy(nl->text(), lp->text(), static_cast<size_t>(len));
  std::memcpy(nl->text() + len, lp2->text(), static_cast<size_t>(lp2->used));
  if (len > 0 || lp2->used > 0) nl->flags |= LINE_TOUCHED;
  // The second line leaves the list before replace_line copies the first line's neighbours, so the
  // joined line is linked straight to what followed both. Offsets from the second line are shifted
  // by `len`; those from the first stay as they are.
  line_unlink(bp, lp2);
  move_positions(lp2, 0, nl, len);
  line_dispose(lp2);
  replace_line(bp, lp, nl);
  return TRUE;
}

// Deletes n characters after the point, a line end counting as one. With the point at 3 in "hello"
// and n = 4, it takes "lo", then joins the next line, then takes one byte of that line's text, all
// at offset 3. Running into the end of the buffer gives FALSE, but what was deleted before that
// stays deleted.
int line_delete(int64_t n, int mode, bool guarded) {
  if (mode < KILL_NONE || mode > DELETE_QUIET) panic("Internal Error: Broken ldelete call!");
  Buffer* bp = cur_buffer();
  if (guarded && !buffer_may_change(bp)) return FALSE;
  bool quiet = mode == DELETE_QUIET;
  if (mode == KILL_FORWARD || mode == KILL_BACKWARD) kill_current();
  bool recording = !quiet && guarded && undo_begin();
  // The serial identifies the record opened here, so that it can be dropped at the end only if it
  // is still the newest.
  int64_t serial = recording ? undo_top(bp)->serial : 0;
  // When undo cannot store more, the delete carries on without a record instead of failing
  // halfway.
  auto stop_recording = [&] {
    undo_discard(bp, true);
    recording = false;
  };
  // Backward pieces arrive in text order; they go in front of the kill
  // together, so that a backward kill over several lines keeps its order.
  BackwardKill backward;
  // Each piece is stored in the kill before it leaves the text, so a piece
  // the kill cannot take stays where it is.
  auto keep = [&](std::string_view piece) {
    if (mode == KILL_FORWARD) return kill_append(piece);
    if (mode == KILL_BACKWARD) return backward.add(piece);
    return TRUE;
  };
  int status = TRUE;
  int64_t deleted = 0;

  EditorWindow* wp0 = cur_window();
  while (n > 0) {
    Line* lp = wp0->dotLine;
    if (lp == bp->headerLine) {
      status = FALSE;
      break;
    }
    int32_t doto = wp0->dotOffset;
    int64_t chunk = std::min<int64_t>(n, lp->used - doto);
    if (chunk == 0) {
      // The end of the last line cannot be deleted, as only the header follows it.
      if (lp->next == bp->headerLine || keep("\n") != TRUE) {
        status = FALSE;
        break;
      }
      if (!quiet) line_changed(WF_HARD);
      // The next line has to be recorded before the join, because the join frees it; the matching
      // -1 is noted once the line is gone.
      if (recording && !undo_add(lp->next, 1)) stop_recording();
      // A long delete joins line after line onto the point's line: number the
      // next line from it and keep both remembered, so that unlinking never
      // searches the buffer.
      line_number(bp, lp->next);
      line_number(bp, lp);
      if (line_join_next() != TRUE) {
        status = FALSE;
        break;
      }
      if (recording && !undo_add(nullptr, -1)) stop_recording();
      --n;
      ++deleted;
      continue;
    }
    auto piece = std::string_view(reinterpret_cast<const char*>(lp->text() + doto), static_cast<size_t>(chunk));
    // The piece is only a view of the line's own bytes, so it must be copied into the kill before
    // the memmove below overwrites them.
    if (keep(piece) != TRUE) {
      status = FALSE;
      break;
    }
    if (!quiet) line_changed(WF_EDIT);
    int32_t c = static_cast<int32_t>(chunk);
    std::memmove(lp->text() + doto, lp->text() + doto + c, static_cast<size_t>(lp->used - doto - c));
    lp->used -= c;
    lp->flags = static_cast<uint8_t>((lp->flags & ~LINE_SELECTED) | LINE_TOUCHED);
    // Positions inside the deleted stretch collapse onto its start and later ones move left:
    // deleting 3 bytes at offset 4 takes 5 to 4 and 9 to 6.
    auto pull = [&](int32_t& off) { off = std::max(doto, off - c); };
    for_each_window([&](EditorWindow* wp) {
      if (wp->dotLine == lp && wp->dotOffset >= doto) pull(wp->dotOffset);
      if (wp->markLine == lp && wp->markOffset >= doto) pull(wp->markOffset);
    });
    for_each_register([&](PointRegister& r) {
      if (r.line == lp && r.offset >= doto) pull(r.offset);
    });
    n -= chunk;
    deleted += chunk;
  }
  // Runs after a failed loop too, so that the pieces already removed from the text still reach the
  // kill.
  backward.commit();
  // A record for a delete that deleted nothing would undo nothing.
  if (recording && deleted == 0) undo_drop_if_top(serial);
  if (!quiet) echo_clear();
  return status;
}

namespace {

// Moves the point back n characters, a line end counting one.
void move_back(int64_t n) {
  EditorWindow* wp = cur_window();
  Buffer* bp = cur_buffer();
  while (n > 0) {
    if (wp->dotOffset > 0) {
      int64_t step = std::min<int64_t>(n, wp->dotOffset);
      wp->dotOffset -= static_cast<int32_t>(step);
      n -= step;
    } else {
      Line* prev = wp->dotLine->prev;
      // Stops at the start of the buffer, even if n is not used up.
      if (prev == bp->headerLine) break;
      wp->dotLine = prev;
      wp->dotOffset = prev->used;
      --n;
    }
  }
}

}  // namespace

// Replaces the `len` characters before the point, which stands at the end of the match, and leaves
// the point after the new text.
int line_replace(int64_t len, std::string_view text, int flags) {
  Buffer* bp = cur_buffer();
  EditorWindow* wp = cur_window();
  if (!buffer_may_change(bp)) return FALSE;
  // Taken before the point moves back, so undo_set_start later receives the position at the end of
  // the match, where the user was.
  int64_t startLine = line_number(bp, wp->dotLine);
  int32_t startOffset = wp->dotOffset;
  const UndoRecord* top = undo_top(bp);
  int64_t topSerial = top ? top->serial : 0;
  move_back(len);

  std::string repl(text);
  // The replacement takes its case from the match: over "FOO", "bar" becomes "BAR"; over "Foo" it
  // becomes "Bar"; over "foo" it is unchanged.
  if (!(flags & REPLACE_KEEP_CASE) && !repl.empty()) {
    Line* lp = wp->dotLine;
    int32_t o = wp->dotOffset;
    bool firstUpper = o < lp->used && is_upper(lp->get(o));
    bool secondUpper = o + 1 < lp->used && is_upper(lp->get(o + 1));
    if (firstUpper && secondUpper) {
      for (char& c : repl) c = static_cast<char>(to_upper(static_cast<unsigned char>(c)));
    } else if (firstUpper) {
      repl[0] = static_cast<char>(to_upper(static_cast<unsigned char>(repl[0])));
    }
  }

  // Make the old and the new text the same length, then overwrite from the
  // start of the match.
  auto rlen = static_cast<int64_t>(repl.size());
  bool recording;
  // Going from 5 characters to 3, two are deleted and three overwritten. Going from 3 to 5, two
  // blanks are inserted as padding, the point steps back over them, and all five are overwritten.
  if (len > rlen) {
    if (line_delete(len - rlen, KILL_NONE, true) != TRUE) return FALSE;
    top = undo_top(bp);
    // line_delete may have gone on without undo, so recording continues only if a record newer
    // than the remembered one is on top.
    recording = top && top->serial != topSerial;
  } else {
    recording = undo_begin();
    // The insertion may move the line; the point stays on it, just after.
    if (rlen > len) {
      if (line_insert_chars(rlen - len, ' ') != TRUE) {
        undo_discard(bp, true);
        return FALSE;
      }
      wp->dotOffset -= static_cast<int32_t>(rlen - len);
    }
  }
  // Lines the overwriting reaches or joins belong to the stretch undo restores.
  auto note = [&](Line* lp, int64_t delta) {
    if (recording && !undo_add(lp, delta)) recording = false;
  };

  for (char ch : repl) {
    // Fetched anew for each character, because a split or join in the previous round may have put
    // the point on another line.
    Line* lp = wp->dotLine;
    bool atEnd = wp->dotOffset >= lp->used;
    if (ch == '\n') {
      // A line end over a line end needs no change to the text; the point just steps to the next
      // line. Over an ordinary character, that character is deleted and the line split in its
      // place.
      if (atEnd) {
        if (lp->next == bp->headerLine) break;
        note(lp->next, 1);
        wp->dotLine = lp->next;
        wp->dotOffset = 0;
      } else {
        // line_split leaves the point just after the new line end.
        line_delete(1, DELETE_QUIET, false);
        if (line_split(0) != TRUE) return FALSE;
        note(nullptr, 1);
      }
    } else if (lp == bp->headerLine) {
      if (line_insert_chars(1, ch) != TRUE) return FALSE;
    } else if (atEnd) {
      if (lp->next != bp->headerLine) {
        note(lp->next, 1);
        // An ordinary character over a line end: the lines are joined, then the character goes in
        // at the seam. DELETE_QUIET keeps this step out of the kill and opens no second undo
        // record, and the check for a changeable buffer was made on entry.
        line_delete(1, DELETE_QUIET, false);
        note(nullptr, -1);
      }
      if (line_insert_chars(1, ch) != TRUE) return FALSE;
    } else {
      // The common case writes in place; the length does not change, so no other position needs
      // adjusting.
      lp->text()[wp->dotOffset] = static_cast<uint8_t>(ch);
      lp->flags |= LINE_TOUCHED;
      ++wp->dotOffset;
    }
  }
  // One call covers all the bytes written directly above, which do not mark the buffer themselves.
  line_changed(WF_HARD);
  if (recording)
    undo_set_start(startLine, startOffset);
  else
    undo_discard(bp, false);
  return TRUE;
}

}  // namespace quern
