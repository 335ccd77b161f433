// The safe writer: temporary file, checked writes, fsync, rename.
#include "files/safewrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "core/editor.h"
#include "core/threads.h"
#include "files/filename.h"
#include "files/split_read.h"
#include "minibuffer/echo.h"

namespace quern {
namespace {

constexpr size_t WRITE_BUFFER = size_t{1} << 20;
// Every this many bytes written, the disk is asked to start writing them, so
// that the fsync at the end finds little left to wait for.
constexpr uint64_t EARLY_WRITEBACK = uint64_t{8} << 20;
constexpr int LINK_HOPS_MAX = 40;
// A write that has grown this big goes on with a second thread handing the
// buffers to the system while the next one is filled, and, for a new file,
// past the system's cache: the file's pages need not be found, cleared and
// copied into first, which is most of the time of writing a big file on
// some machines (virtual ones above all). Such writes must start, end and
// lie in memory at multiples of this.
constexpr uint64_t WRITE_BEHIND_MIN = uint64_t{4} << 20;
constexpr size_t DIRECT_ALIGN = 4096;

WriteBytes new_write_buffer() { return WriteBytes(static_cast<char*>(std::aligned_alloc(DIRECT_ALIGN, WRITE_BUFFER))); }

// Switches writing past the cache on or off; false where the file system cannot.
bool set_direct(int fd, bool on) {
#ifdef O_DIRECT
  int fl = ::fcntl(fd, F_GETFL);
  if (fl < 0) return false;
  return ::fcntl(fd, F_SETFL, on ? (fl | O_DIRECT) : (fl & ~O_DIRECT)) == 0;
#else
  (void)fd;
  (void)on;
  return false;
#endif
}

// Tries names beside `target` that no file has until `make` (which creates
// the file, failing with EEXIST when the name is taken) succeeds.
template <typename Make>
std::string make_beside(const std::string& target, Make make) {
  std::string dir(file_directory_part(target));
  std::string base(file_base_name(target));
  uint64_t seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                  (static_cast<uint64_t>(::getpid()) << 32);
  static constexpr char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    std::string suffix;
    for (uint64_t v = seed >> 16, i = 0; i < 8; ++i, v /= 36) suffix += digits[v % 36];
    std::string name = dir + "." + base + ".qrn" + suffix;
    if (make(name)) return name;
    if (errno != EEXIST) break;
  }
  return {};
}

// A name no other file has, beside the target; its descriptor in `fd`.
std::string make_temp(const std::string& target, mode_t mode, int& fd) {
  fd = -1;
  return make_beside(target, [&](const std::string& name) {
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    return fd >= 0;
  });
}

// The test seam: a step that a test asked to fail, as a full disk would.
bool injected_fault(const std::string& target, WriteStep step) {
  if (!has_editor()) return false;
  const auto& fault = ed().files.writeFault;
  if (!fault || !fault(target, step)) return false;
  errno = ENOSPC;
  return true;
}

void sync_directory(const std::string& target) {
  std::string dir(file_directory_part(target));
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // some file systems cannot; the rename itself has happened
  ::close(fd);
}

}  // namespace

bool link_in_place(std::string_view existing, std::string_view path) {
  std::string from = resolve_link_target(existing);
  std::string to = resolve_link_target(path);
  std::string temp = make_beside(to, [&](const std::string& name) { return ::link(from.c_str(), name.c_str()) == 0; });
  if (temp.empty()) return false;
  if (::rename(temp.c_str(), to.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  sync_directory(to);
  return true;
}

std::string resolve_link_target(std::string_view path) {
  std::string p(path);
  for (int hop = 0; hop < LINK_HOPS_MAX; ++hop) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 2);
    ssize_t n = ::readlink(p.c_str(), buf.data(), buf.size() - 1);
    if (n < 0) return p;
    std::string link(buf.data(), static_cast<size_t>(n));
    p = link.starts_with('/') ? link : std::string(file_directory_part(p)) + link;
  }
  return p;
}

// Writes bytes and, on a temporary file, starts writing the bytes so far to
// the disk every few megabytes. Only a hint: the fsync in commit() is what
// makes the file safe.
static bool write_and_kick(int fd, bool inPlace, const char* p, size_t n, uint64_t& written, uint64_t& kicked) {
  bool throughCache = false;
  for (size_t done = 0; done < n;) {
    ssize_t w = ::write(fd, p + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno == EINVAL && !throughCache) {
      // A file system that took the switch past its cache but refuses such
      // a write: the rest goes through the cache.
      throughCache = true;
      if (set_direct(fd, false)) continue;
    }
    if (w <= 0) return false;
    done += static_cast<size_t>(w);
  }
  written += n;
#ifdef SYNC_FILE_RANGE_WRITE
  if (!inPlace && written - kicked >= EARLY_WRITEBACK) {
    (void)::sync_file_range(fd, static_cast<off_t>(kicked), static_cast<off_t>(written - kicked),
                            SYNC_FILE_RANGE_WRITE);
    kicked = written;
  }
#endif
  return true;
}

