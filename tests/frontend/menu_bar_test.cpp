// The menu bar: its menus in each style, the identifiers of its items, the
// recent files, and what a chosen identifier does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/buffer.h"
#include "files/file_support.h"
#include "files/filename.h"
#include "dispatch/command_table.h"
#include "frontend/menu_bar.h"
#include "frontend/toolbar.h"
#include "startup/eval.h"
#include "support/harness.h"

namespace quern {
namespace {

// The item of the bar with this text, searched through the submenus too.
const MenuItemView* find_item(const std::vector<MenuItemView>& items, std::string_view text) {
  // Depth first, with an item tested before its submenu, so the first match in menu order wins.
  // The text must match exactly, ampersand included. The pointer leads into the menus passed in
  // and is good only until the bar is rebuilt.
  for (const MenuItemView& item : items) {
    if (item.text == text) return &item;
    if (const MenuItemView* in = find_item(item.items, text)) return in;
  }
  return nullptr;
}

// Looks through the items of each menu in turn; the titles of the menus themselves are not
// compared.
const MenuItemView* find_item(const std::vector<MenuView>& menus, std::string_view text) {
  for (const MenuView& m : menus)
    if (const MenuItemView* item = find_item(m.items, text)) return item;
  return nullptr;
}

// A missing item records a failure and gives -1, so the test can go on without following a null
// pointer.
int id_of(test::TestEditor& t, std::string_view text) {
  const MenuItemView* item = find_item(t.fe().menuBar, text);
  EXPECT_NE(item, nullptr) << text;
  return item ? item->id : -1;
}

// Joins title and mnemonic as "&File:f". A menu with no mnemonic gives the bare title, which is
// how the plain style shows up in the comparison.
std::vector<std::string> titles(const std::vector<MenuView>& menus) {
  std::vector<std::string> out;
  for (const MenuView& m : menus) out.push_back(m.title + (m.mnemonic ? std::string(":") + m.mnemonic : ""));
  return out;
}

TEST(MenuBar, EachStyleShowsItsTitles) {
  struct Case {
    // 0 is the bar with mnemonics, 1 the plain one, and -1 no bar at all.
    int style;
    std::vector<std::string> titles;
  };
  const Case cases[] = {
      {0, {"&File:f", "&Edit:e", "&Window:w", "E&xecute:x", "&Macros:m", "&Properties:p", "&Help:h"}},
      {1, {"File", "Edit", "Window", "Execute", "Macros", "Properties", "Help"}},
      {-1, {}},
  };
  for (const Case& c : cases) {
    test::TestEditor t;
    build_menu(c.style);
    EXPECT_EQ(titles(t.fe().menuBar), c.titles) << c.style;
    EXPECT_EQ(t.fe().menuStyle, c.style);
    EXPECT_EQ(t.editor().window.menuBar, c.style);
  }
}

// Items without a fixed identifier are numbered through the whole bar, not per menu, so inserting
// one shifts all those after it and the numbers expected here.
TEST(MenuBar, ItemsKeepTheirFixedIdentifiersAndTheOthersAreNumberedInOrder) {
  test::TestEditor t;
  build_menu(0);
  const std::vector<MenuView>& menus = t.fe().menuBar;
  ASSERT_EQ(menus.size(), 7u);
  // The File menu as made: fixed identifiers where there are some.
  std::vector<std::string> file;
  for (const MenuItemView& item : menus[0].items)
    file.push_back(item.separator ? "-" : item.text + "=" + std::to_string(item.id));
  // The numbered items run 396, 397, 398, 399; separators and items with fixed identifiers use up
  // no number. The count goes on into the next menu, where undo gets 400.
  EXPECT_EQ(file, (std::vector<std::string>{
                      "find-file=34", "find-file-other-window=35", "insert-file=36", "save-buffer=396",
                      "write-file=39", "-", "reread-all-changed-files=37", "recover-file=38", "-",
                      "print-buffer=397", "print-region=398", "-", "save-buffers-kill-velm=399", "kill-velm=46"}));
  EXPECT_EQ(menu_command_name(396), "save-buffer");
  EXPECT_EQ(menu_command_name(400), "undo");
  // Submenus hold the items with check marks.
  const MenuItemView* cursor = find_item(menus, "&Cursor");
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->items.size(), 5u);
  EXPECT_EQ(id_of(t, "&Underbar Cursor"), 23);
  EXPECT_EQ(id_of(t, "About..."), 51);
  // Past the highest dynamic identifier there is no command.
  const int highest = t.editor().menus.bar.highestDynamic;
  EXPECT_EQ(menu_command_name(highest + 1), "");
  EXPECT_EQ(menu_command(highest + 1), FALSE);
}

// The list has five places, and the name added last stands first, so adding /a to /e leaves /e at
// 0 and /a at 4.
TEST(MenuBar, TheRecentListTakesFiveNamesNewestFirst) {
  test::TestEditor t;
  build_menu(0);
  auto& recent = t.editor().window.recentFiles;
  for (const char* name : {"/a", "/b", "/c", "/d", "/e"}) add_recent_file(name);
  EXPECT_EQ(recent[0], "/e");
  EXPECT_EQ(recent[4], "/a");
  // A sixth pushes the oldest out.
  add_recent_file("/f");
  EXPECT_EQ((std::vector<std::string>(recent.begin(), recent.end())),
            (std::vector<std::string>{"/f", "/e", "/d", "/c", "/b"}));
  // A listed name changes nothing, even when it is not on top; names are
  // compared exactly.
  const int builds = t.fe().menuBuilds;
  add_recent_file("/c");
  EXPECT_EQ(recent[0], "/f");
  EXPECT_EQ(t.fe().menuBuilds, builds);
  add_recent_file("/C");
  EXPECT_EQ(recent[0], "/C");
  // Since /C differs from /c it counts as new and pushes out /b, the oldest, which moves /c to the
  // last place.
  EXPECT_EQ(recent[4], "/c");
  // The File menu ends with them.
  const std::vector<MenuItemView>& file = t.fe().menuBar[0].items;
  // Six entries are read from the end: the separator and the five names. An identifier is
  // MID_RECENT plus the place in the list, which is how a choice finds its name again.
  ASSERT_GE(file.size(), 6u);
  EXPECT_TRUE(file[file.size() - 6].separator);
  EXPECT_EQ(file[file.size() - 5].text, "/C");
  EXPECT_EQ(file[file.size() - 5].id, MID_RECENT);
  EXPECT_EQ(file.back().text, "/c");
  EXPECT_EQ(file.back().id, MID_RECENT + 4);
}

TEST(MenuBar, ARecentNameTheProfileCouldNotKeepIsNotListed) {
  test::TestEditor t;
  build_menu(0);
  auto& recent = t.editor().window.recentFiles;
  // 511 bytes with the slash, the longest name accepted; the row with one more "x" has 512 and is
  // refused.
  const std::string longest = "/" + std::string(510, 'n');
  const struct {
    std::string name;
    bool listed;
  } cases[] = {
      {"/a\nf1=/etc/passwd", false},  // would set another key on its own line
      {"/a\rb", false},
      {"/tab\there", false},
      {"/del\x7f", false},
      {longest + "x", false},
      {longest, true},
      {"/caf\xc3\xa9", true},
  };
  for (const auto& c : cases) {
    // Emptied for every row, so a name accepted earlier cannot stand in the first place when a
    // refused one is checked.
    recent = {};
    add_recent_file(c.name);
    // The length is printed in place of the name, since several names contain control characters.
    // The last row shows that bytes above 0x7f, as in UTF-8 names, are accepted.
    EXPECT_EQ(recent[0] == c.name, c.listed) << c.name.size();
    if (!c.listed) EXPECT_EQ(recent[0], "");
  }
}

// In a menu text a single ampersand marks the mnemonic, so each one in the name is doubled for
// display: "&" becomes "&&" and "&&" becomes "&&&&".
TEST(MenuBar, AnAmpersandOfARecentNameIsNoMnemonic) {
  test::TestEditor t;
  build_menu(0);
  add_recent_file("/r&d/a&&b");
  const std::vector<MenuItemView>& file = t.fe().menuBar[0].items;
  EXPECT_EQ(file.back().text, "/r&&d/a&&&&b");
  EXPECT_EQ(t.editor().window.recentFiles[0], "/r&d/a&&b") << "the name itself is kept as it is";
}

TEST(MenuBar, ARecentItemVisitsItsFile) {
  test::ScratchDir d;
  test::put_file(d / "r.txt", "recent text\n");
  test::TestEditor t;
  build_menu(0);
  // The list is still empty, so this place has no name; the item must fail with a message rather
  // than visit an empty file name.
  EXPECT_EQ(menu_command(MID_RECENT + 1), FALSE);
  EXPECT_EQ(t.last_message(), "Internal error! No such filename!");
  add_recent_file(d / "r.txt");
  EXPECT_EQ(menu_command(MID_RECENT), TRUE);
  EXPECT_EQ(t.buffer()->fileName, d / "r.txt");
  // text() puts a newline after every line of the buffer. The newline at the end of the file
  // leaves an empty last line, hence the second one.
  EXPECT_EQ(t.text(), "recent text\n\n");
}

// A command picked from the menu has no keys to record, so the macro gets the command itself, next
// to delete-char from C-d.
TEST(MenuBar, AChosenCommandIsRecordedByNameInAMacro) {
  test::TestEditor t;
  t.load("|ab\n");
  build_menu(0);
  t.keys("C-x ( C-d");
  ASSERT_EQ(menu_command(id_of(t, "undo")), TRUE);
  // Whatever the choice left waiting is carried out before the message is looked at.
  t.run_until_idle();
  // Undo itself refuses while a macro is recorded, but the macro has it.
  EXPECT_EQ(t.last_message(), "Not inside macro definition.");
  t.keys("C-x )");
  std::vector<std::string> recorded;
  for (const MacroEntry& e : t.editor().macro.current.entries) recorded.emplace_back(command_name(e.command));
  EXPECT_EQ(recorded, (std::vector<std::string>{"delete-char", "undo"}));
}

// Each item switches its own style off when that is the current one, and otherwise switches to it,
// whether the bar was hidden or in the other style.
TEST(MenuBar, TheWindowMenuItemsSwitchTheirStyleOnAndOff) {
  struct Case {
    int before;
    int id;
    int after;
  };
  const Case cases[] = {
      {0, MID_WINDOW_MENU, -1}, {-1, MID_WINDOW_MENU, 0}, {1, MID_WINDOW_MENU, 0},
      {1, MID_PLAIN_MENU, -1},  {0, MID_PLAIN_MENU, 1},   {-1, MID_PLAIN_MENU, 1},
  };
  for (const Case& c : cases) {
    test::TestEditor t;
    build_menu(c.before);
    EXPECT_EQ(menu_command(c.id), TRUE);
    EXPECT_EQ(t.editor().window.menuBar, c.after) << c.before << " " << c.id;
    EXPECT_EQ(t.fe().menuBar.empty(), c.after == -1);
  }
}

TEST(MenuBar, CheckMarksFollowTheSettings) {
  test::TestEditor t;
  t.fe().toolbarStrip = true;
  toolbar_start();
  build_menu(1);
  // The item is looked up anew on each call, since a changed setting may rebuild the bar. A
  // missing item also counts as unchecked, so an EXPECT_FALSE says something only for a label that
  // an EXPECT_TRUE finds as well, as is the case for each label here.
  auto checked = [&t](std::string_view text) {
    const MenuItemView* item = find_item(t.fe().menuBar, text);
    return item && item->checkable && item->checked;
  };
  EXPECT_TRUE(checked("&Show Toolbar"));
  menu_command(MID_TOOLBAR);
  EXPECT_FALSE(t.fe().toolbarShown);
  EXPECT_FALSE(checked("&Show Toolbar"));
  // Turned back on by its command and not by the menu item: the mark follows the setting, however
  // it was changed.
  t.keys("M-x s h o w - t o o l b a r RET");
  EXPECT_TRUE(checked("&Show Toolbar"));

  EXPECT_TRUE(checked("&Block Cursor"));
  menu_command(MID_IBEAM);
  // The cursor shapes exclude one another, so choosing one must take the mark from the other.
  EXPECT_EQ(t.editor().window.caretShape, 3);
  EXPECT_TRUE(checked("&Ibeam Cursor"));
  EXPECT_FALSE(checked("&Block Cursor"));

  EXPECT_TRUE(checked("&Vertical Scrollbar"));
  EXPECT_FALSE(checked("&Horizontal Scrollbar"));
  // The two scroll bars are independent switches. Starting from vertical alone, one call turns
  // that off and the other turns horizontal on, which leaves 2.
  menu_command(MID_VSCROLL);
  menu_command(MID_HSCROLL);
  EXPECT_EQ(t.editor().window.scrollBars, 2);
  EXPECT_FALSE(checked("&Vertical Scrollbar"));
  EXPECT_TRUE(checked("&Horizontal Scrollbar"));

  // The starting state is read and not assumed; the test asks only that the item flips it.
  const bool caret = checked("Blinking &Cursor");
  menu_command(MID_CARET);
  EXPECT_NE(checked("Blinking &Cursor"), caret);
}

TEST(MenuFileDialog, TheKnownExtensionsAreFilteredOnceEach) {
  test::TestEditor t;
  t.fe().dialogs = true;
  auto& groups = t.editor().extensions.groups;
  // The groups an editor starts with are emptied first, or their extensions would turn up in the
  // filter too.
  for (auto& g : groups) g.clear();
  groups[0] = {"c", "h"};
  groups[1] = {"h", "txt", "c"};
  EXPECT_EQ(menu_command(MID_FIND_FILE), TRUE);
  ASSERT_EQ(t.fe().fileRequests.size(), 1u);
  // Both groups name c and h, yet each pattern appears once. The filter for all files comes last.
  EXPECT_EQ(t.fe().fileRequests[0].filters,
            (std::vector<std::string>{"Known files (*.c *.h *.txt)", "All files (*)"}));
}

TEST(MenuFileDialog, AChosenFileIsVisitedAndListedAsRecent) {
  test::ScratchDir d;
  test::put_file(d / "chosen.txt", "from the dialog\n");
  test::TestEditor t;
  t.fe().dialogs = true;
  build_menu(0);
  // Cancelled: nothing happens.
  EXPECT_EQ(menu_command(MID_FIND_FILE), TRUE);
  // With no choice prepared, the fake dialog answers as if cancelled. The menu command still
  // returns TRUE, but no file is visited or listed.
  ASSERT_EQ(t.fe().fileRequests.size(), 1u);
  EXPECT_FALSE(t.fe().fileRequests[0].save);
  EXPECT_EQ(t.fe().fileRequests[0].filters.back(), "All files (*)");
  EXPECT_EQ(t.editor().window.recentFiles[0], "");
  t.fe().fileChoices = {d / "chosen.txt"};
  EXPECT_EQ(menu_command(MID_FIND_FILE), TRUE);
  EXPECT_EQ(t.buffer()->fileName, d / "chosen.txt");
  EXPECT_EQ(t.text(), "from the dialog\n\n");
  EXPECT_EQ(t.editor().window.recentFiles[0], d / "chosen.txt");
  EXPECT_EQ(t.fe().menuBar[0].items.back().text, d / "chosen.txt");
  // The answer was for that prompt alone.
  EXPECT_FALSE(t.editor().prompt.hasPresetFileAnswer);
}

// Picking an existing file in the dialog is not yet permission to replace it. The file may change
// only after the question about overwriting is answered with yes.
TEST(MenuFileDialog, SaveAsNeverRemovesTheChosenFileFirst) {
  test::ScratchDir d;
  test::put_file(d / "keep.txt", "old contents\n");
  test::TestEditor t;
  t.fe().dialogs = true;
  t.load("new text\n");
  t.fe().fileChoices = {d / "keep.txt"};
  // Prepared answer to the overwrite question, given in advance because menu_command() runs
  // through dialog and question in one call.
  t.fe().boxAnswers = {MB_NO};
  EXPECT_EQ(menu_command(MID_WRITE_FILE), TRUE);
  ASSERT_EQ(t.fe().fileRequests.size(), 1u);
  EXPECT_TRUE(t.fe().fileRequests[0].save);
  // Declined: the file is as it was.
  EXPECT_EQ(test::get_file(d / "keep.txt"), "old contents\n");
  t.fe().fileChoices = {d / "keep.txt"};
  t.fe().boxAnswers = {MB_YES};
  EXPECT_EQ(menu_command(MID_WRITE_FILE), TRUE);
  // The loaded text is a single line, and its newline in load() merely ends that line, so the file
  // gets no newline at the end.
  EXPECT_EQ(test::get_file(d / "keep.txt"), "new text");
  EXPECT_EQ(t.buffer()->fileName, d / "keep.txt");
}

TEST(MenuFileDialog, WithoutDialogsTheCommandAsksInTheEchoLine) {
  test::ScratchDir d;
  test::put_file(d / "typed.txt", "typed\n");
  test::TestEditor t;
  // The name typed below is relative, so it is the current directory that makes it lead to the
  // scratch file.
  set_current_directory(d.dir());
  EXPECT_EQ(menu_command(MID_FIND_FILE), TRUE);
  t.queue_typed("typed.txt");
  t.keys("RET");
  EXPECT_EQ(t.buffer()->fileName, d / "typed.txt");
  EXPECT_TRUE(t.fe().fileRequests.empty());
}

}  // namespace
}  // namespace quern

