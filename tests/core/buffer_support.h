// Helpers for the buffer command tests: buffers made with text, prompts
// answered while they wait, and a check that nothing points to freed lines.
#pragma once
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/buffer.h"
#include "core/buffer_text.h"
#include "core/editor.h"
#include "core/line.h"
#include "support/harness.h"

namespace quern::test {

// A new buffer holding `lines`, not shown anywhere.
inline Buffer* make_buffer(const std::string& name, const std::vector<std::string>& lines = {}) {
  Buffer* bp = buffer_find(name, true);
  for (const std::string& l : lines) buffer_append_line(bp, l);
  bp->dotLine = bp->headerLine->next;
  return bp;
}

inline std::vector<std::string> buffer_lines(const Buffer* bp) {
  std::vector<std::string> out;
  for (const Line* lp = bp->headerLine->next; lp != bp->headerLine; lp = lp->next) out.push_back(line_string(lp));
  return out;
}

inline std::vector<std::string> buffer_names(TestEditor& t) {
  std::vector<std::string> out;
  for (Buffer* bp = t.editor().text.bheadp; bp; bp = bp->next) out.push_back(bp->name);
  return out;
}

// Runs `keys`; when the editor first waits for input, keeps the echo row
// and types `answer` (key names). Returns the echo row seen.
inline std::string run_prompt(TestEditor& t, const char* keys, const char* answer) {
  std::string seen;
  bool answered = false;
  t.fe().onIdle = [&] {
    if (answered) return;
    answered = true;
    seen = t.fe().grid.back();
    while (!seen.empty() && seen.back() == ' ') seen.pop_back();
    t.queue(answer);
  };
  t.keys(keys);
  t.fe().onIdle = nullptr;
  return seen;
}

// True when `lp` is a line of `bp` or its header.
inline bool line_of(const Buffer* bp, const Line* lp) {
  if (lp == bp->headerLine) return true;
  for (const Line* at = bp->headerLine->next; at != bp->headerLine; at = at->next)
    if (at == lp) return true;
  return false;
}

// Every window shows a listed buffer and holds only its lines; window counts
// add up; registers and bookmarks name live buffers and their lines.
inline void expect_consistent(TestEditor& t, const std::string& where) {
  TextState& ts = t.editor().text;
  std::set<const Buffer*> live;
  for (Buffer* bp = ts.bheadp; bp; bp = bp->next) live.insert(bp);
  ASSERT_TRUE(live.count(ts.curbp)) << where;
  EXPECT_EQ(ts.curwp->buffer, ts.curbp) << where;
  for (Buffer* bp = ts.bheadp; bp; bp = bp->next) {
    int shown = 0;
    for (EditorWindow* wp = ts.wheadp; wp; wp = wp->next) shown += wp->buffer == bp;
    EXPECT_EQ(bp->windowCount, shown) << where << ": " << bp->name;
    if (bp->altBuffer) EXPECT_TRUE(live.count(bp->altBuffer)) << where << ": " << bp->name;
    EXPECT_TRUE(line_of(bp, bp->dotLine)) << where << ": " << bp->name;
    if (bp->markLine) EXPECT_TRUE(line_of(bp, bp->markLine)) << where << ": " << bp->name;
  }
  for (EditorWindow* wp = ts.wheadp; wp; wp = wp->next) {
    ASSERT_TRUE(live.count(wp->buffer)) << where;
    EXPECT_TRUE(line_of(wp->buffer, wp->dotLine)) << where;
    EXPECT_TRUE(line_of(wp->buffer, wp->topLine)) << where;
    if (wp->markLine) EXPECT_TRUE(line_of(wp->buffer, wp->markLine)) << where;
    if (wp->restoreLine) {
      // It may belong to a buffer the window showed before, but a live one.
      bool found = false;
      for (const Buffer* bp : live) found = found || line_of(bp, wp->restoreLine);
      EXPECT_TRUE(found) << where;
    }
  }
  for (auto* regs : {ts.registers.get(), ts.bookmarks.get()}) {
    if (!regs) continue;
    for (const PointRegister& r : *regs) {
      if (!r.buffer) continue;
      ASSERT_TRUE(live.count(r.buffer)) << where;
      if (r.line) EXPECT_TRUE(line_of(r.buffer, r.line)) << where;
    }
  }
  for (const ListedLine& l : ts.listedLines)
    if (l.buffer) EXPECT_TRUE(live.count(l.buffer)) << where;
}

}  // namespace quern::test
