// The launcher protocol: frames, the private directory, the message file.
#include "launcher/protocol.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quern::launcher {
namespace {

// Turns launcher messages into single text lines and back, and guards the files and socket
// directory that the exchange uses. Received bytes go into FrameReader::feed, come out of next as
// lines without their newline, and are decoded by parse_frame, which needs this function to accept
// a number only when it fills the whole text. The file checks report a refusal through an error
// string. Request lines are built with each path quoted, so that the evaluator reads it back as
// plain text.
bool parse_long(std::string_view s, long& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end;
}

// Three digits are written even for small values, so a digit that follows in the text cannot be
// taken as part of the escape: a newline before "7" gives \0127.
std::string octal_escape(unsigned char c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\%03o", c);
  return buf;
}

}  // namespace

std::string message_frame(Frame::Kind kind, long wparam, long lparam) {
  std::string s(kind == Frame::Kind::Msg ? MSG_NAME : ACK_NAME);
  return s + " " + std::to_string(wparam) + " " + std::to_string(lparam) + "\n";
}

std::string return_frame(long value) { return "return " + std::to_string(value) + "\n"; }

bool parse_frame(std::string_view line, Frame& frame) {
  auto rest_after = [&](std::string_view name, std::string_view& rest) {
    // The names contain a blank themselves, so the line cannot simply be split at its first blank.
    // The name must be followed by a blank and is compared as a whole.
    if (line.size() <= name.size() || line.substr(0, name.size()) != name || line[name.size()] != ' ') return false;
    rest = line.substr(name.size() + 1);
    return true;
  };
  std::string_view rest;
  if (rest_after("return", rest)) {
    frame = Frame{};
    frame.kind = Frame::Kind::Return;
    return parse_long(rest, frame.value);
  }
  Frame::Kind kind;
  if (rest_after(ACK_NAME, rest))
    kind = Frame::Kind::Ack;
  else if (rest_after(MSG_NAME, rest))
    kind = Frame::Kind::Msg;
  else
    return false;
  const size_t blank = rest.find(' ');
  if (blank == std::string_view::npos) return false;
  frame = Frame{};
  frame.kind = kind;
  // "kiln msg 11 0" leaves "11 0", which splits into 11 and 0. A second blank or trailing text
  // makes a number fail to parse. The frame has been overwritten by then, so callers must not use
  // it after false.
  return parse_long(rest.substr(0, blank), frame.wparam) && parse_long(rest.substr(blank + 1), frame.lparam);
}

bool FrameReader::feed(const char* data, size_t size) {
  if (broken_) return false;
  pending_.append(data, size);
  const size_t nl = pending_.rfind('\n');
  // Only the unfinished last line is measured, which stops a peer that sends no newline from
  // growing the buffer without limit. Finished lines before it are measured in next.
  const size_t tail = nl == std::string::npos ? pending_.size() : pending_.size() - nl - 1;
  if (tail > FRAME_MAX) broken_ = true;
  return !broken_;
}

bool FrameReader::next(std::string& line) {
  const size_t nl = pending_.find('\n');
  if (nl == std::string::npos) return false;
  line = pending_.substr(0, nl);
  pending_.erase(0, nl + 1);
  // A long line that arrived together with its newline passes feed, so it is caught here. False
  // from next can therefore mean either no complete line yet or a broken stream; the following
  // feed tells which.
  if (line.size() > FRAME_MAX) {
    broken_ = true;
    return false;
  }
  return true;
}

bool send_text(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    // An interrupted call has sent nothing and is repeated. A partial send is handled below by
    // dropping the bytes already taken.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string socket_directory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative value is ignored, since the two programs may run in different working directories
  // and would not meet.
  if (runtime && runtime[0] == '/') return join_path(runtime, "quern");
  return "/tmp/quern-" + std::to_string(geteuid());
}

std::string join_path(std::string_view dir, std::string_view name) {
  std::string p(dir);
  if (p.empty() || p.back() != '/') p += '/';
  return p + std::string(name);
}

