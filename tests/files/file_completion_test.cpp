/*
 * Partly typed answers go through complete_file together with the key that asked, and the outcome,
 * the text to append and the candidate names are compared. fill_file_completions then turns such a
 * result into the *completions* buffer. Both tests first make a scratch directory the editor's
 * current one, because relative answers are looked up there.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/buffer.h"
#include "files/file_support.h"
#include "minibuffer/file_completion.h"
#include "support/harness.h"

namespace quern {
namespace {

TEST(FileCompletion, CompletesFromTheDirectory) {
  test::TestEditor t;
  test::ScratchDir d;
  t.editor().files.currentDirectory = d.dir();
  test::put_file(d / "alpha.txt", "");
  test::put_file(d / "alphabet", "");
  test::put_file(d / "beta", "");
  std::filesystem::create_directory(d / "alpine");
  std::filesystem::create_directory(d / "alpine/deep");
  test::put_file(d / "alpine/inner.c", "");
  // The key picks the candidates: space takes all names, Tab directories only. `added` is just
  // what goes behind the answer: "al" with space has three candidates sharing "alp", so "p" is
  // added, while "alp" can grow no further and is Ambiguous. With Tab only "alpine/" is left, so
  // "pine/" completes it.
  struct Case {
    std::string answer;
    int key;
    CompletionResult result;
    std::string added;
    std::vector<std::string> names;
  } cases[] = {
      {"al", ' ', CompletionResult::Added, "p", {"alpha.txt", "alphabet", "alpine/"}},
      {"alp", ' ', CompletionResult::Ambiguous, "", {"alpha.txt", "alphabet", "alpine/"}},
      {"alpha.", ' ', CompletionResult::Exact, "txt", {"alpha.txt"}},
      {"al", '\t', CompletionResult::Exact, "pine/", {"alpine/"}},
      {"zz", ' ', CompletionResult::NoMatch, "", {}},
      {"alpine/", ' ', CompletionResult::Ambiguous, "", {"deep/", "inner.c"}},
      {"alpine/i", ' ', CompletionResult::Exact, "nner.c", {"inner.c"}},
      {d / "be", ' ', CompletionResult::Exact, "ta", {"beta"}},
      {"", '\t', CompletionResult::Exact, "alpine/", {"alpine/"}},
  };
  for (const auto& c : cases) {
    FileCompletion r = complete_file(c.answer, c.key);
    EXPECT_EQ(r.result, c.result) << c.answer;
    EXPECT_EQ(r.added, c.added) << c.answer;
    EXPECT_EQ(r.names, c.names) << c.answer;
  }
  EXPECT_TRUE(complete_file("al", '\t').continueInside) << "a lone directory on Tab goes on inside it";
  EXPECT_FALSE(complete_file("alpha.", ' ').continueInside);
  EXPECT_TRUE(complete_file("my file", ' ').embeddedSpace);
}

TEST(FileCompletion, ListingHeading) {
  test::TestEditor t;
  test::ScratchDir d;
  t.editor().files.currentDirectory = d.dir();
  test::put_file(d / "a1", "");
  test::put_file(d / "a2", "");
  fill_file_completions(complete_file("a", ' '), ' ');
  Buffer* list = buffer_find("*completions*", false);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->flags & BF_TEMPORARY);
  EXPECT_EQ(test::joined_lines(list).substr(0, 34), "Files; <TAB> for directories only\n");
  EXPECT_NE(test::joined_lines(list).find("a1"), std::string::npos);
  // No directory starts with "a", yet the heading must still be written. The same buffer is
  // refilled, so `list` stays valid.
  fill_file_completions(complete_file("a", '\t'), '\t');
  EXPECT_EQ(test::joined_lines(list).substr(0, 45), "Directories only ; hit <space> for all files\n");
}

}  // namespace
}  // namespace quern
