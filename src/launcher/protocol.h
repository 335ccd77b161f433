// The launcher protocol, shared by qrnStart and the editor: the names and
// ticks of the exchange, its text frames, the private socket directory, the
// message file and the request lines written into it. Plain POSIX, no
// editor state: both programs link it.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace quern::launcher {

constexpr std::string_view ACK_NAME = "kiln ack";
constexpr std::string_view MSG_NAME = "kiln msg";
constexpr std::string_view SOCKET_NAME = "kiln-editor";
constexpr std::string_view EDITOR_LOCK_NAME = "kiln-editor.lock";
constexpr std::string_view LAUNCHER_LOCK_NAME = "qrnStart.lock";
constexpr std::string_view MESSAGE_FILE_NAME = "quern.msg";
constexpr int REQUEST_CODE = 11;  // "read the message file", the only request
constexpr int TICK_MS = 500;
constexpr int TICKS = 30;
// A frame is one short line; anything longer is not ours.
constexpr size_t FRAME_MAX = 128;
// The message file is small: one line per file named on a command line.
constexpr size_t MESSAGE_FILE_MAX = 1 << 20;

// One frame: a message ("kiln ack"/"kiln msg" with its two parameters) or the
// return value that answers a sent message.
struct Frame {
  enum class Kind { Ack, Msg, Return } kind = Kind::Return;
  long wparam = 0;
  long lparam = 0;
  long value = 0;  // Return only
};

std::string message_frame(Frame::Kind kind, long wparam, long lparam);
std::string return_frame(long value);
// False for anything that is not exactly a frame.
bool parse_frame(std::string_view line, Frame& frame);

// Splits received bytes into frame lines.
class FrameReader {
 public:
  // False once the peer sent a line longer than any frame.
  bool feed(const char* data, size_t size);
  bool next(std::string& line);

 private:
  std::string pending_;
  bool broken_ = false;
};

// Sends all of `text`; false when the peer is gone. Never raises SIGPIPE.
bool send_text(int fd, std::string_view text);

// $XDG_RUNTIME_DIR/quern, else /tmp/quern-<uid>.
std::string socket_directory();
// Creates `dir` (mode 0700) when `create` and it is missing, then checks that
// it is a directory (not a link) of this user with mode 0700. On refusal
// `error` says why.
bool private_directory(const std::string& dir, bool create, std::string& error);
std::string join_path(std::string_view dir, std::string_view name);

// The user id of the process at the other end of a Unix socket; -1 when the
// system does not say.
long peer_uid(int fd);

// Takes an exclusive lock on `path` (created 0600, never through a link)
// without waiting. Returns the descriptor holding it, -1 when another
// process holds it, -2 on any other failure.
int try_lock_file(const std::string& path);

// Reads the message file after checking, on the opened file itself, that it
// is a regular file of this user that nobody else may write. A link is
// never followed. A missing file reads as empty.
bool read_message_file(const std::string& path, std::string& text, std::string& error);

// The evaluator commands a request line can name.
enum class RequestKind { Find, View, Print, PrintExit };
// A double-quoted evaluator string giving exactly `text`: every byte that
// the evaluator would read as syntax (quote, backslash, the comment
// semicolon, the conditional "if", control bytes) is written as an octal
// escape.
std::string quote_for_eval(std::string_view text);
// "(find-file "PATH")" and its kin, followed by the empty line.
std::string request_line(RequestKind kind, std::string_view path);

}  // namespace quern::launcher