// One piece at a time: the writer hands a piece over, and waits for it to be
// written before it hands over the next (or touches the piece again). Only
// the system calls run on the second thread; failures are reported by the
// editor's thread.
class WriteBehind {
 public:
  WriteBehind(int fd, bool inPlace, uint64_t written, uint64_t kicked)
      : fd_(fd), inPlace_(inPlace), written_(written), kicked_(kicked) {}
  // False when no thread could be started.
  bool start() { return start_thread(thread_, [this] { run(); }); }
  ~WriteBehind() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    signal_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // Waits until the piece handed over last is written; false once any failed.
  bool settle() {
    std::unique_lock<std::mutex> lock(mutex_);
    signal_.wait(lock, [this] { return !piece_; });
    return ok_;
  }
  // After settle(): `p` must stay as it is until the next settle().
  void hand(const char* p, size_t n) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      piece_ = p;
      pieceBytes_ = n;
    }
    signal_.notify_all();
  }

 private:
  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      signal_.wait(lock, [this] { return piece_ || stop_; });
      if (!piece_) return;
      const char* p = piece_;
      size_t n = pieceBytes_;
      bool going = ok_;
      lock.unlock();
      bool done = going && write_and_kick(fd_, inPlace_, p, n, written_, kicked_);
      lock.lock();
      ok_ = going && done;
      piece_ = nullptr;
      signal_.notify_all();
    }
  }

  int fd_;
  bool inPlace_;
  uint64_t written_;  // only the second thread's
  uint64_t kicked_;
  std::mutex mutex_;
  std::condition_variable signal_;
  const char* piece_ = nullptr;
  size_t pieceBytes_ = 0;
  bool ok_ = true;
  bool stop_ = false;
  std::thread thread_;  // last: starts once the rest is ready
};

void FreeBytes::operator()(char* p) const { std::free(p); }

SafeWriter::SafeWriter() = default;
SafeWriter::~SafeWriter() { abandon(); }

bool SafeWriter::open(std::string_view path, const struct stat* permissionsOf) {
  abandon();
  failed_ = false;
  used_ = 0;
  room_ = 0;
  handed_ = kicked_ = 0;
  shownName_ = std::string(path);
  target_ = resolve_link_target(path);
  struct stat existing {};
  bool exists = ::stat(target_.c_str(), &existing) == 0;
  if (exists && ::access(target_.c_str(), W_OK) != 0) {
    // Renaming would get round the file's own protection: refuse as a write would.
    fd_ = -1;
  } else if (exists && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode)) {
    // A device or a pipe cannot be replaced by renaming; write it directly.
    inPlace_ = true;
    fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK);
    if (fd_ >= 0) {
      int fl = ::fcntl(fd_, F_GETFL);
      if (fl >= 0) ::fcntl(fd_, F_SETFL, fl & ~O_NONBLOCK);
    }
  } else if (!exists || S_ISREG(existing.st_mode)) {
    inPlace_ = false;
    const struct stat* like = permissionsOf ? permissionsOf : (exists ? &existing : nullptr);
    temp_ = make_temp(target_, like ? 0600 : 0666, fd_);
    if (fd_ >= 0 && like) {
      // Keep owner and group where we may; the mode comes last, after chown
      // may have cleared set-id bits.
      if (::fchown(fd_, like->st_uid, like->st_gid) != 0) (void)!::fchown(fd_, static_cast<uid_t>(-1), like->st_gid);
      (void)!::fchmod(fd_, like->st_mode & 07777);
    }
  }
  if (fd_ >= 0 && injected_fault(target_, WriteStep::Open)) abandon();
  if (fd_ < 0) {
    temp_.clear();
    echo_message("Cannot open file [%s] for writing.", {shownName_});
    return false;
  }
  buf_ = new_write_buffer();
  if (!buf_) {
    abandon();
    echo_message("Cannot open file [%s] for writing.", {shownName_});
    return false;
  }
  room_ = WRITE_BUFFER;
  direct_ = false;
  return true;
}

void SafeWriter::fail() {
  if (!failed_) echo_message("Write I/O error!");
  failed_ = true;
}

// Writes bytes to the file, directly or, once a second thread writes
// behind, through it (waiting until they are written).
bool SafeWriter::write_out(const char* p, size_t n) {
  if (injected_fault(target_, WriteStep::Write)) return false;
  if (behind_) {
    if (!behind_->settle()) return false;
    behind_->hand(p, n);
    handed_ += n;
    return behind_->settle();
  }
  return write_and_kick(fd_, inPlace_, p, n, handed_, kicked_);
}

