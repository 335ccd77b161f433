/*
 * Builds an editor on a headless front end, fills its buffer from marked text, feeds it keys and
 * turns the buffer back into text. Keys go through the input queue, which run_until_idle works off
 * until it is empty or the editor quits. load and state are counterparts on the current buffer and
 * window: both treat the header line as the end of the buffer and count offsets in bytes without
 * the markers.
 */
#include "support/harness.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/buffer.h"
#include "core/line.h"
#include "dispatch/keys.h"
#include "dispatch/loop.h"
#include "display/utf8.h"
#include "frontend/input_queue.h"

namespace quern::test {

TestEditor::TestEditor(int rows, int cols) {
  auto fe = std::make_unique<HeadlessFrontEnd>(rows, cols);
  // Kept as a plain pointer before ownership moves into the Editor, so it is valid only while
  // editor_ lives.
  fe_ = fe.get();
  editor_ = std::make_unique<Editor>(std::move(fe));
  scope_ = std::make_unique<EditorScope>(*editor_);
  // Time passes only when a test says so (clock_advance).
  editor_->startup.virtualClock = true;
  editor_start(*editor_);
}

TestEditor::~TestEditor() {
  // Reset by hand because members are destroyed in reverse order of declaration, which would end
  // the scope while the editor still exists.
  editor_.reset();
  scope_.reset();
}

void TestEditor::load(std::string_view text, char point, char mark) {
  Buffer* bp = buffer();
  EditorWindow* wp = window();
  while (bp->headerLine->next != bp->headerLine) line_free_in(bp, bp->headerLine->next);
  // Without a marker the point falls at the end of the buffer and no mark is set.
  Line* pointLine = bp->headerLine;
  int32_t pointOffset = 0;
  Line* markLine = nullptr;
  int32_t markOffset = 0;
  bool sawPoint = false;
  bool sawMark = false;

  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    std::string_view raw = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    std::string bytes;
    int32_t pOff = -1;
    int32_t mOff = -1;
    for (char c : raw) {
      // Only the first of each marker is taken out; later ones are text. For ab|cd the point's
      // offset is 2.
      if (c == point && !sawPoint) {
        pOff = static_cast<int32_t>(bytes.size());
        sawPoint = true;
      } else if (mark && c == mark && !sawMark) {
        mOff = static_cast<int32_t>(bytes.size());
        sawMark = true;
      } else {
        bytes += c;
      }
    }
    bool trailingMarkerOnly = end == std::string_view::npos && bytes.empty() && (pOff >= 0 || mOff >= 0);
    if (trailingMarkerOnly) {
      // A marker after the final newline stands for the end of the buffer.
      if (pOff >= 0) pointLine = bp->headerLine, pointOffset = 0;
      if (mOff >= 0) markLine = bp->headerLine, markOffset = 0;
      break;
    }
    // Packed, as lines read from a file are: every editing test then sees
    // lines that must move out of their block to grow.
    Line* lp = line_alloc_packed(static_cast<int64_t>(bytes.size()));
    std::memcpy(lp->text(), bytes.data(), bytes.size());
    line_link_before(bp, bp->headerLine, lp);
    if (pOff >= 0) pointLine = lp, pointOffset = pOff;
    if (mOff >= 0) markLine = lp, markOffset = mOff;
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  wp->dotLine = pointLine;
  wp->dotOffset = pointOffset;
  wp->markLine = markLine;
  wp->markOffset = markOffset;
  wp->topLine = bp->headerLine->next;
  bp->flags &= static_cast<uint8_t>(~(BF_CHANGED | BF_EDITED));
}

std::string TestEditor::text() { return state('\0', '\0'); }

std::string TestEditor::state(char point, char mark) {
  Buffer* bp = buffer();
  EditorWindow* wp = window();
  std::string out;
  // Called before each byte and once more at used, so a point at the end of a line shows too. The
  // point comes first when both share a place, and '\0' turns a marker off.
  auto markers = [&](Line* lp, int32_t offset) {
    if (point && wp->dotLine == lp && wp->dotOffset == offset) out += point;
    if (mark && wp->markLine == lp && wp->markOffset == offset) out += mark;
  };
  for (Line* lp = bp->headerLine->next; lp != bp->headerLine; lp = lp->next) {
    for (int32_t i = 0; i < lp->used; ++i) {
      markers(lp, i);
      out += static_cast<char>(lp->get(i));
    }
    markers(lp, lp->used);
    out += '\n';
  }
  markers(bp->headerLine, 0);
  return out;
}

// A pushed-back key counts as input too. Once the editor quits, the remaining keys stay unread in
// the queue.
void TestEditor::run_until_idle() {
  while ((input_pending() || editor_->dispatch.pushedBack) && editor_->dispatch.quitFlag == 0) command_loop_pass();
  EXPECT_FALSE(fe_->starved) << "a command waited for input that the test never gave";
  fe_->starved = false;
}

void TestEditor::keys(std::string_view names) {
  auto codes = parse_key_names(names);
  ASSERT_TRUE(codes.has_value()) << "bad key names: " << names;
  for (int k : *codes) queue_key(k);
  run_until_idle();
}

void TestEditor::queue(std::string_view names) {
  auto codes = parse_key_names(names);
  ASSERT_TRUE(codes.has_value()) << "bad key names: " << names;
  for (int k : *codes) queue_key(k);
}

void TestEditor::queue_typed(std::string_view text) {
  // As a UTF-8 terminal sends them: a character beyond ASCII is one key;
  // bytes that are no UTF-8 stay bytes.
  for (size_t i = 0; i < text.size();) {
    char32_t cp;
    // A length of 2 or more makes one key, so the bytes C3 A9 are a single é. Otherwise one byte
    // is sent, and the cast keeps FF at 255 instead of a negative code.
    int len = utf8_decode(text, i, cp);
    if (len > 1) {
      queue_key(char_key(cp));
      i += static_cast<size_t>(len);
    } else {
      queue_key(static_cast<unsigned char>(text[i++]));
    }
  }
}

void TestEditor::type(std::string_view text) {
  queue_typed(text);
  run_until_idle();
}

}  // namespace quern::test
