// Key presses of the window into key codes and queued commands, through the
// real window with Qt's test events.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <string>
#include <vector>

#include "dispatch/keys.h"
#include "winfront/win_support.h"

namespace quern {
namespace {

// Short names keep the table below to one line a case, and they combine with |, as in C | S. K
// marks a key as coming from the keypad, which is all that tells the keypad's 7 from the one in
// the top row.
constexpr auto S = Qt::ShiftModifier;
constexpr auto C = Qt::ControlModifier;
constexpr auto A = Qt::AltModifier;
constexpr auto K = Qt::KeypadModifier;
constexpr auto NONE = Qt::NoModifier;

// One key press and what it must leave in the input queue. When command is set it decides the
// expectation and keys is ignored. With a null command and empty keys, the press must queue
// nothing.
struct KeyCase {
  const char* what;
  int qtKey;
  Qt::KeyboardModifiers mods;
  std::vector<int> keys;    // the key codes queued
  const char* command;      // or the command queued
  // The last two fields have defaults so that most rows can leave them out. Rows are filled by
  // position, so a row that gives text must write keypadMapped as well.
  bool keypadMapped = false;
  // Held as UTF-8 and converted before the press: the bytes C3 A9 become the single character E9.
  const char* text = nullptr;  // text the key types, when not Qt's default
};

// The keys a queued command puts into the input: kextendmenu, name, blank.
std::vector<int> queued_command(const std::string& name) {
  // "hard-tab" gives 10 entries: the leading key, 8 characters and the blank that ends the name.
  // The cast keeps a byte above 127 from turning negative where char is signed.
  std::vector<int> out{KEXTENDMENU};
  for (char c : name) out.push_back(static_cast<unsigned char>(c));
  out.push_back(' ');
  return out;
}

// Which modifier wins depends on the key, so one rule cannot serve them all. Shift beats Control
// on Backspace, Delete and Left, while Control beats Shift on Up and Insert. Function keys have a
// range of their own for Control with Shift, and there Alt counts only when it is alone. F11 and
// F12 break the pattern of F1 to F10: their plain, Shift and Control codes are consecutive
// (KEY_F11, +1, +2), but Alt and Control-Shift go on in the common ranges, at KEY_FM1 + 10 and
// KEY_FCS1 + 10 for F11.
const KeyCase kCases[] = {
    {"Backspace", Qt::Key_Backspace, NONE, {KEY_BACKSPACE}, nullptr},
    {"Shift-Backspace", Qt::Key_Backspace, S, {KEY_SBACKSPACE}, nullptr},
    {"Control-Backspace", Qt::Key_Backspace, C, {KEY_CBACKSPACE}, nullptr},
    {"Alt-Backspace", Qt::Key_Backspace, A, {KEY_MBACKSPACE}, nullptr},
    {"Shift wins on Backspace", Qt::Key_Backspace, S | C | A, {KEY_SBACKSPACE}, nullptr},
    {"Control before Alt on Backspace", Qt::Key_Backspace, C | A, {KEY_CBACKSPACE}, nullptr},
    {"Tab", Qt::Key_Tab, NONE, {'\t'}, nullptr},
    {"Control-Tab", Qt::Key_Tab, C, {}, "hard-tab"},
    {"Shift-Tab", Qt::Key_Backtab, S, {}, "hard-tab"},
    {"Page Up", Qt::Key_PageUp, NONE, {KEY_PGUP}, nullptr},
    {"Control-Page Up", Qt::Key_PageUp, C, {0x10C}, nullptr},
    {"Shift-Page Up is Page Up", Qt::Key_PageUp, S, {KEY_PGUP}, nullptr},
    {"Alt-Page Down is Page Down", Qt::Key_PageDown, A, {KEY_PGDN}, nullptr},
    {"Control-Page Down", Qt::Key_PageDown, C, {0x10D}, nullptr},
    {"Home", Qt::Key_Home, NONE, {KEY_HOME}, nullptr},
    {"Control-Home", Qt::Key_Home, C | S, {0x10E}, nullptr},
    {"End", Qt::Key_End, S, {KEY_END}, nullptr},
    {"Control-End", Qt::Key_End, C, {0x10F}, nullptr},
    {"Left", Qt::Key_Left, NONE, {KEY_LEFT}, nullptr},
    {"Shift-Left", Qt::Key_Left, S, {KEY_SHIFT_LEFT}, nullptr},
    {"Control-Left", Qt::Key_Left, C, {0x10A}, nullptr},
    {"Shift before Control on Left", Qt::Key_Left, S | C, {KEY_SHIFT_LEFT}, nullptr},
    {"Right", Qt::Key_Right, NONE, {KEY_RIGHT}, nullptr},
    {"Shift-Right", Qt::Key_Right, S, {KEY_SHIFT_RIGHT}, nullptr},
    {"Control-Right", Qt::Key_Right, C, {0x10B}, nullptr},
    {"Up", Qt::Key_Up, NONE, {KEY_UP}, nullptr},
    {"Shift-Up", Qt::Key_Up, S, {KEY_SHIFT_UP}, nullptr},
    {"Control-Up", Qt::Key_Up, C, {}, "scroll-one-line-down"},
    {"Control before Shift on Up", Qt::Key_Up, C | S, {}, "scroll-one-line-down"},
    {"Control-Alt-Up", Qt::Key_Up, C | A, {}, "previous-window"},
    {"Down", Qt::Key_Down, NONE, {KEY_DOWN}, nullptr},
    {"Shift-Down", Qt::Key_Down, S, {KEY_SHIFT_DOWN}, nullptr},
    {"Control-Down", Qt::Key_Down, C, {}, "scroll-one-line-up"},
    {"Control-Alt-Down", Qt::Key_Down, C | A, {}, "other-window"},
    {"Insert", Qt::Key_Insert, NONE, {KEY_INSERT}, nullptr},
    {"Shift-Insert", Qt::Key_Insert, S, {KEY_SINSERT}, nullptr},
    {"Control-Insert", Qt::Key_Insert, C, {KEY_CINSERT}, nullptr},
    {"Control before Shift on Insert", Qt::Key_Insert, C | S, {KEY_CINSERT}, nullptr},
    {"Delete", Qt::Key_Delete, NONE, {KEY_DELETE}, nullptr},
    {"Shift-Delete", Qt::Key_Delete, S, {KEY_SDELETE}, nullptr},
    {"Control-Delete", Qt::Key_Delete, C, {KEY_CDELETE}, nullptr},
    {"Alt-Delete", Qt::Key_Delete, A, {KEY_MDELETE}, nullptr},
    {"Shift before Control on Delete", Qt::Key_Delete, S | C, {KEY_SDELETE}, nullptr},
    {"Control before Alt on Delete", Qt::Key_Delete, C | A, {KEY_CDELETE}, nullptr},
    {"digit", Qt::Key_5, NONE, {'5'}, nullptr},
    {"Control-digit", Qt::Key_5, C, {KEY_C_0 + 5}, nullptr},
    {"Control-0", Qt::Key_0, C, {KEY_C_0}, nullptr},
    {"Control-9", Qt::Key_9, C, {KEY_C_0 + 9}, nullptr},
    {"Control-Shift-digit gives nothing", Qt::Key_5, C | S, {}, nullptr},
    {"Control-P once is one C-p", Qt::Key_P, C, {0x10}, nullptr},
    {"Control-Q", Qt::Key_Q, C, {0x11}, nullptr},
    {"Control-R", Qt::Key_R, C, {0x12}, nullptr},
    {"Control-T", Qt::Key_T, C, {0x14}, nullptr},
    {"Control-X", Qt::Key_X, C, {0x18}, nullptr},
    {"Control-slash", Qt::Key_Slash, C, {KEY_C_SLASH}, nullptr},
    {"Control-backslash", Qt::Key_Backslash, C, {KEY_C_BAR}, nullptr},
    {"slash", Qt::Key_Slash, NONE, {'/'}, nullptr},
    {"Control-Space", Qt::Key_Space, C, {0}, nullptr},
    {"Control-underscore", Qt::Key_Underscore, C | S, {0x1F}, nullptr},
    {"F1", Qt::Key_F1, NONE, {KEY_F1}, nullptr},
    {"Shift-F1", Qt::Key_F1, S, {KEY_FS1}, nullptr},
    {"Control-F1", Qt::Key_F1, C, {KEY_FC1}, nullptr},
    {"Alt-F1", Qt::Key_F1, A, {KEY_FM1}, nullptr},
    {"Control-Shift-F1", Qt::Key_F1, C | S, {KEY_FCS1}, nullptr},
    {"Control-Shift-Alt-F1", Qt::Key_F1, C | S | A, {KEY_FCS1}, nullptr},
    {"Control-Alt-F1", Qt::Key_F1, C | A, {KEY_FC1}, nullptr},
    {"Shift-Alt-F1", Qt::Key_F1, S | A, {KEY_FS1}, nullptr},
    {"F10", Qt::Key_F10, NONE, {KEY_F1 + 9}, nullptr},
    {"Shift-F10", Qt::Key_F10, S, {KEY_FS1 + 9}, nullptr},
    {"F11", Qt::Key_F11, NONE, {KEY_F11}, nullptr},
    {"Shift-F11", Qt::Key_F11, S, {KEY_F11 + 1}, nullptr},
    {"Control-F11", Qt::Key_F11, C, {KEY_F11 + 2}, nullptr},
    {"Alt-F11", Qt::Key_F11, A, {KEY_FM1 + 10}, nullptr},
    {"Control-Shift-F11", Qt::Key_F11, C | S, {KEY_FCS1 + 10}, nullptr},
    {"F12", Qt::Key_F12, NONE, {KEY_F12}, nullptr},
    {"Shift-F12", Qt::Key_F12, S, {KEY_F12 + 1}, nullptr},
    {"Control-F12", Qt::Key_F12, C, {KEY_F12 + 2}, nullptr},
    {"Alt-F12", Qt::Key_F12, A, {KEY_FM1 + 11}, nullptr},
    {"Control-Shift-F12", Qt::Key_F12, C | S, {KEY_FCS1 + 11}, nullptr},
    {"Num Lock", Qt::Key_NumLock, NONE, {0x134}, nullptr},
    {"keypad 7 unmapped", Qt::Key_7, K, {'7'}, nullptr},
    {"keypad 7 mapped", Qt::Key_7, K, {0x138}, nullptr, true},
    {"keypad 0 mapped", Qt::Key_0, K, {0x143}, nullptr, true},
    {"keypad point mapped", Qt::Key_Period, K, {0x144}, nullptr, true},
    {"keypad slash mapped", Qt::Key_Slash, K, {0x135}, nullptr, true},
    {"keypad star mapped", Qt::Key_Asterisk, K, {0x136}, nullptr, true},
    {"keypad minus mapped", Qt::Key_Minus, K, {0x137}, nullptr, true},
    {"keypad plus mapped", Qt::Key_Plus, K, {0x13B}, nullptr, true},
    {"keypad plus unmapped", Qt::Key_Plus, K, {'+'}, nullptr},
    {"keypad Enter mapped", Qt::Key_Enter, K, {0x142}, nullptr, true},
    {"keypad Enter unmapped is a line feed", Qt::Key_Enter, K, {'\n'}, nullptr},
    {"Return", Qt::Key_Return, NONE, {'\r'}, nullptr},
    {"Escape", Qt::Key_Escape, NONE, {KEY_ESC}, nullptr},
    {"letter", Qt::Key_A, NONE, {'a'}, nullptr},
    {"Shift-letter", Qt::Key_A, S, {'A'}, nullptr, false, "A"},
    {"Alt-letter is Meta", Qt::Key_X, A, {'x' | KEY_META}, nullptr},
    {"Alt-Shift-letter", Qt::Key_X, A | S, {'X' | KEY_META}, nullptr, false, "X"},
    {"Control-Alt-letter", Qt::Key_X, C | A, {0x18 | KEY_META}, nullptr},
    {"a character past ASCII goes in as one key", Qt::Key_Eacute, NONE, {char_key(0xE9)}, nullptr, false, "\xC3\xA9"},
    {"Shift alone", Qt::Key_Shift, S, {}, nullptr},
    {"Control alone", Qt::Key_Control, C, {}, nullptr},
    {"Caps Lock", Qt::Key_CapsLock, NONE, {}, nullptr},
};

// The fixture holds no state. Each case builds its own editor in the test body, so no queue or
// keypad setting passes from one case to the next.
class WinKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(WinKeys, TranslatesThroughTheWindow) {
  const KeyCase& k = GetParam();
  test::WinEditor w;
  // Set before the press, because the same key gives different codes: keypad 7 is '7' unmapped and
  // 0x138 mapped.
  w.grid().keyOptions.keypadMapped = k.keypadMapped;
  // Whatever is already waiting is dropped, since the whole queue is compared below.
  w.clear_queue();
  // QTest makes up the text of a plain key press from the key code, which gives a small letter for
  // Key_A. Shifted letters and characters past ASCII therefore bring their own text.
  if (k.text)
    QTest::sendKeyEvent(QTest::Press, &w.grid(), static_cast<Qt::Key>(k.qtKey), QString::fromUtf8(k.text), k.mods);
  else
    QTest::keyPress(&w.grid(), static_cast<Qt::Key>(k.qtKey), k.mods);
  std::vector<int> expected = k.command ? queued_command(k.command) : k.keys;
  // Comparing the whole queue also catches extra keys: Control-P must leave a single 0x10, and
  // Shift alone must leave nothing.
  EXPECT_EQ(w.queued(), expected) << k.what;
}

// Test names may hold only letters, digits and underscores and must be unique, so other characters
// become underscores and the row's index is added: "Shift-Backspace" in row 1 becomes
// Shift_Backspace_1. A row put in the middle of the table renames all the rows after it.
INSTANTIATE_TEST_SUITE_P(Table, WinKeys, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name + "_" + std::to_string(info.index);
});

// Shift-Tab runs hard-tab through the command loop and leaves no key behind.
TEST(WinKeysLoop, ShiftTabRunsHardTabAndQueuesNoKey) {
  test::WinEditor w;
  w.clear_queue();
  // Qt reports Shift-Tab as a key of its own, Key_Backtab, not as Key_Tab with Shift.
  QTest::keyPress(&w.grid(), Qt::Key_Backtab, S);
  // Looking at the queue does not empty it, so run() still finds the command there.
  ASSERT_EQ(w.queued(), queued_command("hard-tab"));
  w.run();
  // The blank that ends the name must be used up with it, or it would be left over as the next
  // key.
  EXPECT_TRUE(w.queued().empty());
}

// Control-Alt-Up makes the previous window current.
TEST(WinKeysLoop, ControlAltUpSelectsThePreviousWindow) {
  test::WinEditor w;
  w.type("\x18" "2");  // C-x 2
  EditorWindow* top = w.editor().text.wheadp;
  // Without a second window the comparisons with top->next below would mean nothing, so the test
  // stops here if the split failed.
  ASSERT_NE(top->next, nullptr);
  ASSERT_EQ(w.editor().text.curwp, top);
  // The split leaves the upper window current. Control-Alt-Down goes to the lower one first, so
  // that Control-Alt-Up has a window to come back from.
  QTest::keyPress(&w.grid(), Qt::Key_Down, C | A);
  // A press only queues the command. It has to run before the current window is checked and before
  // the next key is pressed.
  w.run();
  EXPECT_EQ(w.editor().text.curwp, top->next);
  QTest::keyPress(&w.grid(), Qt::Key_Up, C | A);
  w.run();
  EXPECT_EQ(w.editor().text.curwp, top);
}

}  // namespace
}  // namespace quern
