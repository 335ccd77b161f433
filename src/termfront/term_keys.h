// Decodes the byte stream a terminal sends into the editor's key codes,
// queued commands, pasted text and focus reports. Knows no curses and no
// editor state, so every terminal's sequences go through one tested table.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quern {

// One thing the terminal told us.
struct TermEvent {
  enum class Kind { Key, Command, Paste, FocusIn, FocusOut };
  Kind kind = Kind::Key;
  int code = 0;      // Key: the key code
  std::string text;  // Command: the command name; Paste: the text, lines ending in LF

  static TermEvent key(int code) { return {Kind::Key, code, {}}; }
  static TermEvent command(std::string_view name) { return {Kind::Command, 0, std::string(name)}; }
  static TermEvent paste(std::string_view text) { return {Kind::Paste, 0, std::string(text)}; }
  static TermEvent focus(bool in) { return {in ? Kind::FocusIn : Kind::FocusOut, 0, {}}; }
  bool operator==(const TermEvent&) const = default;
};

// Terminal families whose sequences collide: CSI 25~ .. 34~ are Shift-F1 ..
// Shift-F8 on the Linux console but Shift-F3 .. Shift-F10 under rxvt.
enum class TermFlavor { Standard, Rxvt };

class TermKeyDecoder {
 public:
  // `backspace_byte` is the byte the terminal's Backspace key sends: 0x7F on
  // nearly every current terminal (then 0x08 stays C-h), or 0x08 on the few
  // set up the old way (then 0x7F stays DEL and C-h cannot be told apart).
  // `utf8`: the terminal sends characters beyond ASCII as UTF-8; each comes
  // out as one key (KEY_CHAR and its code point). Otherwise, and for bytes
  // that are no valid UTF-8, every byte is a key of its own.
  explicit TermKeyDecoder(int backspace_byte = 0x7F, TermFlavor flavor = TermFlavor::Standard, bool utf8 = false)
      : backspace_byte_(backspace_byte), flavor_(flavor), utf8_(utf8) {}

  // Decodes `bytes`, appending what they complete to `out`. A sequence cut
  // between two calls is carried over.
  void feed(std::string_view bytes, std::vector<TermEvent>& out);
  std::vector<TermEvent> feed(std::string_view bytes) {
    std::vector<TermEvent> out;
    feed(bytes, out);
    return out;
  }

  // True while an ESC or the start of a sequence waits for more bytes: the
  // caller waits the escape delay and then calls time_out().
  bool pending() const { return state_ != State::Ground && state_ != State::Paste; }
  // No byte came within the escape delay: a lone ESC is the ESC key, "ESC ["
  // and "ESC O" are Meta keys, anything longer is a broken sequence and goes.
  void time_out(std::vector<TermEvent>& out);

  bool in_paste() const { return state_ == State::Paste; }

 private:
  enum class State : uint8_t { Ground, Esc, Csi, Ss3, ConsoleFn, Discard, Paste, Utf8 };

  void ground_byte(unsigned char b, bool meta, std::vector<TermEvent>& out);
  void utf8_byte(unsigned char b, std::vector<TermEvent>& out);
  // A sequence cut short: its bytes go out as keys of their own.
  void utf8_flush(std::vector<TermEvent>& out);
  void sequence_byte(unsigned char b, std::vector<TermEvent>& out);
  void finish_sequence(std::vector<TermEvent>& out);
  void paste_byte(unsigned char b);
  void paste_flush(std::vector<TermEvent>& out);
  void reset() {
    state_ = State::Ground;
    alt_ = false;
    seq_.clear();
  }

  int backspace_byte_;
  TermFlavor flavor_;
  bool utf8_;
  State state_ = State::Ground;
  bool alt_ = false;      // an ESC came before the ESC that opened the sequence
  std::string seq_;       // the sequence so far, without its ESC ("[1;5A")
  std::string paste_;     // pasted text not yet handed out
  size_t paste_end_ = 0;  // how much of the end marker has been matched
  bool paste_cr_ = false; // the last pasted byte was CR (a CR LF is one line end)
  std::string char_;      // the bytes of a UTF-8 character so far
  size_t char_length_ = 0;
  bool char_meta_ = false;  // an ESC came before it
};

}  // namespace quern