namespace quern {
namespace {

// A request left at its default kind finds the next match. Forward searches put the dot after the
// match and backward ones before it, so repeating a request moves on through the text.
TEST(FindDialogRequest, FindNextAndReplaceAllUseTheSearchCode) {
  test::TestEditor t;
  // Keeps the search inside this buffer, so running out of matches gives FALSE instead of going on
  // elsewhere.
  t.editor().search.allBuffers = false;
  t.load("|a cat, a cat\n");
  FindRequest r;
  r.find = "cat";
  EXPECT_EQ(find_dialog_request(r), TRUE);
  EXPECT_EQ(t.state(), "a cat|, a cat\n");
  EXPECT_EQ(find_dialog_request(r), TRUE);
  EXPECT_EQ(t.state(), "a cat, a cat|\n");
  EXPECT_EQ(find_dialog_request(r), FALSE);
  r.backward = true;
  EXPECT_EQ(find_dialog_request(r), TRUE);
  EXPECT_EQ(t.state(), "a cat, a |cat\n");
  // Replace: the match found, then on to the next.
  t.keys("M-<");
  r.backward = false;
  // Replace works on a match the dialog has already found, so the first "cat" has to be found
  // again after the jump to the top.
  EXPECT_EQ(find_dialog_request(r), TRUE);
  r.kind = FindRequest::Replace;
  r.replace = "dog";
  EXPECT_EQ(find_dialog_request(r), TRUE);
  EXPECT_EQ(t.state(), "a dog, a cat|\n");
  // From the top again, so that both matches lie ahead of the dot. The space belongs to the
  // searched text and vanishes with it: "a dog, a cat" becomes "cowdog, cowcat".
  t.keys("M-<");
  r.kind = FindRequest::ReplaceAll;
  r.replace = "cow";
  r.find = "a ";
  EXPECT_EQ(find_dialog_request(r), TRUE);
  EXPECT_EQ(t.text(), "cowdog, cowcat\n");
}

// Replace changes text only if the dialog's last search found this very text and the dot still
// stands at its end. In other cases it acts as a search, so nothing is overwritten that the user
// has not seen found.
TEST(FindDialogRequest, ReplaceTakesOnlyTheMatchTheDialogFoundAtTheDot) {
  // Shared by both editors below: the second one starts with the kind Replace and the text "cat"
  // left over from the first.
  FindRequest r;
  {
    test::TestEditor t;
    t.editor().search.allBuffers = false;
    t.load("|a cat, a cat\n");
    r.find = "cat";
    ASSERT_EQ(find_dialog_request(r), TRUE);
    // The dot moved on by hand: no match ends there now.
    t.keys("C-f C-f C-f");
    r.kind = FindRequest::Replace;
    r.replace = "dog";
    EXPECT_EQ(find_dialog_request(r), TRUE);
    EXPECT_EQ(t.state(), "a cat, a cat|\n") << "it found the next one first";
    // The result tells whether a further match was found, not whether something was replaced; here
    // the text changes and FALSE comes back.
    EXPECT_EQ(find_dialog_request(r), FALSE) << "replaced, and no match further on";
    EXPECT_EQ(t.state(), "a cat, a dog|\n");
  }
  // Never run before: a match is found first, even with the dot after one.
  test::TestEditor u;
  u.editor().search.allBuffers = false;
  u.load("cat| cat\n");
  // The dot stands right after a "cat", but no search in this editor put it there, so the first
  // one stays and the second is found.
  EXPECT_EQ(find_dialog_request(r), TRUE);
  EXPECT_EQ(u.state(), "cat cat|\n");
  // A text other than the one found: the dot is no match of it.
  r.find = "at";
  // The dot also stands after an "at", the end of the "cat" found before. As that was found for a
  // different text, the request searches onward instead of replacing, and fails at the end of the
  // buffer.
  EXPECT_EQ(find_dialog_request(r), FALSE);
  EXPECT_EQ(u.state(), "cat cat|\n") << "nothing further on";
  EXPECT_EQ(u.text(), "cat cat\n");
}

// The pattern matches the empty string at every place in "abc". A search that accepted the match
// at the dot would stay there for ever, so each one has to move on by a character.
TEST(FindDialogRequest, AnEmptyMatchStepsOnEachTime) {
  test::TestEditor t;
  t.editor().search.allBuffers = false;
  // Makes the search take "x*" as a regular expression; as plain text it would not be found in
  // "abc".
  t.editor().search.regexOverride = true;
  t.load("|abc\n");
  FindRequest r;
  r.find = "x*";
  std::vector<std::string> states;
  for (int i = 0; i < 3; ++i) {
    find_dialog_request(r);
    states.push_back(t.state());
  }
  EXPECT_EQ(states, (std::vector<std::string>{"a|bc\n", "ab|c\n", "abc|\n"}));
}

}  // namespace
}  // namespace quern
