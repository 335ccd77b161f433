// Dired in the real terminal editor: the listing, odd names shown escaped
// and opened, marking and deleting with the question, driven through tmux.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"
#include "files/file_support.h"

namespace quern {
namespace {

// Runs the editor in a tmux session inside a scratch directory of four files and walks its
// directory listing by keys. Each step sends keys and then polls the captured screen until it
// shows the expected row, because the editor redraws in its own time. Rows are counted from the
// top, so the cursor moves rely on the sorted order of the names.
std::vector<std::string> rows_of(const std::string& screen) {
  std::vector<std::string> rows;
  std::istringstream in(screen);
  std::string row;
  while (std::getline(in, row)) rows.push_back(row);
  return rows;
}

template <typename F>
bool eventually(F check) {
  // One hundred tries 50 ms apart give about five seconds, plus the time the checks themselves
  // take.
  for (int i = 0; i < 100; ++i) {
    if (check()) return true;
    usleep(50000);
  }
  return false;
}

bool row_starts(test::TmuxSession& s, size_t row, const std::string& text) {
  std::vector<std::string> rows = rows_of(s.screen());
  // A half-drawn screen can have fewer rows than asked for, so that counts as no match yet.
  return row < rows.size() && rows[row].starts_with(text);
}

TEST(TerminalE2E, DiredListsVisitsMarksAndDeletes) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::ScratchDir dir;
  test::put_file(dir / "a b.txt", "with a blank\n");
  test::put_file(dir / "del.me", "to go\n");
  test::put_file(dir / "line\nbreak", "with a newline\n");
  test::put_file(dir / "zz", "last\n");
  test::TmuxSession s("cd '" + dir.dir() + "' && " + QUERN_WQRN + " -nw", 90, 24);
  ASSERT_TRUE(s.ok());
  ASSERT_TRUE(s.wait_for("*scratch*")) << s.screen();

  s.send("C-x d");
  ASSERT_TRUE(s.wait_for("Dired: " + dir.dir() + "/")) << s.screen();
  s.send("Enter");
  ASSERT_TRUE(eventually([&] { return row_starts(s, 0, "../"); })) << s.screen();
  EXPECT_TRUE(row_starts(s, 1, "a b.txt ")) << s.screen();
  EXPECT_TRUE(row_starts(s, 3, "line\\012break ")) << s.screen();
  // Only del.me holds six bytes: "to go" and its line end.
  EXPECT_NE(s.screen().find(" 6 bytes"), std::string::npos) << s.screen();

  // The name with a newline opens its own file.
  s.send("n n n e");
  ASSERT_TRUE(eventually([&] { return row_starts(s, 0, "with a newline"); })) << s.screen();
  // Back to the listing (named by its directory): the name with a blank.
  auto back_to_listing = [&] {
    s.send("C-x b");
    s.send_literal(dir.dir() + "/");
    s.send("Enter");
  };
  back_to_listing();
  ASSERT_TRUE(eventually([&] { return row_starts(s, 0, "../"); })) << s.screen();
  s.send("Escape '<' n f");
  ASSERT_TRUE(eventually([&] { return row_starts(s, 0, "with a blank"); })) << s.screen();

  // Mark del.me, delete after the question: only it goes.
  back_to_listing();
  ASSERT_TRUE(eventually([&] { return row_starts(s, 0, "../"); })) << s.screen();
  // From the first row, "../", two steps down pass "a b.txt" and reach del.me.
  s.send("Escape '<' n n m");
  EXPECT_TRUE(eventually([&] { return rows_of(s.screen())[2].find("!\t") != std::string::npos ||
                                      rows_of(s.screen())[2].find("! ") != std::string::npos; }))
      << s.screen();
  s.send("d");
  ASSERT_TRUE(s.wait_for("Delete marked files now? (yes or no)")) << s.screen();
  s.send_literal("yes");
  s.send("Enter");
  EXPECT_TRUE(eventually([&] { return s.screen().find("del.me") == std::string::npos; })) << s.screen();
  // Names are compared raw here, with the real newline that the listing shows as \012. An extra
  // file left behind would fail this as well.
  EXPECT_EQ(test::dir_names(dir.dir()), (std::vector<std::string>{"a b.txt", "line\nbreak", "zz"}));

  s.send("C-h");
  EXPECT_TRUE(s.wait_for("Dired d e f v m r s")) << s.screen();
  s.send("C-x C-c");
  EXPECT_TRUE(s.wait_exit()) << s.screen();
}

}  // namespace
}  // namespace quern
