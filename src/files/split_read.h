// A big file read by two threads at once: the editor's thread reads the
// first half into lines as usual, and a second thread reads the rest into a
// batch of packed lines of its own, which the first one then links on. On a
// machine with a second processor this halves the time of opening a big
// file, most of which is the system clearing the fresh pages of the lines.
#pragma once
#include <atomic>
#include <cstring>
#include <memory>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "core/line_store.h"
#include "core/text.h"
#include "files/linereader.h"

namespace quern {

class BusyYield;

// Whether this process may run on more than one processor.
bool second_processor();

// What happens to the CR of a line that ended in CR LF.
enum class LineCr { None, Text, SetAside };

// Copies a line's text into `lp`, made with room for the text and, unless
// `cr` is None, its CR: as text, or set aside just past the text (see
// give_back_crs).
inline void put_line_text(Line* lp, std::string_view text, LineCr cr, bool touched) {
  uint8_t* p = lp->text();
  auto n = static_cast<int64_t>(text.size());
  if (n) std::memcpy(p, text.data(), text.size());
  if (cr != LineCr::None) {
    p[n] = '\r';
    if (cr == LineCr::SetAside) lp->used = static_cast<int32_t>(n);
  }
  if (touched) lp->flags |= LINE_TOUCHED;
}

// Links `lp` on at the end of the chain first..last (both null when empty).
inline void chain_append(Line*& first, Line*& last, Line* lp) {
  lp->prev = last;
  if (last)
    last->next = lp;
  else
    first = lp;
  last = lp;
}

// Every line of first..last ended in CR LF and had its CR set aside; the
// file turned out to be no CR LF file, so each CR is text again.
void give_back_crs(Line* first, Line* last);

// How a reader treats line ends: `stripping` sets CRs aside, `undecided`
// means no line has shown yet that the file is not a CR LF file (the first
// that does gives every CR back and stops the setting aside).
struct LineEnds {
  bool stripping;
  bool undecided;
  void saw_line(bool crlf, Line* first, Line* last) {
    if (!crlf && undecided) {
      undecided = stripping = false;
      if (first) give_back_crs(first, last);
    }
  }
  LineCr cr_of(bool crlf) const { return !crlf ? LineCr::None : stripping ? LineCr::SetAside : LineCr::Text; }
};

// Lines of a big read whose numbers the buffer is told afterwards, so that
// the first jump into the middle of a file just read need not walk there
// from one of its ends. About one line for each eighth of the file.
struct ReadMarks {
  struct Mark {
    Line* line;
    int64_t number;  // in the lines read, from 1
  };
  uint64_t every = UINT64_MAX;
  uint64_t next = UINT64_MAX;  // the offset read that makes the next mark
  std::vector<Mark> marks;
  void plan(uint64_t from, uint64_t size) {
    every = size >= (uint64_t{1} << 20) ? size / 8 : UINT64_MAX;
    next = every == UINT64_MAX ? UINT64_MAX : from + every;
  }
  // Called for each line read; `offset` is how far the reader has read.
  void see(uint64_t offset, Line* lp, int64_t number) {
    if (offset < next) return;
    marks.push_back({lp, number});
    next = offset + every;
  }
};

class SplitRead {
 public:
  SplitRead() = default;
  ~SplitRead();
  SplitRead(const SplitRead&) = delete;
  SplitRead& operator=(const SplitRead&) = delete;

  // For a big regular file and a machine with a second processor: starts
  // the second thread on the lines from the first line start at or after
  // the middle, and makes `in` stop there. False (nothing started) otherwise.
  bool start(LineReader& in, LineEnds ends, int64_t limit, bool touched, bool guarded);
  bool active() const { return thread_.joinable(); }
  // Where the editor's thread stops and the second thread began.
  uint64_t split() const { return split_; }
  // Waits for the second thread; false when the user typed C-g meanwhile
  // (the thread is then stopped).
  bool wait(BusyYield& busy);

  // After wait(): whether the second thread read its part to the end (up to
  // the text after the file's last LF, which it leaves alone). When not, its
  // lines are dropped and the editor's thread reads that part itself.
  bool ok() const { return ok_; }
  Line* first() const { return first_; }
  Line* last() const { return last_; }
  int64_t count() const { return count_; }
  // Just past the last LF the second thread read: where the rest begins.
  uint64_t end() const { return end_; }
  LineEnds ends() const { return ends_; }
  // Marks among the second thread's lines, numbered from its first line.
  const ReadMarks& marks() const { return marks_; }
  LineBatch& batch() { return *batch_; }
  // Lets go of the second thread's lines (when they are not taken).
  void drop_batch();

 private:
  void run();
  void stop();

  std::unique_ptr<LineBatch> batch_;
  std::unique_ptr<LineReader> reader_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable doneSignal_;
  bool done_ = false;
  std::atomic<bool> stopping_{false};
  uint64_t split_ = 0;
  int64_t limit_ = 0;
  bool touched_ = false;
  // Results, written by the second thread before it says it is done.
  LineEnds ends_{false, false};
  bool ok_ = false;
  Line* first_ = nullptr;
  Line* last_ = nullptr;
  int64_t count_ = 0;
  uint64_t end_ = 0;
  ReadMarks marks_;
};

}  // namespace quern
