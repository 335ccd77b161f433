// The toolbar definition: its commands and their refusals, the button
// places, what a saved definition does at start, what a press runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/buffer.h"
#include "files/file_support.h"
#include "frontend/menu_bar.h"
#include "frontend/toolbar.h"
#include "startup/eval.h"
#include "startup/profile.h"
#include "support/harness.h"

namespace quern {
namespace {

// The shown buttons as "command@left", or "hidden".
std::vector<std::string> shown(test::TestEditor& t) {
  // A hidden toolbar comes back as the single entry "hidden", so an expectation of it can't be met
  // by a toolbar that is shown but holds no buttons.
  if (!t.fe().toolbarShown) return {"hidden"};
  std::vector<std::string> out;
  for (const ToolbarButtonView& b : t.fe().toolbarButtons) out.push_back(b.command + "@" + std::to_string(b.left));
  return out;
}

// Looks through the whole list, not just the last message, so a refusal is still found when
// something was reported after it. The text must match whole; a part of a message does not count.
bool saw(test::TestEditor& t, const std::string& message) {
  return std::find(t.messages().begin(), t.messages().end(), message) != t.messages().end();
}

TEST(ToolbarDefault, HasTheWholeCatalogueWithGapsBetweenGroups) {
  test::TestEditor t;
  // The test front end has no strip unless a test asks for one, and without it show-toolbar only
  // reports that the toolbar needs the window. This has to be set before the toolbar commands run.
  t.fe().toolbarStrip = true;
  ASSERT_EQ(eval_line("(default-toolbar)"), TRUE);
  const std::vector<ToolbarButtonView>& b = t.fe().toolbarButtons;
  ASSERT_EQ(b.size(), 42u);
  EXPECT_EQ(b[0].command, "find-file");
  EXPECT_EQ(b[0].left, 2);
  EXPECT_EQ(b[41].command, "windows-help");
  int gaps = 0;
  for (size_t i = 1; i < b.size(); ++i) {
    // Lefts lie 24 apart within a group; a gap adds ten, giving 34. From the first button at 2,
    // the next in its group is at 26, or at 36 if a space comes between them.
    const int step = b[i].left - b[i - 1].left;
    EXPECT_TRUE(step == 24 || step == 34) << b[i].command;
    gaps += step == 34;
  }
  // Forty-two buttons make 41 steps, so 29 of them are 24 wide and 12 are 34 wide.
  EXPECT_EQ(gaps, 12) << "thirteen groups";
  EXPECT_EQ(b[5].command, "mark-whole-buffer");
  // Pins one gap to its place, between the fifth and sixth buttons; the count above would also
  // pass with the gaps elsewhere.
  EXPECT_EQ(b[5].left - b[4].left, 34);
  // The buttons that open a menu at the pointer act when pressed.
  std::vector<std::string> onPress;
  // The names are collected from left to right and compared as a whole list, so the test also
  // fails if a further button gets the flag or if these four change order.
  for (const ToolbarButtonView& v : b)
    if (v.actOnPress) onPress.push_back(v.command);
  EXPECT_EQ(onPress, (std::vector<std::string>{"win-dired", "switch-to-buffer", "goto-bookmark", "popup-menu"}));
}

// One run of typed commands in a fresh editor. Only the toolbar left at the end is compared, so a
// refused command is checked by what it failed to change.
struct Case {
  std::vector<const char*> typed;  // after M-x: a command's name and its answers, RET as \r
  std::vector<std::string> shown;  // {"default"}: the whole catalogue
  const char* message;             // seen among the messages, when given
};

// Typed, so that the messages meant for the user come.
TEST(ToolbarDefinition, CommandsAndTheirRefusals) {
  // Lefts follow from the steps: with a space after undo at 2, goto-line is at 2 + 24 + 10 = 36
  // and mail at 36 + 24 = 60. Where the only add is refused, the cleared toolbar has no button to
  // show and stays hidden.
  const Case cases[] = {
      {{"clear-toolbar", "add-to-toolbar\rundo", "add-to-toolbar\ryank-from-clipboard"},
       {"undo@2", "yank-from-clipboard@26"}, nullptr},
      // A space starts a new group, ten pixels further on.
      {{"clear-toolbar", "add-to-toolbar\rundo", "add-space-to-toolbar", "add-to-toolbar\rgoto-line",
        "add-to-toolbar\rmail"},
       {"undo@2", "goto-line@36", "mail@60"}, nullptr},
      {{"default-toolbar", "add-to-toolbar\rundo"}, {"default"}, "Can't modify default toobar."},
      {{"clear-toolbar", "add-to-toolbar\ryank"}, {"hidden"}, "Command [yank] not supported within toolbar."},
      {{"clear-toolbar", "add-to-toolbar\rundo", "add-to-toolbar\rundo"}, {"undo@2"}, "Button already in toolbar."},
      // Another name of a catalogue command is that command.
      {{"clear-toolbar", "add-to-toolbar\rmake"}, {"compile@2"}, nullptr},
      {{"default-toolbar", "remove-from-toolbar\rundo"}, {"default"}, "Can't remove buttons from default toolbar."},
      {{"clear-toolbar", "remove-from-toolbar\rundo"}, {"hidden"}, "Can't remove buttons from empty toolbar."},
      {{"clear-toolbar", "add-to-toolbar\rundo", "remove-from-toolbar\rmail"}, {"undo@2"}, "Button not in toolbar."},
      {{"clear-toolbar", "add-to-toolbar\rundo", "add-to-toolbar\rmail", "remove-from-toolbar\rundo"},
       {"mail@2"}, nullptr},
      // The last button gone, the toolbar goes too.
      {{"clear-toolbar", "add-to-toolbar\rundo", "remove-from-toolbar\rundo"}, {"hidden"}, nullptr},
      {{"clear-toolbar", "add-to-toolbar\rundo", "hide-toolbar"}, {"hidden"}, nullptr},
      {{"clear-toolbar", "add-to-toolbar\rundo", "hide-toolbar", "show-toolbar"}, {"undo@2"}, nullptr},
      // A hidden default toolbar is no toolbar: adding starts a definition.
      {{"default-toolbar", "hide-toolbar", "add-to-toolbar\rmail"}, {"mail@2"}, nullptr},
  };
  for (const Case& c : cases) {
    // A new editor for each case keeps one case's definition out of the next.
    test::TestEditor t;
    t.fe().toolbarStrip = true;
    std::string what;
    for (const char* typed : c.typed) {
      t.queue("M-x");
      // The added \r ends the last answer, or the command's name when there is no answer:
      // "add-to-toolbar\rundo" becomes name, RET, undo, RET.
      t.type(std::string(typed) + "\r");
      what += std::string(typed) + "; ";
    }
    std::vector<std::string> expected = c.shown;
    // The word stands for a list too long to write out, so it is replaced by the views the toolbar
    // module gives now. Those would agree with the front end even if a refused command had changed
    // both, which is why the count of 42 is checked as well: an undo wrongly added would make it
    // 43.
    if (expected == std::vector<std::string>{"default"}) {
      expected.clear();
      for (const ToolbarButtonView& v : toolbar_views()) expected.push_back(v.command + "@" + std::to_string(v.left));
      EXPECT_EQ(expected.size(), 42u);
    }
    EXPECT_EQ(shown(t), expected) << what;
    if (c.message) EXPECT_TRUE(saw(t, c.message)) << what << " " << t.last_message();
  }
}

TEST(ToolbarDefinition, ASpaceNeedsADefinitionAndTheDefaultIsLeftAloneByScripts) {
  test::TestEditor t;
  t.fe().toolbarStrip = true;
  EXPECT_EQ(eval_line("(clear-toolbar)"), TRUE);
  // The definition has just been cleared, so there is no button for the space to follow. The clear
  // itself still succeeds.
  EXPECT_EQ(eval_line("(add-space-to-toolbar)"), FALSE);
  EXPECT_EQ(eval_line("(default-toolbar)"), TRUE);
  // Counted just before the refused command. Typed, the same refusal gives a message; from a
  // script only the FALSE status tells of it.
  const size_t before = t.messages().size();
  EXPECT_EQ(eval_line("(add-to-toolbar 'undo)"), FALSE);
  EXPECT_EQ(t.messages().size(), before) << "a script is told nothing";
  EXPECT_TRUE(t.fe().boxes.empty());
}

TEST(ToolbarDefinition, WithoutAStripTheCommandsKeepTheDefinitionAndSaySo) {
  test::TestEditor t;
  t.keys("M-x s h o w - t o o l b a r RET");
  EXPECT_EQ(t.last_message(), "The toolbar shows only in the window.");
  // Showing without a strip is not a failure: the message comes, but no beep.
  EXPECT_EQ(t.beeps(), 0);
  // A script is not told.
  const size_t before = t.messages().size();
  EXPECT_EQ(eval_line("(clear-toolbar)"), TRUE);
  EXPECT_EQ(eval_line("(add-to-toolbar 'undo)"), TRUE);
  EXPECT_EQ(eval_line("(show-toolbar)"), TRUE);
  EXPECT_EQ(t.messages().size(), before);
  ASSERT_EQ(toolbar_buttons().size(), 1u);
  // A button holds an index into the catalogue, not a name, so the command is looked up through
  // its entry.
  EXPECT_EQ(toolbar_catalogue()[toolbar_buttons()[0].entry].command, "undo");
}

// The lines a saved definition consists of, as the startup file holds them.
const char* const kSavedDefinition[] = {
    "; Begin customized Quern toolbar ",
    "if !DOS (clear-toolbar)",
    "if !DOS (add-to-toolbar 'find-file)",
    "if !DOS (add-space-to-toolbar)",
    "if !DOS (add-to-toolbar 'undo)",
    "if !DOS (show-toolbar)",
    "; End customized Quern toolbar ",
};

TEST(ToolbarStartup, ASavedDefinitionShowsOnlyWhenTheSettingsSaySo) {
  for (int setting : {1, 0}) {
    test::TestEditor t;
    t.fe().toolbarStrip = true;
    // The setting must be in place before toolbar_start, and the saved lines are evaluated after
    // it. With 0 the closing show-toolbar line still returns TRUE, yet the toolbar stays hidden.
    t.editor().window.toolbar = setting;
    toolbar_start();
    EXPECT_EQ(t.fe().toolbarShown, setting == 1);
    // The two comment lines of the block go through eval_line too and must also count as done.
    for (const char* line : kSavedDefinition) EXPECT_EQ(eval_line(line), TRUE) << line;
    if (setting == 1)
      EXPECT_EQ(shown(t), (std::vector<std::string>{"find-file@2", "undo@36"}));
    else
      EXPECT_EQ(shown(t), std::vector<std::string>{"hidden"});
    // Typed, the command shows it whatever the settings say.
    t.keys("M-x s h o w - t o o l b a r RET");
    EXPECT_EQ(shown(t), (std::vector<std::string>{"find-file@2", "undo@36"}));
  }
}

TEST(ToolbarStartup, TheMenuIsRebuiltOnlyWhenTheToolbarComesOrGoes) {
  test::TestEditor t;
  t.fe().toolbarStrip = true;
  t.editor().window.toolbar = 1;
  build_menu(MENU_STYLE_WINDOW);
  eval_line("(clear-toolbar)");
  eval_line("(add-to-toolbar 'find-file)");
  // The count is taken once the first button has brought the toolbar up. The show-toolbar that
  // ends the next list therefore finds it shown already and must not cause a rebuild.
  const int builds = t.fe().menuBuilds;
  for (const char* line : {"(add-to-toolbar 'undo)", "(add-space-to-toolbar)", "(add-to-toolbar 'mail)", "(show-toolbar)"})
    EXPECT_EQ(eval_line(line), TRUE) << line;
  EXPECT_EQ(t.fe().menuBuilds, builds);
  eval_line("(hide-toolbar)");
  // Exactly one build for the hiding, and one more for the showing below.
  EXPECT_EQ(t.fe().menuBuilds, builds + 1);
  eval_line("(show-toolbar)");
  EXPECT_EQ(t.fe().menuBuilds, builds + 2);
}

TEST(ToolbarStartup, TheSettingsKeepWhetherItIsShown) {
  test::ScratchDir d;
  test::TestEditor t;
  // Sends the settings file into the scratch directory, where the test reads it back.
  t.editor().startup.homeDir = d.dir();
  t.fe().toolbarStrip = true;
  toolbar_start();
  eval_line("(hide-toolbar)");
  ASSERT_EQ(save_settings(), TRUE);
  // The newlines on both sides make the match a whole line, so a longer key ending in "toolbar" or
  // a longer value can't pass for it.
  EXPECT_NE(test::get_file(d / "Quern.ini").find("\ntoolbar=0\n"), std::string::npos);
  t.keys("M-x s h o w - t o o l b a r RET");
  ASSERT_EQ(save_settings(), TRUE);
  EXPECT_NE(test::get_file(d / "Quern.ini").find("\ntoolbar=1\n"), std::string::npos);
}

TEST(ToolbarPress, AButtonRunsItsCommandAsTheLoopsNext) {
  test::TestEditor t;
  t.load("one\ntwo\nthr|ee\n");
  t.fe().toolbarStrip = true;
  eval_line("(clear-toolbar)");
  eval_line("(add-to-toolbar 'beginning-of-buffer)");
  eval_line("(add-to-toolbar 'end-kbd-macro)");
  // The press only queues the command; the dot moves when the loop runs, hence the run_until_idle
  // before the state is checked.
  EXPECT_EQ(toolbar_press(0), TRUE);
  t.run_until_idle();
  EXPECT_EQ(t.state(), "|one\ntwo\nthree\n");
  // Out of range, or hidden: nothing.
  EXPECT_EQ(toolbar_press(2), FALSE);
  eval_line("(hide-toolbar)");
  EXPECT_EQ(toolbar_press(0), FALSE);
  eval_line("(show-toolbar)");
  // While a macro is recorded only the button that ends it works.
  t.keys("C-x ( C-n");
  EXPECT_EQ(toolbar_press(0), FALSE);
  EXPECT_EQ(t.last_message(), "Not inside macro definition.");
  // The macro is still being defined after this press; it ends when the loop runs the queued
  // command.
  EXPECT_EQ(toolbar_press(1), TRUE);
  t.run_until_idle();
  EXPECT_FALSE(t.editor().dispatch.macroDefining);
}

TEST(ToolbarPress, TheSearchButtonsSearchAgainAtOnceOnceThereIsAString) {
  test::TestEditor t;
  t.load("|ab ab ab\n");
  t.fe().toolbarStrip = true;
  eval_line("(clear-toolbar)");
  eval_line("(add-to-toolbar 'search-forward)");
  eval_line("(add-to-toolbar 'search-backward)");
  // The typed search leaves "ab" as the string the buttons search for again.
  t.keys("M-x s e a r c h - f o r w a r d RET a b RET");
  EXPECT_EQ(t.state(), "ab| ab ab\n");
  // Unlike other buttons, this one needs no run of the loop: the state is checked straight after
  // the press.
  EXPECT_EQ(toolbar_press(0), TRUE);
  EXPECT_EQ(t.state(), "ab ab| ab\n") << "no prompt: it searched at once";
  EXPECT_EQ(toolbar_press(1), TRUE);
  // The forward search stopped at column 5, the end of the second "ab"; searching backward finds
  // the same match and stops at its start, column 3.
  EXPECT_EQ(t.state(), "ab |ab ab\n");
}

TEST(ToolbarPress, TheBufferButtonOffersTheBuffers) {
  test::TestEditor t;
  t.fe().toolbarStrip = true;
  eval_line("(default-toolbar)");
  buffer_find("notes", true);
  // The choice must be waiting before the press, because the popup is answered within it. Index 1
  // is the second name offered, "notes".
  t.fe().popupChoices = {1};
  const std::vector<ToolbarButton> buttons = toolbar_buttons();
  int index = -1;
  for (size_t i = 0; i < buttons.size(); ++i)
    if (toolbar_catalogue()[buttons[i].entry].command == "switch-to-buffer") index = static_cast<int>(i);
  // Stops the test if the button was not found, so that -1 is never pressed.
  ASSERT_GE(index, 0);
  EXPECT_EQ(toolbar_press(index), TRUE);
  ASSERT_EQ(t.fe().popups.size(), 1u);
  EXPECT_EQ(t.fe().popups[0], (std::vector<std::string>{"*scratch*", "notes"}));
  EXPECT_EQ(t.buffer()->name, "notes");
}

TEST(ToolbarPress, TheSetBookmarkButtonAsksForANameAndSetsIt) {
  test::TestEditor t;
  t.load("one\ntw|o\nthree\n");
  t.fe().toolbarStrip = true;
  eval_line("(clear-toolbar)");
  eval_line("(add-to-toolbar 'set-bookmark)");
  eval_line("(add-to-toolbar 'goto-bookmark)");
  // The press itself prompts for the name, so the answer is queued ahead of it.
  t.queue("h e r e RET");
  EXPECT_EQ(toolbar_press(0), TRUE);
  EXPECT_EQ(t.last_message(), "Register 0 set.");
  t.keys("M-<");
  // The same name again takes its own slot; a new one the next free slot.
  t.keys("C-n C-n");
  t.queue("h e r e RET");
  EXPECT_EQ(toolbar_press(0), TRUE);
  EXPECT_EQ(t.last_message(), "Register 0 set.");
  t.keys("M-<");
  t.queue("t o p RET");
  EXPECT_EQ(toolbar_press(0), TRUE);
  EXPECT_EQ(t.last_message(), "Register 1 set.");
  // The bookmark popup offers them by name and goes there.
  t.fe().popupChoices = {0};
  EXPECT_EQ(toolbar_press(1), TRUE);
  EXPECT_EQ(t.fe().popups.back(), (std::vector<std::string>{"here", "top"}));
  // The dot lands on the third line, not in the second: the second setting of "here" replaced the
  // first.
  EXPECT_EQ(t.state(), "one\ntwo\n|three\n");
  // An empty name sets nothing.
  t.queue("RET");
  EXPECT_EQ(toolbar_press(0), FALSE);
  EXPECT_EQ(t.beeps(), 1);
}

}  // namespace
}  // namespace quern
