// The dialogs of the toolbar and the menus as the core runs them: the
// argument dialog's buttons, the function list, the toolbar customisation.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/buffer.h"
#include "core/buffer_text.h"
#include "dispatch/command_table.h"
#include "files/file_support.h"
#include "files/filename.h"
#include "frontend/command_dialogs.h"
#include "frontend/input_queue.h"
#include "frontend/menu_bar.h"
#include "frontend/toolbar.h"
#include "startup/environment.h"
#include "startup/eval.h"
#include "support/harness.h"

namespace quern {
namespace {

using Kind = ArgumentDialogAnswer::Kind;

// Follows the circular line list from the line after the header until it comes back to the header,
// which is a sentinel and adds no text. A newline goes after every line, the last one included.
std::string list_text(Buffer* bp) {
  std::string out;
  for (Line* lp = bp->headerLine->next; lp != bp->headerLine; lp = lp->next) out += line_string(lp) + "\n";
  return out;
}

// Finds the button by its command: a toolbar button holds a row of the catalogue, and that row
// names the command. What goes to toolbar_press() is the position on the toolbar, not the
// catalogue row. A command without a button records a failure and gives FALSE, so the calling test
// carries on to its own checks.
int press(test::TestEditor& t, std::string_view command) {
  const std::vector<ToolbarButton> buttons = toolbar_buttons();
  for (size_t i = 0; i < buttons.size(); ++i)
    if (toolbar_catalogue()[buttons[i].entry].command == command) return toolbar_press(static_cast<int>(i));
  ADD_FAILURE() << command << " has no button";
  return FALSE;
}

// Gives the fake front end a toolbar strip and dialogs, then fills the strip with the default
// buttons. press() needs those buttons, so tests call this before it.
void with_window(test::TestEditor& t) {
  t.fe().toolbarStrip = true;
  t.fe().dialogs = true;
  eval_line("(default-toolbar)");
}

// Opens each dialog the way a user would, by a button or a menu item. The fake front end shows
// nothing; it keeps the request, and the request is what gets compared.
TEST(ArgumentDialog, TheButtonsAndMenuItemsAskInADialogOfTheirCommand) {
  test::ScratchDir d;
  test::TestEditor t;
  with_window(t);
  // The scratch directory becomes the current one, so the directory offered in the dialog has a
  // value the test knows.
  set_current_directory(d.dir());
  // These two come back as the starting text of their dialogs, whether opened by button or by
  // menu. The "make " of compile is not set here: it is what a fresh editor holds in its make
  // variable.
  t.editor().jobs.lastShellCommand = "ls -l";
  t.editor().jobs.lastExec = "xclock";
  struct Opening {
    const char* button;  // or nullptr: the menu item `id`
    int id;
    const char* command;
    // True for the commands that run a program. Their request carries the current directory; for
    // the others the directory must be empty.
    bool withDirectory;
    const char* text;
  };
  const Opening cases[] = {
      {"shell-command", 0, "shell-command", true, "ls -l"},
      {"win-exec", 0, "win-exec", true, "xclock"},
      {"compile", 0, "compile", true, "make "},
      {"goto-line", 0, "goto-line", false, ""},
      {"set-bookmark", 0, "set-bookmark", false, ""},
      {nullptr, MID_WIN_EXEC, "win-exec", true, "xclock"},
      {nullptr, MID_SHELL_COMMAND, "shell-command", true, "ls -l"},
      {nullptr, MID_COMPILE, "compile", true, "make "},
      {nullptr, MID_APROPOS, "apropos", false, ""},
  };
  for (const Opening& c : cases) {
    // Requests pile up over the rows, so the list is emptied to let the count of one below speak
    // for this row alone.
    t.fe().argumentRequests.clear();
    EXPECT_EQ(c.button ? press(t, c.button) : menu_command(c.id), TRUE) << c.command;
    ASSERT_EQ(t.fe().argumentRequests.size(), 1u) << c.command;
    const ArgumentDialogRequest& r = t.fe().argumentRequests[0];
    EXPECT_EQ(r.command, c.command);
    EXPECT_EQ(r.withDirectory, c.withDirectory) << c.command;
    EXPECT_EQ(r.text, c.text) << c.command;
    EXPECT_EQ(r.directory, c.withDirectory ? d.dir() : "") << c.command;
    EXPECT_TRUE(!input_pending()) << c.command << ": nothing asks in the echo line";
  }
}

// The variable is set before the editor is made and removed only after the button is pressed, so
// it is there whichever of the two steps reads it. Removing it ahead of the ASSERT keeps a failure
// here from leaking it into later tests.
TEST(ArgumentDialog, EgrepStartsWithTheWordsOfItsVariable) {
  setenv("QNGREPCMD", "-i needle", 1);
  test::TestEditor t;
  with_window(t);
  EXPECT_EQ(press(t, "egrep"), TRUE);
  unsetenv("QNGREPCMD");
  ASSERT_EQ(t.fe().argumentRequests.size(), 1u);
  // A space is added after the variable's words, so what the user types next starts a word of its
  // own: "-i needle" becomes "-i needle ".
  EXPECT_EQ(t.fe().argumentRequests[0].text, "-i needle ");
}

// The toolbar strip is on but dialogs are off, which shows that the choice between dialog and echo
// line hangs on the dialogs flag and not on how the command was started.
TEST(ArgumentDialog, WithoutDialogsTheCommandsAskInTheEchoLine) {
  test::TestEditor t;
  t.load("one\ntwo\nth|ree\n");
  t.fe().toolbarStrip = true;
  eval_line("(default-toolbar)");
  EXPECT_EQ(press(t, "goto-line"), TRUE);
  t.type("2\r");
  EXPECT_EQ(t.state(), "one\n|two\nthree\n");
  EXPECT_EQ(menu_command(MID_APROPOS), TRUE);
  t.type("goto-li\r");
  EXPECT_TRUE(t.fe().argumentRequests.empty());
  EXPECT_NE(buffer_find("*apropos*", false), nullptr);
}

// One answer given to a freshly opened dialog and what must follow from it. A null state or
// message leaves that check out for the row.
struct Answer {
  const char* command;
  Kind kind;
  const char* text;
  int status;
  bool openAfter;
  const char* state;    // the buffer afterwards, when given
  const char* message;  // the last message, when given
};

TEST(ArgumentDialog, OkCancelAndHelp) {
  const Answer cases[] = {
      {"goto-line", Kind::Ok, "3", TRUE, false, "one\ntwo\n|three\n", nullptr},
      {"goto-line", Kind::Cancel, "3", TRUE, false, "o|ne\ntwo\nthree\n", nullptr},
      // Help keeps the dialog and describes its command next.
      {"goto-line", Kind::Help, "3", TRUE, true, nullptr, nullptr},
      {"set-bookmark", Kind::Ok, "here", TRUE, false, "o|ne\ntwo\nthree\n", "Register 0 set."},
      {"set-bookmark", Kind::Ok, "", FALSE, false, nullptr, nullptr},
  };
  // A new editor for every row, because an OK moves the dot or sets a register and would spoil the
  // starting state of the next row.
  for (const Answer& c : cases) {
    test::TestEditor t;
    t.load("o|ne\ntwo\nthree\n");
    with_window(t);
    ASSERT_EQ(argument_dialog(c.command), TRUE);
    // Counted after the dialog is open, so that the difference below belongs to the answer alone.
    const int beeps = t.beeps();
    // The answer carries the name of the command whose dialog gave it; the last field must match
    // the open dialog or the answer is refused.
    EXPECT_EQ(argument_dialog_answer({c.kind, c.text, "", c.command}), c.status) << c.command << " " << c.kind;
    EXPECT_EQ(t.fe().argumentOpen, c.openAfter) << c.command << " " << c.kind;
    if (c.state) EXPECT_EQ(t.state(), c.state) << c.command << " " << c.kind;
    if (c.message) EXPECT_EQ(t.last_message(), c.message);
    if (c.status != TRUE) EXPECT_EQ(t.beeps(), beeps + 1) << "an empty bookmark name beeps";
    if (c.kind == Kind::Help) {
      // Help does not run describe-function on the spot but puts its keys in the input queue,
      // where they still wait. The low byte of each key gives its character, and substr(1) leaves
      // out the first key, so the comparison begins at the command's name and ends with the return
      // that answers its prompt.
      std::string queued;
      for (int k : t.editor().queues.input) queued += static_cast<char>(k & 0xFF);
      EXPECT_EQ(queued.substr(1), "describe-function goto-line\r");
    }
  }
}

// Only one dialog is open at a time, and opening a second replaces the first. The command name
// inside an answer tells a late one from a current one.
TEST(ArgumentDialog, AnAnswerGoesOnlyToTheDialogThatGaveIt) {
  test::TestEditor t;
  t.load("o|ne\ntwo\nthree\n");
  with_window(t);
  ASSERT_EQ(argument_dialog("goto-line"), TRUE);
  // An OK still queued from the first dialog when a menu opened another.
  ASSERT_EQ(menu_command(MID_APROPOS), TRUE);
  // The answer names goto-line while apropos is open, so it is refused without side effects: the
  // dot stays, no list is made, and the apropos dialog remains open for its own answer.
  EXPECT_EQ(argument_dialog_answer({Kind::Ok, "3", "", "goto-line"}), FALSE);
  EXPECT_EQ(t.state(), "o|ne\ntwo\nthree\n");
  EXPECT_EQ(buffer_find("*apropos*", false), nullptr) << "the old text was not run as apropos";
  EXPECT_TRUE(t.fe().argumentOpen);
  EXPECT_EQ(argument_dialog_answer({Kind::Ok, "goto-li", "", "apropos"}), TRUE);
  EXPECT_NE(buffer_find("*apropos*", false), nullptr);
}

// An OK with an empty field must not overwrite the remembered command with an empty string, or the
// next dialog would have nothing to offer.
TEST(ArgumentDialog, AnEmptyOkKeepsWhatTheCommandRanLast) {
  struct Kept {
    const char* command;
    // Returns a reference, so the same function serves to plant the text before the dialog opens
    // and to read it back after the answer.
    std::string& (*kept)(Editor&);
  };
  const Kept cases[] = {
      {"shell-command", [](Editor& e) -> std::string& { return e.jobs.lastShellCommand; }},
      {"win-exec", [](Editor& e) -> std::string& { return e.jobs.lastExec; }},
      {"compile", [](Editor&) -> std::string& { return editor_variables().make; }},
  };
  for (const Kept& c : cases) {
    test::TestEditor t;
    with_window(t);
    c.kept(t.editor()) = "kept text";
    ASSERT_EQ(argument_dialog(c.command), TRUE);
    EXPECT_EQ(t.fe().argumentRequests.back().text, "kept text");
    // The result is not checked, since the row is about the remembered text and not about how the
    // command fared.
    argument_dialog_answer({Kind::Ok, "", "", c.command});
    EXPECT_EQ(c.kept(t.editor()), "kept text") << c.command;
  }
}

// The text of an answer reaches the command through its prompt, where a control character could
// act as an editing key. It has to arrive as a plain character instead.
TEST(ArgumentDialog, ControlCharactersOfTheTextAreTextNotEditingKeys) {
  test::TestEditor t;
  with_window(t);
  ASSERT_EQ(argument_dialog("apropos"), TRUE);
  // C-u in the prompt would throw away "goto": the word would be "-line".
  EXPECT_EQ(argument_dialog_answer({Kind::Ok, "goto\x15-line", "", "apropos"}), TRUE);
  Buffer* list = buffer_find("*apropos*", false);
  ASSERT_NE(list, nullptr);
  // No command name contains the control character, so the whole string matches nothing. Had C-u
  // cut the word down to "-line", goto-line would be in the list and "line" would be found.
  EXPECT_EQ(list_text(list).find("line"), std::string::npos) << list_text(list);
}

// Do Now differs from OK in that the dialog survives it, so several commands can be run from one
// opening. Both the directory and the command come from the answer, and the directory change stays
// in force afterwards.
TEST(ArgumentDialog, DoNowRunsInTheDirectoryGivenAndStaysOpen) {
  test::ScratchDir d;
  test::TestEditor t;
  with_window(t);
  ASSERT_EQ(argument_dialog("shell-command"), TRUE);
  // Changed after the dialog opened, so the command's own prompt would now begin with "old". The
  // answer must replace that text rather than be added to it.
  t.editor().jobs.lastShellCommand = "old";
  EXPECT_EQ(argument_dialog_answer({Kind::DoNow, "true", d.dir(), "shell-command"}), TRUE);
  EXPECT_EQ(current_directory(), d.dir());
  EXPECT_EQ(t.editor().jobs.lastShellCommand, "true") << "not old+true: the prompt started empty";
  EXPECT_TRUE(t.fe().argumentOpen);
  // A directory that is not there: nothing runs.
  EXPECT_EQ(argument_dialog_answer({Kind::DoNow, "touch made", d / "missing", "shell-command"}), FALSE);
  // The directory is tried before the command: when it fails, neither the remembered command nor
  // the current directory has changed.
  EXPECT_EQ(t.editor().jobs.lastShellCommand, "true");
  EXPECT_EQ(current_directory(), d.dir());
  // OK closes it, whatever the command made of the text (here: the first
  // job still runs).
  argument_dialog_answer({Kind::Ok, "true", "", "shell-command"});
  EXPECT_FALSE(t.fe().argumentOpen);
  EXPECT_EQ(argument_dialog_answer({Kind::Ok, "true", "", "shell-command"}), FALSE) << "closed: nothing left to answer";
}

// A dialog's answer cannot be kept as keys of a macro, so opening is refused during recording,
// both by the direct call and by the menu item. That makes two boxes, one for each attempt.
TEST(ArgumentDialog, RefusedWhileAMacroIsRecorded) {
  test::TestEditor t;
  t.load("one\ntwo\n|three\n");
  with_window(t);
  t.keys("C-x (");
  EXPECT_EQ(argument_dialog("goto-line"), FALSE);
  EXPECT_EQ(menu_command(MID_COMPILE), FALSE);
  EXPECT_EQ(t.fe().boxes, (std::vector<std::string>{"Not inside macro definition.", "Not inside macro definition."}));
  EXPECT_TRUE(t.fe().argumentRequests.empty());
  t.keys("C-x )");
  // One opened before the recording started takes no answer during it.
  ASSERT_EQ(argument_dialog("goto-line"), TRUE);
  t.keys("C-x (");
  EXPECT_EQ(argument_dialog_answer({Kind::Ok, "1", "", "goto-line"}), FALSE);
  EXPECT_EQ(t.state(), "one\ntwo\n|three\n") << "the dot did not go to line 1";
  EXPECT_TRUE(t.fe().argumentOpen);
}

// Internal commands are those whose name begins with '%'. The expected list is built from the
// table itself, so the order of the table is checked along with the contents.
TEST(FunctionList, OffersTheCommandNamesInTableOrderWithoutTheInternalOnes) {
  const std::vector<std::string> names = function_list_names();
  std::vector<std::string> expected;
  for (int i = 0; i < COMMAND_COUNT; ++i)
    if (command_table()[i].name[0] != '%') expected.emplace_back(command_table()[i].name);
  EXPECT_EQ(names, expected);
  // A fixed count next to the computed list: with the eight internal names the table has 341 rows.
  // Adding or removing a public command means changing this number.
  EXPECT_EQ(names.size(), 333u) << "eight internal names";
  EXPECT_EQ(names.front(), "abbrev-mode");
  EXPECT_EQ(names.back(), "zap-to-char");
  // Sorted by plain byte comparison, so a new command has to go into the table at its alphabetical
  // place.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

TEST(FunctionList, TheMenuItemOpensItAndAChoiceIsDescribed) {
  test::ScratchDir d;
  // The description file has a name at the start of a line and its text on the indented lines
  // below. Two entries are needed to show that a choice brings up its own entry and not the whole
  // file.
  test::put_file(d / "quern.fun", "goto-line\n    Goes to a line.\nmake\n    Runs make.\n");
  test::TestEditor t;
  t.editor().startup.programDir = d.dir();
  t.fe().dialogs = true;
  EXPECT_EQ(menu_command(MID_FUNCTION_LIST), TRUE);
  EXPECT_EQ(t.fe().functionListOpens, 1);
  EXPECT_EQ(t.fe().functionList, function_list_names());
  EXPECT_EQ(function_list_choose("make"), TRUE);
  EXPECT_EQ(t.buffer()->name, "*description*");
  EXPECT_EQ(t.text(), "make\n    Runs make.\n");
  EXPECT_EQ(t.editor().prompt.functionName, "make");
  // Without dialogs the menu item asks in the echo line.
  t.fe().dialogs = false;
  EXPECT_EQ(menu_command(MID_FUNCTION_LIST), TRUE);
  t.type("goto-line\r");
  // The second description takes the place of the first in the buffer; "make" is gone from the
  // text.
  EXPECT_EQ(t.text(), "goto-line\n    Goes to a line.\n");
  EXPECT_EQ(t.fe().functionListOpens, 1);
}

// Opening a directory for reading can succeed on Linux, with the error coming only at the first
// read, so this case also covers a failure after the open.
TEST(FunctionList, AFileThatCannotBeReadIsToldInABox) {
  test::ScratchDir d;
  // A directory of that name is no file to read.
  ASSERT_EQ(mkdir((d / "quern.fun").c_str(), 0700), 0);
  test::TestEditor t;
  t.editor().startup.programDir = d.dir();
  EXPECT_EQ(function_list_choose("make"), FALSE);
  ASSERT_EQ(t.fe().boxes.size(), 1u);
  EXPECT_EQ(t.fe().boxes[0], "Can't load " + (d / "quern.fun"));
}

// The customisation dialog's two lists, "available | in toolbar".
std::string lists(test::TestEditor& t) {
  // The spaces are placed so that an empty half leaves nothing behind: names before the bar have a
  // space after them, names behind it a space in front. An empty toolbar therefore gives exactly
  // what all_but({}) gives.
  const ToolbarCustomView& v = t.fe().customView;
  std::string out;
  for (const std::string& s : v.available) out += s + " ";
  out += "|";
  for (const std::string& s : v.inToolbar) out += " " + s;
  return out;
}

// Builds the expected left half, in catalogue order and without the commands in `except`, and ends
// with the bar. Tests append the toolbar half, each name with a space before it.
std::string all_but(std::vector<std::string> except) {
  std::string out;
  for (int i = 0; i < TOOLBAR_CATALOGUE_SIZE; ++i) {
    const std::string c(toolbar_catalogue()[i].command);
    if (std::find(except.begin(), except.end(), c) == except.end()) out += c + " ";
  }
  return out + "|";
}

TEST(ToolbarCustomize, TheListsFollowEachButton) {
  using A = ToolbarCustomAction;
  test::TestEditor t;
  t.fe().toolbarStrip = true;
  t.fe().dialogs = true;
  EXPECT_EQ(menu_command(MID_CUSTOMIZE_TOOLBAR), TRUE);
  ASSERT_TRUE(t.fe().customizeOpen);
  EXPECT_EQ(lists(t), all_but({})) << "no toolbar yet";
  // Row 9 of the catalogue is undo, row 0 find-file.
  EXPECT_EQ(toolbar_customize_action({A::Add, 9}), TRUE);
  EXPECT_EQ(toolbar_customize_action({A::Add, 0}), TRUE);
  EXPECT_EQ(lists(t), all_but({"undo", "find-file"}) + " undo find-file");
  // A space needs no selected row, hence the -1, and goes to the end of the toolbar. Two in a row
  // are both kept.
  EXPECT_EQ(toolbar_customize_action({A::Space, -1}), TRUE);
  EXPECT_EQ(toolbar_customize_action({A::Space, -1}), TRUE);
  // Rows count in the available list as it stands now, not in the catalogue. With find-file
  // already taken, row 0 is the next one left, write-file.
  EXPECT_EQ(toolbar_customize_action({A::Add, 0}), TRUE);  // fwrite
  EXPECT_EQ(lists(t), all_but({"undo", "find-file", "write-file"}) + " undo find-file <space> <space> write-file");
  // The front end's list holds buttons without the gaps, so [1] is find-file and back() is
  // write-file. Their distance is one button of 24 plus two gaps of 10.
  EXPECT_EQ(t.fe().toolbarButtons.back().left - t.fe().toolbarButtons[1].left, 24 + 20);
  // Removing a gap moves the buttons after it one group closer.
  EXPECT_EQ(toolbar_customize_action({A::Remove, 2}), TRUE);
  // For Remove the row counts in the toolbar list, spaces included: undo 0, find-file 1, first
  // space 2.
  EXPECT_EQ(lists(t), all_but({"undo", "find-file", "write-file"}) + " undo find-file <space> write-file");
  EXPECT_EQ(t.fe().toolbarButtons.back().left - t.fe().toolbarButtons[1].left, 24 + 10);
  EXPECT_EQ(toolbar_customize_action({A::Remove, 0}), TRUE);
  EXPECT_EQ(lists(t), all_but({"find-file", "write-file"}) + " find-file <space> write-file");
  // Nothing selected: the action fails and beeps.
  const int beeps = t.beeps();
  EXPECT_EQ(toolbar_customize_action({A::Add, -1}), FALSE);
  // The toolbar has three rows by now, so row 7 lies past its end and is treated like no
  // selection.
  EXPECT_EQ(toolbar_customize_action({A::Remove, 7}), FALSE);
  EXPECT_EQ(t.beeps(), beeps + 2);
  // The default toolbar takes every button; adding to it is refused.
  EXPECT_EQ(toolbar_customize_action({A::Default, -1}), TRUE);
  const std::string full = lists(t);
  // A bar at the very start means that the available half is empty.
  EXPECT_EQ(full.substr(0, 2), "| ");
  EXPECT_EQ(std::count(full.begin(), full.end(), '<'), 12) << "a space between each two groups";
  EXPECT_EQ(toolbar_customize_action({A::Clear, -1}), TRUE);
  EXPECT_FALSE(t.fe().toolbarShown);
  EXPECT_EQ(lists(t), all_but({}));
  EXPECT_EQ(toolbar_customize_action({A::Space, -1}), FALSE) << "no definition to add a space to";
  // A command typed meanwhile shows in the lists too.
  t.queue("M-x");
  t.type("add-to-toolbar\rmail\r");
  // The lists are refreshed by the change to the toolbar itself, not just by the dialog's own
  // buttons.
  EXPECT_EQ(lists(t), all_but({"mail"}) + " mail");
  EXPECT_EQ(toolbar_customize_action({A::Close, -1}), TRUE);
  EXPECT_FALSE(t.fe().customizeOpen);
  // Once closed, the dialog takes no more actions, even one that would have been valid a moment
  // before.
  EXPECT_EQ(toolbar_customize_action({A::Add, 0}), FALSE);
}

// Save does not write to disk. It visits the startup file, adds the lines at its end and leaves
// the buffer changed, and a box tells the user to write it.
TEST(ToolbarCustomize, SaveAppendsTheDefinitionToTheStartupFile) {
  using A = ToolbarCustomAction;
  test::ScratchDir d;
  test::put_file(d / "quern.st", "(set-fill-column 70)\n");
  test::TestEditor t;
  t.editor().startup.homeDir = d.dir();
  t.fe().toolbarStrip = true;
  t.fe().dialogs = true;
  ASSERT_EQ(toolbar_customize(), TRUE);
  EXPECT_EQ(toolbar_customize_action({A::Save, -1}), FALSE);
  EXPECT_EQ(t.fe().boxes.back(), "No toolbar defined.");
  // The two spaces in a row are deliberate: both must turn up in the saved lines and again when
  // these are read back.
  for (const char* line : {"(clear-toolbar)", "(add-to-toolbar 'undo)", "(add-space-to-toolbar)",
                           "(add-space-to-toolbar)", "(add-to-toolbar 'goto-line)", "(add-to-toolbar 'mail)"})
    ASSERT_EQ(eval_line(line), TRUE) << line;
  EXPECT_EQ(toolbar_customize_action({A::Save, -1}), TRUE);
  EXPECT_EQ(t.buffer()->fileName, d / "quern.st");
  EXPECT_TRUE(t.buffer()->flags & BF_CHANGED);
  // The definition starts by clearing the toolbar, so evaluating it does not add to buttons
  // already there, and the old line of the file stays ahead of it.
  EXPECT_EQ(t.text(),
            "(set-fill-column 70)\n"
            "\n"
            "; Begin customized Quern toolbar \n"
            "if !DOS (clear-toolbar)\n"
            "if !DOS (add-to-toolbar 'undo)\n"
            "if !DOS (add-space-to-toolbar)\n"
            "if !DOS (add-space-to-toolbar)\n"
            "if !DOS (add-to-toolbar 'goto-line)\n"
            "if !DOS (add-to-toolbar 'mail)\n"
            "if !DOS (show-toolbar)\n"
            "; End customized Quern toolbar \n"
            "\n");
  EXPECT_EQ(t.fe().boxes.back(), "Use write-file for " + (d / "quern.st") + " to save toolbar definition.");
  // Read back, the lines make the same toolbar.
  t.editor().window.toolbar = 1;
  // A copy, because clearing the toolbar on the next line empties the front end's own list.
  const std::vector<ToolbarButtonView> before = t.fe().toolbarButtons;
  ASSERT_EQ(eval_line("(clear-toolbar)"), TRUE);
  // Every line of the buffer is evaluated, blank lines and comments too, as they would be at
  // startup; none may fail.
  for (Line* lp = t.buffer()->headerLine->next; lp != t.buffer()->headerLine; lp = lp->next)
    EXPECT_EQ(eval_line(line_string(lp)), TRUE) << line_string(lp);
  ASSERT_EQ(t.fe().toolbarButtons.size(), before.size());
  // Equal left edges also prove that the gaps came back, since a lost space would shift the
  // buttons after it.
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(t.fe().toolbarButtons[i].left, before[i].left);
}

}  // namespace
}  // namespace quern