// Waits for the second thread, if there is one, and lets it go.
bool SafeWriter::settle_behind() {
  if (!behind_) return true;
  bool ok = behind_->settle();
  behind_.reset();
  spare_.reset();
  return ok;
}

// From here on a second thread writes the full buffers, and a new file is
// written past the cache: the bytes so far are made to end at an aligned
// offset first.
void SafeWriter::start_behind() {
  WriteBytes spare = new_write_buffer();
  if (!spare) return;
  if (!inPlace_) {
    size_t k = static_cast<size_t>((DIRECT_ALIGN - handed_ % DIRECT_ALIGN) % DIRECT_ALIGN);
    if (k <= used_) {
      if (!write_and_kick(fd_, inPlace_, buf_.get(), k, handed_, kicked_)) {
        fail();
        return;
      }
      used_ -= k;
      std::memmove(buf_.get(), buf_.get() + k, used_);
      room_ = WRITE_BUFFER - used_;
      direct_ = set_direct(fd_, true);
    }
  }
  auto behind = std::make_unique<WriteBehind>(fd_, inPlace_, handed_, kicked_);
  if (!behind->start()) {
    // No second thread: the write goes on here, through the cache.
    if (direct_) set_direct(fd_, false);
    direct_ = false;
    return;
  }
  spare_ = std::move(spare);
  behind_ = std::move(behind);
}

bool SafeWriter::flush_buffer() {
  if (used_ == 0) return true;
  if (!behind_ && handed_ + used_ >= WRITE_BEHIND_MIN && second_processor()) {
    start_behind();
    if (failed_) return false;
  }
  bool ok;
  if (behind_) {
    // The full buffer is written behind while the spare one fills; past the
    // cache, a part of a page stays for the next buffer.
    size_t n = used_;
    size_t keep = direct_ ? n % DIRECT_ALIGN : 0;
    n -= keep;
    ok = !injected_fault(target_, WriteStep::Write) && behind_->settle();
    if (ok) {
      if (keep) std::memcpy(spare_.get(), buf_.get() + n, keep);
      if (n) behind_->hand(buf_.get(), n);
      handed_ += n;
      std::swap(buf_, spare_);
      used_ = keep;
    } else {
      used_ = 0;
    }
  } else {
    ok = write_out(buf_.get(), used_);
    used_ = 0;
  }
  room_ = WRITE_BUFFER - used_;
  if (!ok) fail();
  return ok;
}

// Every byte handed to the system, the second thread gone, the cache in
// use again (for the last part of a page, written through it).
bool SafeWriter::finish_writes() {
  bool ok = !failed_ && flush_buffer();
  if (!settle_behind()) ok = false;
  if (direct_) {
    direct_ = false;
    if (!set_direct(fd_, false)) ok = false;
    if (ok && used_ > 0) ok = write_out(buf_.get(), used_);
    used_ = 0;
    room_ = WRITE_BUFFER;
  }
  if (!ok) fail();
  return ok;
}

bool SafeWriter::write_slow(std::string_view bytes) {
  if (fd_ < 0 || failed_) return false;
  if (used_ + bytes.size() > WRITE_BUFFER) {
    if (!flush_buffer()) return false;
    if (direct_) {
      // Past the cache only whole aligned buffers go out: a big piece goes
      // through them.
      while (bytes.size() > room_) {
        std::memcpy(buf_.get() + used_, bytes.data(), room_);
        bytes.remove_prefix(room_);
        used_ = WRITE_BUFFER;
        room_ = 0;
        if (!flush_buffer()) return false;
      }
    } else if (bytes.size() >= WRITE_BUFFER) {
      if (!write_out(bytes.data(), bytes.size())) {
        fail();
        return false;
      }
      return true;
    }
  }
  std::memcpy(buf_.get() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
  room_ = WRITE_BUFFER - used_;
  return true;
}

bool SafeWriter::commit() {
  if (fd_ < 0) return false;
  bool ok = finish_writes();
  if (ok && !inPlace_ && (injected_fault(target_, WriteStep::Sync) || ::fsync(fd_) != 0)) ok = false;
  if (::close(fd_) != 0) ok = false;
  fd_ = -1;
  if (ok && !inPlace_ && (injected_fault(target_, WriteStep::Rename) || ::rename(temp_.c_str(), target_.c_str()) != 0))
    ok = false;
  if (!ok) {
    fail();
    if (!inPlace_ && !temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    return false;
  }
  if (!inPlace_) sync_directory(target_);
  temp_.clear();
  return true;
}

void SafeWriter::abandon() {
  settle_behind();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!inPlace_ && !temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  used_ = 0;
  room_ = 0;
}

}  // namespace quern
