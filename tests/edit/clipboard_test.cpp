// The clipboard commands through the headless front end's fake clipboard.
#include <gtest/gtest.h>

#include <string>

#include "core/kill.h"
#include "display/charset.h"
#include "dispatch/keys.h"
#include "edit/cases.h"
#include "edit/clipboard.h"
#include "frontend/input_queue.h"

namespace quern {
namespace {

using test::TestEditor;

constexpr const char* COPY = "M-x copy-region-to-clipboard RET";
constexpr const char* CUT = "M-x kill-region-to-clipboard RET";
constexpr const char* PASTE = "M-x yank-from-clipboard RET";

void put_on_clipboard(TestEditor& t, std::string_view text) {
  t.fe().clipboard = std::string(text);
  t.fe().clipboardHasText = true;
}

TEST(Clipboard, CopyAndCutPutTheRegionOnTheClipboard) {
  struct Case {
    const char* before;
    const char* keys;
    const char* after;
    const char* clipboard;
    const char* message;
  };
  const Case cases[] = {
      // Within one line: its length and the terminating NUL, in bytes.
      {"a^bc|d\n", COPY, "a^bc|d\n", "bc", "3 bytes copied to Window's Clipboard."},
      // One line end counts as the two bytes of CR LF.
      {"a^bc\nde|f\n", COPY, "a^bc\nde|f\n", "bc\nde", "8 bytes copied to Window's Clipboard."},
      {"^one\ntwo\nthree\n|four\n", COPY, "^one\ntwo\nthree\n|four\n", "one\ntwo\nthree\n", "3 lines copied to Window's Clipboard."},
      {"|one\ntwo\nthree\n^four\n", CUT, "|^four\n", "one\ntwo\nthree\n", "3 lines copied to Window's Clipboard."},
      {"x^yz|w\n", CUT, "x|^w\n", "yz", "3 bytes copied to Window's Clipboard."},
      // A file read with CR LF in some lines keeps its CRs in the text; the
      // clipboard gets plain line ends.
      {"^ab\r\ncd\r\n|ef\n", COPY, "^ab\r\ncd\r\n|ef\n", "ab\ncd\n", "2 lines copied to Window's Clipboard."},
      {"^a\rb|\n", COPY, "^a\rb|\n", "a\rb", "4 bytes copied to Window's Clipboard."},
  };
  for (const Case& c : cases) {
    TestEditor t;
    t.load(c.before, '|', '^');
    t.keys(test::spell_commands(c.keys));
    EXPECT_EQ(t.state('|', '^'), c.after) << c.before << " " << c.keys;
    EXPECT_EQ(t.fe().clipboard, c.clipboard) << c.before << " " << c.keys;
    EXPECT_EQ(t.last_message(), c.message) << c.before << " " << c.keys;
    EXPECT_EQ(t.beeps(), 0) << c.before << " " << c.keys;
  }
}

TEST(Clipboard, TheKillRingIsNotDisturbed) {
  TestEditor t;
  t.load("|keep\none\ntwo^\n", '|', '^');
  t.keys("C-k C-n");
  ASSERT_EQ(kill_text(), "keep");
  t.keys(test::spell_commands(CUT));
  EXPECT_EQ(kill_text(), "keep");
  put_on_clipboard(t, "pasted");
  t.keys(test::spell_commands(PASTE));
  EXPECT_EQ(kill_text(), "keep");
  // The next kill is a kill of its own, not joined to the one before the
  // clipboard commands.
  t.load("|ab\ncd^\n", '|', '^');
  t.keys("C-k " + test::spell_commands(COPY) + " C-k");
  EXPECT_EQ(kill_text(), "\n");
}

TEST(Clipboard, RegionsThatCannotGoShowABox) {
  struct Case {
    const char* before;
    const char* keys;
    const char* box;
  };
  const Case cases[] = {
      {"ab|c\n", COPY, "Can't copy region; clipboard not updated: -1."},
      {"ab|c\n", CUT, "Can't delete region; clipboard not updated: -1."},
      {"ab^|c\n", COPY, "Region is empty; nothing to copy to clipboard: -1."},
      {"ab^|c\n", CUT, "Region is empty; nothing to delete to clipboard: -1."},
  };
  for (const Case& c : cases) {
    TestEditor t;
    t.load(c.before, '|', '^');
    put_on_clipboard(t, "before");
    kill_start();  // a kill of the user's that must stay
    kill_append("c");
    t.keys(test::spell_commands(c.keys));
    ASSERT_FALSE(t.fe().boxes.empty()) << c.before << " " << c.keys;
    EXPECT_EQ(t.fe().boxes.back(), c.box) << c.before << " " << c.keys;
    EXPECT_EQ(t.fe().clipboard, "before");
    EXPECT_EQ(kill_text(), "c");
  }
}

TEST(Clipboard, ACutNeverLosesTextTheClipboardDidNotTake) {
  // The clipboard refuses: the text stays in the buffer.
  TestEditor t;
  t.load("a^bc|d\n", '|', '^');
  t.fe().clipboardBroken = true;
  t.keys(test::spell_commands(CUT));
  EXPECT_EQ(t.state('|', '^'), "a^bc|d\n");
  EXPECT_EQ(t.last_message(), "Error setting CF_TEXT text to clipboard: -1");
  ASSERT_FALSE(t.fe().boxes.empty());
  EXPECT_EQ(t.fe().boxes.back(), "Error setting CF_TEXT text to clipboard: -1");

  // A read-only buffer: nothing is cut, and the clipboard keeps what it had.
  TestEditor r;
  r.load("a^bc|d\n", '|', '^');
  put_on_clipboard(r, "kept");
  r.keys("C-x C-q");
  r.keys(test::spell_commands(CUT));
  EXPECT_EQ(r.state('|', '^'), "a^bc|d\n");
  EXPECT_EQ(r.fe().clipboard, "kept");
}

TEST(Clipboard, ACutIsUndoneLikeAKill) {
  TestEditor t;
  t.load("one\n^two\nthree|\n", '|', '^');
  t.keys(test::spell_commands(CUT));
  EXPECT_EQ(t.text(), "one\n\n");
  t.keys("C-x u");
  EXPECT_EQ(t.text(), "one\ntwo\nthree\n");
}

TEST(Clipboard, PastingYanksTheClipboardText) {
  struct Case {
    const char* clipboard;
    const char* before;
    const char* keys;
    const char* after;
    const char* message;
  };
  const Case cases[] = {
      {"xy", "a|b\n", PASTE, "a^xy|b\n", "Yanked chars.."},
      // CR bytes are dropped: CR LF line ends become plain line breaks.
      {"one\r\ntwo\r\n", "a|b\n", PASTE, "a^one\ntwo\n|b\n", "Yanked 2 lines"},
      // With an argument the point stays before the text.
      {"one\ntwo", "a|b\n", "C-u M-x yank-from-clipboard RET", "a|one\ntwo^b\n", "Yanked 1 lines"},
      {"", "a|b\n", PASTE, "a|b\n", "No text on clipboard: -1."},
  };
  for (const Case& c : cases) {
    TestEditor t;
    t.load(c.before, '|', '^');
    if (*c.clipboard) put_on_clipboard(t, c.clipboard);
    t.keys(test::spell_commands(c.keys));
    EXPECT_EQ(t.state('|', '^'), c.after) << c.clipboard;
    EXPECT_EQ(t.last_message(), c.message) << c.clipboard;
  }
}

TEST(Clipboard, APasteIsNoYankForYankPop) {
  TestEditor t;
  t.load("|mine\nx\n");
  t.keys("C-k C-n");
  put_on_clipboard(t, "clip");
  t.editor().dispatch.yarrow = true;
  t.keys(test::spell_commands(PASTE) + " M-y");
  EXPECT_EQ(t.last_message(), "Previous command was not a yank");
  EXPECT_EQ(t.text(), "\nclipx\n");
  // Undo takes the pasted text out again.
  t.keys("C-x u");
  EXPECT_EQ(t.text(), "\nx\n");
}

TEST(Clipboard, TextIsUtf8OnTheClipboard) {
  // Latin-1 text goes out as UTF-8 and comes back as its bytes.
  TestEditor t;
  t.load("^caf\xE9|\n", '|', '^');
  t.keys(test::spell_commands(COPY));
  EXPECT_EQ(t.fe().clipboard, "caf\xC3\xA9");
  t.keys("C-e RET");
  t.keys(test::spell_commands(PASTE));
  EXPECT_EQ(t.text(), "caf\xE9\ncaf\xE9\n");
  // A character Latin-1 has no byte for is refused, not stored wrongly.
  put_on_clipboard(t, "\xE2\x82\xAC");
  t.keys(test::spell_commands(PASTE));
  EXPECT_EQ(t.last_message(), "U+20AC is not a Latin-1 character.");
  EXPECT_EQ(t.text(), "caf\xE9\ncaf\xE9\n");

  // In UTF-8 the bytes go as they are.
  TestEditor u;
  charset_use(Charset::Utf8);
  u.load("|\n");
  put_on_clipboard(u, "\xE2\x82\xAC x");
  u.keys(test::spell_commands(PASTE));
  EXPECT_EQ(u.text(), "\xE2\x82\xAC x\n");
}

TEST(Clipboard, ABigRegionGoesInOneCopy) {
  TestEditor t;
  std::string line(99, 'x');
  std::string text;
  for (int i = 0; i < 200000; ++i) text += line + "\n";  // 20 MB
  t.load("|" + text);
  t.keys("C-SPC M->");
  t.keys(test::spell_commands(COPY));
  // To the end of the last line: all but the last line end.
  const std::string region = text.substr(0, text.size() - 1);
  EXPECT_TRUE(t.fe().clipboard == region);
  EXPECT_EQ(t.last_message(), "199999 lines copied to Window's Clipboard.");
  t.keys(test::spell_commands(PASTE));
  EXPECT_TRUE(t.text() == region + region + "\n");
}

TEST(Clipboard, TheAutoCopySwitch) {
  TestEditor t;
  t.keys(test::spell_commands("M-x set-windows-clipboard-active RET") + " 1 RET");
  EXPECT_TRUE(t.editor().edit.clipboardActive);
  EXPECT_EQ(t.last_message(), "Auto copy/cut to clipboard is enabled.");
  t.keys(test::spell_commands("M-x set-windows-clipboard-active RET") + " 0 RET");
  EXPECT_FALSE(t.editor().edit.clipboardActive);
  EXPECT_EQ(t.last_message(), "Auto copy/cut to clipboard is disabled.");
}

TEST(Clipboard, AMouseDragCopiesToTheClipboardWhenSwitchedOn) {
  for (bool active : {false, true}) {
    TestEditor t;
    t.load("|zero\nfirst line\nsecond line\n");
    t.editor().edit.clipboardActive = active;
    put_on_clipboard(t, "old");
    queue_command(KEXTEND, "%-mouse l 1,0");
    queue_command(KEXTEND, "%-mouse mv 1,5");
    queue_command(KEXTEND, "%-mouse lu 1,5");
    t.run_until_idle();
    EXPECT_EQ(t.fe().clipboard, active ? "first" : "old");
    EXPECT_EQ(kill_text(), active ? "" : "first");
    // A shift-drag cuts.
    queue_command(KEXTEND, "%-mouse sl 2,0");
    queue_command(KEXTEND, "%-mouse mv 2,7");
    queue_command(KEXTEND, "%-mouse lu 2,7");
    t.run_until_idle();
    EXPECT_EQ(t.text(), "zero\nfirst line\nline\n");
    EXPECT_EQ(t.fe().clipboard, active ? "second " : "old");
    // A drag that comes back to where it started copies nothing and asks
    // nothing.
    const size_t boxes = t.fe().boxes.size();
    queue_command(KEXTEND, "%-mouse l 0,1");
    queue_command(KEXTEND, "%-mouse mv 0,3");
    queue_command(KEXTEND, "%-mouse mv 0,1");
    queue_command(KEXTEND, "%-mouse lu 0,1");
    t.run_until_idle();
    EXPECT_EQ(t.fe().boxes.size(), boxes) << active;
    EXPECT_EQ(t.fe().clipboard, active ? "second " : "old");
  }
}

TEST(Clipboard, APromptTakesTheFirstLineOfTheClipboard) {
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"plain", "plain"},
      {"  \t two words \t\nnext line", "two words"},
      {"first\r\nsecond", "first"},
      {"\n", ""},
      {"   ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(clipboard_prompt_line(c.text), c.line) << c.text;
  // At most 128 bytes from the start, blanks included.
  EXPECT_EQ(clipboard_prompt_line(std::string(10, ' ') + std::string(200, 'a')), std::string(118, 'a'));

  // A paste chosen while a prompt reads an answer goes into the answer.
  TestEditor t;
  t.load("|x\nneedle here\n");
  put_on_clipboard(t, "   needle  \nsecond line");
  t.queue(test::spell_commands("M-x search-forward RET"));
  queue_command(KEXTENDMENU, "yank-from-clipboard");
  t.queue("RET");
  t.run_until_idle();
  EXPECT_EQ(t.state(), "x\nneedle| here\n");
}

}  // namespace
}  // namespace quern
