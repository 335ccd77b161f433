// The second thread of a split read. It touches nothing of the editor but
// its own reader, its own batch of lines and its results; the editor's
// thread reads those only after the thread said it is done.
#include "files/split_read.h"

#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "core/line.h"
#include "core/threads.h"
#include "files/busy.h"

namespace quern {
namespace {

// Smaller files are read before a second thread would have started.
constexpr uint64_t SPLIT_MIN = uint64_t{8} << 20;
// How far past the middle a line start is looked for; a file whose middle
// line is longer is read by one thread.
constexpr size_t SPLIT_SEARCH = size_t{1} << 20;
constexpr size_t SEARCH_STEP = size_t{64} << 10;

// Offset just past the first LF at or after `from`, or 0 when there is none
// within SPLIT_SEARCH bytes.
uint64_t line_start_after(int fd, uint64_t from) {
  char buf[SEARCH_STEP];
  for (size_t looked = 0; looked < SPLIT_SEARCH;) {
    ssize_t got = ::pread(fd, buf, sizeof buf, static_cast<off_t>(from + looked));
    if (got <= 0) return 0;
    if (const void* lf = std::memchr(buf, '\n', static_cast<size_t>(got)))
      return from + looked + static_cast<uint64_t>(static_cast<const char*>(lf) - buf) + 1;
    looked += static_cast<size_t>(got);
  }
  return 0;
}

}  // namespace

bool second_processor() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return false;
  return CPU_COUNT(&set) >= 2;
}

void give_back_crs(Line* first, Line* last) {
  for (Line* lp = first;; lp = lp->next) {
    ++lp->used;
    if (lp == last) break;
  }
}

bool SplitRead::start(LineReader& in, LineEnds ends, int64_t limit, bool touched, bool guarded) {
  uint64_t size = in.file_size();
  if (size < SPLIT_MIN || in.read_so_far() != 0 || !second_processor()) return false;
  uint64_t split = line_start_after(in.fd(), size / 2);
  if (split == 0 || split >= size) return false;
  auto reader = std::make_unique<LineReader>();
  if (reader->open_at(in.fd(), split) != FILE_OK) return false;
  split_ = split;
  reader_ = std::move(reader);
  batch_ = std::make_unique<LineBatch>(guarded);
  ends_ = ends;
  limit_ = limit;
  touched_ = touched;
  if (!start_thread(thread_, [this] { run(); })) {
    batch_.reset();
    reader_.reset();
    return false;
  }
  in.stop_at(split);
  return true;
}

void SplitRead::run() {
  LineReader& in = *reader_;
  LineEnds ends = ends_;
  Line* first = nullptr;
  Line* last = nullptr;
  int64_t count = 0;
  bool ok = false;
  uint64_t end = 0;
  ReadMarks marks;
  marks.plan(split_, in.file_size());
  for (int64_t i = 0;; ++i) {
    if ((i & 4095) == 0 && stopping_.load(std::memory_order_relaxed)) break;
    std::string_view line;
    bool crlf = false;
    int status = in.next(line, crlf, limit_);
    if (status != FILE_OK) {
      // A read error or a line over the limit: the editor's thread reads
      // this part again and reports it as it always does.
      if (status == FILE_EOF) {
        ok = true;
        end = in.read_so_far() - line.size();
      }
      break;
    }
    ends.saw_line(crlf, first, last);
    LineCr cr = ends.cr_of(crlf);
    // The limits the editor's thread applies: a line over them is read
    // again there and reported.
    auto n = static_cast<int64_t>(line.size());
    if (n + (cr == LineCr::None ? 0 : 1) > LINE_MAX_BYTES || n + (cr == LineCr::Text ? 1 : 0) > limit_) break;
    Line* lp = batch_->packed(n + (cr == LineCr::None ? 0 : 1));
    if (!lp) break;
    put_line_text(lp, line, cr, touched_);
    chain_append(first, last, lp);
    ++count;
    marks.see(in.read_so_far(), lp, count);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  marks_ = std::move(marks);
  ends_ = ends;
  ok_ = ok;
  first_ = first;
  last_ = last;
  count_ = count;
  end_ = end;
  done_ = true;
  doneSignal_.notify_all();
}

bool SplitRead::wait(BusyYield& busy) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!done_) {
    if (doneSignal_.wait_for(lock, std::chrono::milliseconds(20), [this] { return done_; })) break;
    lock.unlock();
    bool quit = busy.look();
    lock.lock();
    if (quit) {
      lock.unlock();
      stop();
      return false;
    }
  }
  lock.unlock();
  thread_.join();
  return true;
}

void SplitRead::drop_batch() {
  stop();
  batch_.reset();
}

void SplitRead::stop() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  ok_ = false;
}

SplitRead::~SplitRead() { stop(); }

}  // namespace quern