bool private_directory(const std::string& dir, bool create, std::string& error) {
  // The umask can take bits away from mkdir's mode, so chmod sets it exactly. This happens only
  // for a directory just created; an existing one is left as it is and judged below. A failed
  // mkdir is not reported here because lstat then finds what is wrong.
  if (create && mkdir(dir.c_str(), 0700) == 0) chmod(dir.c_str(), 0700);
  struct stat st {};
  // lstat looks at a link itself, so a link to a directory fails the directory test.
  if (lstat(dir.c_str(), &st) != 0) {
    error = "Cannot use socket directory " + dir + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    error = "Socket directory " + dir + " is not a directory";
    return false;
  }
  if (st.st_uid != geteuid()) {
    error = "Socket directory " + dir + " belongs to another user";
    return false;
  }
  // The mask includes the setuid, setgid and sticky bits, so 2700 is refused as well as 0755.
  if ((st.st_mode & 07777) != 0700) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    error = "Socket directory " + dir + " has mode " + mode + ", not 0700";
    return false;
  }
  return true;
}

long peer_uid(int fd) {
  struct ucred cred {};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return -1;
  return static_cast<long>(cred.uid);
}

int try_lock_file(const std::string& path) {
  // The lock lasts as long as this descriptor is open, so the caller must keep it. Close-on-exec
  // stops a program started later from inheriting it and holding the lock on.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -2;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Read before close, which may change errno.
    const bool held = errno == EWOULDBLOCK;
    close(fd);
    return held ? -1 : -2;
  }
  return fd;
}

bool read_message_file(const std::string& path, std::string& text, std::string& error) {
  // O_NONBLOCK keeps the open from waiting when the path is a FIFO without a writer, and O_NOCTTY
  // keeps a terminal from becoming the controlling one; both are then refused as not regular.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0 && errno == ENOENT) {  // a request without files: nothing to evaluate
    text.clear();
    return true;
  }
  if (fd < 0) {
    error = errno == ELOOP ? "Message file " + path + " is a symbolic link; request refused"
                           : "Cannot read message file " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  bool ok = fstat(fd, &st) == 0;
  if (!ok || !S_ISREG(st.st_mode))
    error = "Message file " + path + " is not a regular file; request refused";
  else if (st.st_uid != geteuid())
    error = "Message file " + path + " belongs to another user; request refused";
  else if (st.st_mode & (S_IWGRP | S_IWOTH))
    error = "Message file " + path + " is writable by others; request refused";
  else if (static_cast<unsigned long long>(st.st_size) > MESSAGE_FILE_MAX)
    error = "Message file " + path + " is too large; request refused";
  else
    error.clear();
  // The error text doubles as the result of the checks, which is why the last branch above clears
  // whatever the caller passed in.
  if (!error.empty()) {
    close(fd);
    return false;
  }
  text.clear();
  char buf[8192];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "Cannot read message file " + path + ": " + std::strerror(errno);
      close(fd);
      return false;
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
    // Checked again while reading, because the file can grow after fstat gave its size.
    if (text.size() > MESSAGE_FILE_MAX) {
      error = "Message file " + path + " is too large; request refused";
      close(fd);
      return false;
    }
  }
  close(fd);
  return true;
}

std::string quote_for_eval(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Finds the pair in either case and inside words too, and escaping its first letter is enough
    // to break it: "gift" becomes "g\151ft".
    const bool startsIf = (c == 'i' || c == 'I') && i + 1 < text.size() && (text[i + 1] == 'f' || text[i + 1] == 'F');
    if (c < 0x20 || c == 0x7F || c == '"' || c == '\\' || c == ';' || startsIf)
      out += octal_escape(c);
    else
      out += static_cast<char>(c);
  }
  return out + "\"";
}

std::string request_line(RequestKind kind, std::string_view path) {
  // Indexed by the value of RequestKind, so the order must match that enum.
  static constexpr std::string_view names[] = {"find-file", "view-file", "print-file", "print-file-exit"};
  return "(" + std::string(names[static_cast<int>(kind)]) + " " + quote_for_eval(path) + ")\n\n";
}

}  // namespace quern::launcher
