// Terminal byte streams in, key codes, commands, pasted text and focus reports out.
#include "termfront/term_keys.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "dispatch/keys.h"

namespace quern {

void PrintTo(const TermEvent& e, std::ostream* os) {
  switch (e.kind) {
    case TermEvent::Kind::Key: *os << "key 0x" << std::hex << e.code << std::dec; break;
    case TermEvent::Kind::Command: *os << "command " << e.text; break;
    case TermEvent::Kind::Paste: *os << "paste \"" << e.text << '"'; break;
    case TermEvent::Kind::FocusIn: *os << "focus in"; break;
    case TermEvent::Kind::FocusOut: *os << "focus out"; break;
  }
}

namespace {

using namespace std::string_literals;
using Events = std::vector<TermEvent>;

TermEvent key(int code) { return TermEvent::key(code); }
TermEvent cmd(const char* name) { return TermEvent::command(name); }
TermEvent paste(const char* text) { return TermEvent::paste(text); }
constexpr int META = KEY_META;

struct Case {
  std::string bytes;
  Events want;
  bool then_time_out = false;  // no further byte within the escape delay
};

Events decode(TermKeyDecoder& d, const std::string& bytes, bool time_out) {
  Events out = d.feed(bytes);
  if (time_out) d.time_out(out);
  return out;
}

void run_table(const std::vector<Case>& cases, int backspace = 0x7F,
               TermFlavor flavor = TermFlavor::Standard, bool utf8 = false) {
  for (const Case& c : cases) {
    TermKeyDecoder d(backspace, flavor, utf8);
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(decode(d, c.bytes, c.then_time_out), c.want);
  }
}

TEST(TermKeys, SingleBytes) {
  run_table({
      {"a"s, {key('a')}},
      {"~ Z"s, {key('~'), key(' '), key('Z')}},
      {"\x00"s, {key(0)}},                      // C-@ and C-Space
      {"\x01\x1a"s, {key(1), key(0x1A)}},       // C-a, C-z
      {"\x09\x0a\x0d"s, {key(9), key(10), key(13)}},
      {"\x1c"s, {key(KEY_C_BACKSLASH)}},
      {"\x1d\x1e\x1f"s, {key(0x1D), key(0x1E), key(0x1F)}},
      {"\x7f"s, {key(KEY_BACKSPACE)}},          // the Backspace key
      {"\x08"s, {key(CTRL('H'))}},              // C-h stays C-h
      {"\x80\xe9\xff"s, {key(0x80), key(0xE9), key(0xFF)}},
  });
}

TEST(TermKeys, BackspaceSendingCtrlH) {
  run_table({
      {"\x08"s, {key(KEY_BACKSPACE)}},
      {"\x7f"s, {key(0x7F)}},  // DEL, from a Delete key set up that way
      {"\x1b\x08"s, {key(KEY_MBACKSPACE)}},
      {"\x1b\x7f"s, {key(META | 0x7F)}},
  }, 0x08);
}

TEST(TermKeys, EscapeIsMetaOrItself) {
  run_table({
      {"\x1b"s, {}},                                        // still waiting
      {"\x1b"s, {key(KEY_ESC)}, true},
      {"\x1bx"s, {key(META | 'x')}},
      {"\x1bX"s, {key(META | 'X')}},
      {"\x1b\x01"s, {key(META | 1)}},
      {"\x1b\xe9"s, {key(META | 0xE9)}},
      {"\x1b\x1c"s, {key(META | KEY_C_BACKSLASH)}},
      {"\x1b\x7f"s, {key(KEY_MBACKSPACE)}},                 // Alt-Backspace
      {"\x1b\x08"s, {key(META | CTRL('H'))}},
      {"\x1b\x1b"s, {key(META | KEY_ESC)}, true},
      {"\x1b\x1bx"s, {key(META | KEY_ESC), key('x')}},
      {"\x1b\x1b\x1b"s, {key(META | KEY_ESC), key(KEY_ESC)}, true},
      {"\x1b["s, {key(META | '[')}, true},                  // M-[ typed alone
      {"\x1bO"s, {key(META | 'O')}, true},                  // M-O typed alone
      {"\x1b\x1b["s, {key(META | KEY_ESC), key('[')}, true},
      {"\x1b[1;"s, {}, true},                               // a sequence cut short goes
      {"x\x1b"s, {key('x'), key(KEY_ESC)}, true},
  });
}

TEST(TermKeys, CursorAndEditingKeysInEveryTerminalForm) {
  run_table({
      {"\x1b[A\x1b[B\x1b[C\x1b[D"s, {key(KEY_UP), key(KEY_DOWN), key(KEY_RIGHT), key(KEY_LEFT)}},
      {"\x1bOA\x1bOB\x1bOC\x1bOD"s, {key(KEY_UP), key(KEY_DOWN), key(KEY_RIGHT), key(KEY_LEFT)}},
      {"\x1b[H\x1b[F\x1bOH\x1bOF"s, {key(KEY_HOME), key(KEY_END), key(KEY_HOME), key(KEY_END)}},
      {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~"s, {key(KEY_HOME), key(KEY_END), key(KEY_HOME), key(KEY_END)}},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"s,
       {key(KEY_INSERT), key(KEY_DELETE), key(KEY_PGUP), key(KEY_PGDN)}},
      // rxvt: Shift and Control in the sequence itself.
      {"\x1b[a\x1b[d\x1bOa\x1bOd"s,
       {key(KEY_SHIFT_UP), key(KEY_SHIFT_LEFT), cmd("scroll-one-line-down"), key(0x10A)}},
      {"\x1b[3$\x1b[3^\x1b[2$\x1b[5^\x1b[7^\x1b[8@"s,
       {key(KEY_SDELETE), key(KEY_CDELETE), key(KEY_SINSERT), key(0x10C), key(0x10E), key(0x10F)}},
      // Alt as an ESC before the sequence (rxvt, the Linux console).
      {"\x1b\x1b[3~"s, {key(KEY_MDELETE)}},
      {"\x1b\x1b[C"s, {key(META | KEY_RIGHT)}},
      {"\x1b\x1bOa"s, {cmd("previous-window")}},
      {"\x1b[Z"s, {cmd("hard-tab")}},
      {"\x1bOM"s, {key(13)}},
  });
}

// xterm's modifier parameters 1..8: none, S, A, S+A, C, C+S, C+A, C+S+A.
TEST(TermKeys, ModifierParametersFollowTheTranslationTable) {
  struct Row {
    std::string prefix, suffix;  // the sequence is prefix + modifier + suffix
    std::vector<TermEvent> by_param;
  };
  const TermEvent sdn = cmd("scroll-one-line-down"), sup = cmd("scroll-one-line-up");
  const std::vector<Row> rows = {
      {"\x1b[1;", "A", {key(KEY_UP), key(KEY_SHIFT_UP), key(META | KEY_UP), key(META | KEY_SHIFT_UP),
                        sdn, sdn, cmd("previous-window"), cmd("previous-window")}},
      {"\x1b[1;", "B", {key(KEY_DOWN), key(KEY_SHIFT_DOWN), key(META | KEY_DOWN),
                        key(META | KEY_SHIFT_DOWN), sup, sup, cmd("other-window"), cmd("other-window")}},
      {"\x1b[1;", "D", {key(KEY_LEFT), key(KEY_SHIFT_LEFT), key(META | KEY_LEFT),
                        key(META | KEY_SHIFT_LEFT), key(0x10A), key(KEY_SHIFT_LEFT),
                        key(META | 0x10A), key(META | KEY_SHIFT_LEFT)}},
      {"\x1b[1;", "C", {key(KEY_RIGHT), key(KEY_SHIFT_RIGHT), key(META | KEY_RIGHT),
                        key(META | KEY_SHIFT_RIGHT), key(0x10B), key(KEY_SHIFT_RIGHT),
                        key(META | 0x10B), key(META | KEY_SHIFT_RIGHT)}},
      {"\x1b[1;", "H", {key(KEY_HOME), key(KEY_HOME), key(KEY_HOME), key(KEY_HOME),
                        key(0x10E), key(0x10E), key(0x10E), key(0x10E)}},
      {"\x1b[1;", "F", {key(KEY_END), key(KEY_END), key(KEY_END), key(KEY_END),
                        key(0x10F), key(0x10F), key(0x10F), key(0x10F)}},
      {"\x1b[5;", "~", {key(KEY_PGUP), key(KEY_PGUP), key(KEY_PGUP), key(KEY_PGUP),
                        key(0x10C), key(0x10C), key(0x10C), key(0x10C)}},
      {"\x1b[6;", "~", {key(KEY_PGDN), key(KEY_PGDN), key(KEY_PGDN), key(KEY_PGDN),
                        key(0x10D), key(0x10D), key(0x10D), key(0x10D)}},
      {"\x1b[2;", "~", {key(KEY_INSERT), key(KEY_SINSERT), key(META | KEY_INSERT),
                        key(META | KEY_SINSERT), key(KEY_CINSERT), key(KEY_CINSERT),
                        key(META | KEY_CINSERT), key(META | KEY_CINSERT)}},
      {"\x1b[3;", "~", {key(KEY_DELETE), key(KEY_SDELETE), key(KEY_MDELETE), key(KEY_SDELETE),
                        key(KEY_CDELETE), key(KEY_SDELETE), key(KEY_CDELETE), key(KEY_SDELETE)}},
      {"\x1b[1;", "P", {key(KEY_F1), key(KEY_FS1), key(KEY_FM1), key(KEY_FS1),
                        key(KEY_FC1), key(KEY_FCS1), key(KEY_FC1), key(KEY_FCS1)}},
      {"\x1bO", "S", {key(KEY_F1 + 3), key(KEY_FS1 + 3), key(KEY_FM1 + 3), key(KEY_FS1 + 3),
                      key(KEY_FC1 + 3), key(KEY_FCS1 + 3), key(KEY_FC1 + 3), key(KEY_FCS1 + 3)}},
      {"\x1b[21;", "~", {key(0x119), key(0x123), key(0x14E), key(0x123),
                         key(0x12D), key(0x15A), key(0x12D), key(0x15A)}},     // F10
      {"\x1b[23;", "~", {key(0x12E), key(0x12F), key(0x14F), key(0x12F),
                         key(0x130), key(0x15B), key(0x130), key(0x15B)}},     // F11
      {"\x1b[24;", "~", {key(0x131), key(0x132), key(0x150), key(0x132),
                         key(0x133), key(0x15C), key(0x133), key(0x15C)}},     // F12
  };
  for (const Row& row : rows) {
    for (int m = 1; m <= 8; ++m) {
      const std::string bytes = row.prefix + std::to_string(m) + row.suffix;
      SCOPED_TRACE(testing::PrintToString(bytes));
      TermKeyDecoder d;
      EXPECT_EQ(d.feed(bytes), Events{row.by_param[m - 1]});
    }
  }
}

TEST(TermKeys, FunctionKeysInEveryTerminalForm) {
  Events f1_to_f12;
  for (int i = 0; i < 10; ++i) f1_to_f12.push_back(key(KEY_F1 + i));
  f1_to_f12.push_back(key(KEY_F11));
  f1_to_f12.push_back(key(KEY_F12));
  run_table({
      {"\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~"s,
       f1_to_f12},
      {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[[E"s,
       {key(KEY_F1), key(KEY_F1 + 1), key(KEY_F1 + 2), key(KEY_F1 + 3), key(KEY_F1 + 4)}},
      {"\x1b[[A"s, {key(KEY_F1)}},
      {"\x1bO2P\x1bO5Q"s, {key(KEY_FS1), key(KEY_FC1 + 1)}},          // older xterm
      {"\x1b[25~\x1b[34~"s, {key(KEY_FS1), key(KEY_FS1 + 7)}},        // console Shift-F1, Shift-F8
      {"\x1b[11^\x1b[24^\x1b[23$\x1b[24@"s,
       {key(KEY_FC1), key(0x133), key(0x12F), key(0x15C)}},
  });
  run_table({
      {"\x1b[25~\x1b[34~"s, {key(KEY_FS1 + 2), key(KEY_FS1 + 9)}},    // rxvt Shift-F3, Shift-F10
      {"\x1b[25^"s, {key(KEY_FCS1 + 2)}},
      {"\x1b[11~"s, {key(KEY_F1)}},
  }, 0x7F, TermFlavor::Rxvt);
}

TEST(TermKeys, UnknownSequencesGoWhole) {
  run_table({
      {"\x1b[99~a"s, {key('a')}},
      {"\x1b[1;5Ea"s, {key('a')}},                        // keypad 5
      {"\x1b[<0;12;5Mb"s, {key('b')}},                    // a mouse report
      {"\x1b[?2004;1$yc"s, {key('c')}},                   // a reply to a query
      {"\x1b[1:5Ad"s, {key('d')}},                        // sub-parameters
      {"\x1b[1;2;3Ae"s, {key('e')}},
      {"\x1b[15;5;1~f"s, {key('f')}},
      {"\x1bOzg"s, {key('g')}},
      {"\x1b[[1h"s, {key('h')}},
      {"\x1b[201~i"s, {key('i')}},                        // a paste end without a start
      {"\x1b[" + std::string(100, '1') + "~j", {key('j')}},
      {"\x1b[" + std::string(100, ';') + "Ak", {key('k')}},
      // A control byte breaks the sequence and counts on its own.
      {"\x1b[1;\x01"s, {key(1)}},
      {"\x1b[1\x1bx"s, {key(META | 'x')}},
      {"\x1b[\x7f"s, {key(KEY_BACKSPACE)}},
  });
}

TEST(TermKeys, SequencesCutBetweenReads) {
  TermKeyDecoder d;
  EXPECT_EQ(d.feed("\x1b"), Events{});
  EXPECT_TRUE(d.pending());
  EXPECT_EQ(d.feed("[1;"), Events{});
  EXPECT_TRUE(d.pending());
  EXPECT_EQ(d.feed("5Ax"), (Events{cmd("scroll-one-line-down"), key('x')}));
  EXPECT_FALSE(d.pending());
  // time_out with nothing pending does nothing.
  Events none;
  d.time_out(none);
  EXPECT_EQ(none, Events{});
}

// Feeding a stream one byte at a time gives what feeding it whole gives.
TEST(TermKeys, ByteByByteEqualsWhole) {
  const std::string streams[] = {
      "ab\x1b[1;5A\x1bx\x1b\x1b[3~\x7f\x1bOP\x1b[[C\x1b[200~pa\rste\x1b[201~\x1b[Iz",
      "\x1b[99;3~q\x1b[Z\x1b[<1;2;3m\x1b[15;2~\x1b\x7f",
  };
  for (const std::string& s : streams) {
    TermKeyDecoder whole, bytewise;
    Events a = whole.feed(s), b;
    for (char c : s) bytewise.feed(std::string(1, c), b);
    // Pasted text may come in more pieces; join neighbouring pieces.
    auto join = [](Events ev) {
      Events out;
      for (TermEvent& e : ev) {
        if (!out.empty() && e.kind == TermEvent::Kind::Paste &&
            out.back().kind == TermEvent::Kind::Paste)
          out.back().text += e.text;
        else
          out.push_back(std::move(e));
      }
      return out;
    };
    EXPECT_EQ(join(a), join(b));
  }
}

TEST(TermKeys, BracketedPasteIsTextOnly) {
  run_table({
      {"\x1b[200~hello\x1b[201~"s, {paste("hello")}},
      // Nothing inside is a key, a command or a sequence.
      {"\x1b[200~a\x1b[A\x1bx\x03\x7f\x1b[201~b"s, {paste("a\x1b[A\x1bx\x03\x7f"), key('b')}},
      // Line ends arrive as CR or CR LF and become LF.
      {"\x1b[200~one\rtwo\r\nthree\nfour\x1b[201~"s, {paste("one\ntwo\nthree\nfour")}},
      // Something that starts like the end marker and is not.
      {"\x1b[200~x\x1b[201y\x1b[20\x1b[201~"s, {paste("x\x1b[201y\x1b[20")}},
      {"\x1b[200~\x1b[201~z"s, {key('z')}},
      // No time limit inside a paste: ESC and a partial marker wait.
      {"\x1b[200~a\x1b"s, {paste("a")}, true},
      {"\x1b[200~\xe9\x80"s, {paste("\xe9\x80")}},
  });

  TermKeyDecoder d;
  EXPECT_EQ(d.feed("\x1b[200~line\r"), Events{paste("line\n")});
  EXPECT_TRUE(d.in_paste());
  EXPECT_FALSE(d.pending());
  EXPECT_EQ(d.feed("\nnext\x1b[2"), Events{paste("next")});
  EXPECT_EQ(d.feed("01~\x1b[A"), Events{key(KEY_UP)});
  EXPECT_FALSE(d.in_paste());
}

TEST(TermKeys, Utf8TerminalsSendOneKeyPerCharacter) {
  run_table(
      {
          {"\xc3\xa9"s, {key(char_key(0xE9))}},
          {"a\xe2\x82\xac" "b"s, {key('a'), key(char_key(0x20AC)), key('b')}},
          {"\xf0\x9f\x98\x80"s, {key(char_key(0x1F600))}},
          {"\xe6\xbc\xa2\xe5\xad\x97"s, {key(char_key(0x6F22)), key(char_key(0x5B57))}},
          // Alt with a character: ESC, then the character.
          {"\x1b\xc3\xa9"s, {key(KEY_ESC), key(char_key(0xE9))}},
          // Bytes that make no character stay bytes, one key each.
          {"\xff\x80"s, {key(0xFF), key(0x80)}},
          {"\xc0\xaf"s, {key(0xC0), key(0xAF)}},
          {"\xed\xa0\x80"s, {key(0xED), key(0xA0), key(0x80)}},
          {"\xe2\x82x"s, {key(0xE2), key(0x82), key('x')}},
          {"\xe2\x1b[A"s, {key(0xE2), key(KEY_UP)}},
          // A character cut short by the end of the input waits, then goes
          // out as its bytes when nothing more comes.
          {"\xe2\x82"s, {}},
          {"\xe2\x82"s, {key(0xE2), key(0x82)}, true},
          {"\x1b\xe2"s, {key(META | 0xE2)}, true},
          // Pasted text is never split into keys.
          {"\x1b[200~\xc3\xa9\xff\x1b[201~"s, {paste("\xc3\xa9\xff")}},
      },
      0x7F, TermFlavor::Standard, true);

  // A character split between two reads is still one key.
  TermKeyDecoder d(0x7F, TermFlavor::Standard, true);
  EXPECT_EQ(d.feed("\xf0\x9f"), Events{});
  EXPECT_TRUE(d.pending());
  EXPECT_EQ(d.feed("\x98\x80"), Events{key(char_key(0x1F600))});
  EXPECT_FALSE(d.pending());
}

TEST(TermKeys, FocusReports) {
  run_table({
      {"\x1b[I"s, {TermEvent::focus(true)}},
      {"\x1b[Oa\x1b[I"s, {TermEvent::focus(false), key('a'), TermEvent::focus(true)}},
  });
}

}  // namespace
}  // namespace quern
