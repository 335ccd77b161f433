// The regular-expression engine: syntax errors, match spans by hand, a
// fixture of spans from an independent engine, random patterns checked
// against POSIX regexec and against the engine's own thread simulation.
#include <gtest/gtest.h>
#include <regex.h>

#include <random>
#include <string>

#include "search/regex.h"
#include "search/regex_dfa.h"

namespace quern::regex {
namespace {

// Drives the engine through `compile`, `search`, `search_groups` and `search_backward`, first with
// tables of known answers and then with generated input. The table tests go through
// `must_compile`, which records a failure but still returns null, so a caller that dereferences
// the result has to check it. In the random test `PatternMaker` supplies pattern, subject and
// positions from one seeded generator, and `search_groups` serves as the reference for both search
// directions. The limit tests then use long subjects and a pattern with many states to check that
// work and table size stay bounded.
std::unique_ptr<Compiled> must_compile(const std::string& p) {
  std::string error;
  auto re = compile(p, error);
  EXPECT_TRUE(re) << p << ": " << error;
  return re;
}

const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// A failed compile and a failed search both return a default `Span`, which the tables read as -1
// -1. Offsets count from the start of the subject, not from `from`: `a*` in "baa" from 1 gives 1
// to 3.
Span find(const std::string& pattern, const std::string& subject, int64_t from = 0) {
  auto re = must_compile(pattern);
  Span m;
  if (!re || !search(*re, bytes(subject), static_cast<int64_t>(subject.size()), from, m)) return {};
  return m;
}

TEST(Regex, CompileErrors) {
  struct Case {
    const char* pattern;
    const char* message;
  } cases[] = {
      {"(((((((((((a)))))))))))", "too many ()"},
      {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", "too many ()"},
      {"a**", "nested *?+"},
      {"a*?", "nested *?+"},
      {"a+*", "nested *?+"},
      {"*a", "?+* follows nothing"},
      {"a|+", "?+* follows nothing"},
      {"(?:a)", "?+* follows nothing"},
      {"a\\", "trailing \\"},
      {"[z-a]", "invalid [] range"},
      {"[abc", "unmatched []"},
      {"[]", "unmatched []"},
      {"(ab", "Unmatched ()"},
      {"ab)", "Unmatched ()"},
      {"(a*)*b", "*+ operand could be empty"},
      {"(a|)+", "*+ operand could be empty"},
      {"^*", "*+ operand could be empty"},
      {"()+", "*+ operand could be empty"},
  };
  for (const auto& c : cases) {
    std::string error;
    // The null result and the exact message are checked separately, so rewording an error in the
    // engine breaks this table.
    EXPECT_EQ(compile(c.pattern, error), nullptr) << c.pattern;
    EXPECT_EQ(error, c.message) << c.pattern;
  }
  // Nine groups are allowed, and so are ? on an empty operand and empty branches.
  for (const char* ok : {"(a)(b)(c)(d)(e)(f)(g)(h)(i)", "(a*)?", "a|", "()", "[a-a]", "$?"}) {
    std::string error;
    EXPECT_NE(compile(ok, error), nullptr) << ok << ": " << error;
  }
}

TEST(Regex, SpansByHand) {
  struct Case {
    const char* pattern;
    const char* subject;
    int from;
    // `end` is one past the last matched byte: `a|b` in "xxbxa" matches the byte at 2 and gives 2,
    // 3.
    int start, end;  // -1 -1: no match
  } cases[] = {
      {"a|b", "xxbxa", 0, 2, 3},
      {"(ab)+c", "xabababc", 0, 1, 8},
      {"[^0-9]", "12a3", 0, 2, 3},
      {"[]x]", "ab]", 0, 2, 3},
      {"[]x]", "abx", 0, 2, 3},
      {"[a-]", "x-a", 0, 1, 2},
      {"a*", "baa", 0, 0, 0},
      {"a*", "baa", 1, 1, 3},
      {"$", "abc", 0, 3, 3},
      {"^", "abc", 0, 0, 0},
      {"^", "abc", 1, -1, -1},
      {"^b", "bab", 1, -1, -1},
      {"x|^b", "bab", 1, -1, -1},
      {"[ \t]*$", "ab  ", 0, 2, 4},
      {"[ \t]*$", "ab", 0, 2, 2},
      {"a|ab", "ab", 0, 0, 1},      // the first alternative that leads to a match wins
      {"ab|a", "ab", 0, 0, 2},
      {"(a|ab)(c|bcd)", "abcd", 0, 0, 4},
      {"a+", "caaab", 0, 1, 4},
      {"x*y", "xxxz xy", 0, 5, 7},
      {"\\.", "a.b", 0, 1, 2},
      {"a.c", "abc", 0, 0, 3},
      {"b$", "abab", 0, 3, 4},
      {"a?b", "cb", 0, 1, 2},
      {"(x+x+)+y", "xxxxy", 0, 0, 5},
      {"[a-z]+_[0-9]+", "Foo bar_12 x_9", 0, 4, 10},
      {"[a-z]+_[0-9]+", "Foo bar_12 x_9", 5, 5, 10},
      {"[a-z]+_[0-9]+", "Foo bar_12 x_9", 10, 11, 14},
      {"a{2}", "a{2}", 0, 0, 4},    // braces are plain characters
  };
  // A later `from` does not make a new line start, so `^` from 1 finds nothing. It may still fall
  // inside a word: from 5 the match in "Foo bar_12 x_9" is "ar_12", 5 to 10.
  for (const auto& c : cases) {
    Span m = find(c.pattern, c.subject, c.from);
    EXPECT_EQ(m.start, c.start) << c.pattern << " in " << c.subject << " from " << c.from;
    EXPECT_EQ(m.end, c.end) << c.pattern << " in " << c.subject << " from " << c.from;
  }
}

TEST(Regex, NulBytesAndEightBitBytesAreOrdinary) {
  // The explicit length keeps the bytes after the NUL; built from the bare literal, the string
  // would end at "ab".
  std::string line("ab\0cd\xE9", 6);
  EXPECT_EQ(find("cd", line).start, 3);
  EXPECT_EQ(find("b.c", line).start, 1);
  EXPECT_EQ(find("\xE9$", line).start, 5);
  EXPECT_EQ(find("[\xE0-\xEF]", line).start, 5);
}

TEST(Regex, GroupsFollowTheLastIteration) {
  auto re = must_compile("(a|(b))+c");
  std::string s = "xbac";
  // Group n has its start at 2n and its end at 2n+1, with the whole match as group 0. In "xbac"
  // the first iteration takes "b" at 1 and sets both groups; the second takes "a" at 2 and
  // overwrites only group 1.
  std::array<int64_t, 2 * GROUPS> g{};
  ASSERT_TRUE(search_groups(*re, bytes(s), 4, 0, g));
  EXPECT_EQ(g[0], 1);
  EXPECT_EQ(g[1], 4);
  EXPECT_EQ(g[2], 2);  // group 1: the last iteration, "a"
  EXPECT_EQ(g[3], 3);
  EXPECT_EQ(g[4], 1);  // group 2: set by the first iteration and kept
  EXPECT_EQ(g[5], 2);
}

TEST(Regex, BackwardFindsTheLastNonEmptyStartBeforeAPosition) {
  struct Case {
    const char* pattern;
    const char* subject;
    // An exclusive bound on the start alone: with "ab ab ab", 4 still allows the match at 3 to 5,
    // while 3 rules it out and leaves 0 to 2.
    int before;
    int start, end;
  } cases[] = {
      {"ab", "ab ab ab", 8, 6, 8},
      {"ab", "ab ab ab", 6, 3, 5},
      {"ab", "ab ab ab", 4, 3, 5},  // the match may reach past the point
      {"ab", "ab ab ab", 3, 0, 2},
      {"a*", "baab", 4, 2, 3},      // at each start the greedy match is taken
      {"x*", "abc", 3, -1, -1},     // only empty matches
      {"^a", "aaa", 3, 0, 1},
      {"a$", "aaa", 3, 2, 3},
      {"a$", "aaa", 2, -1, -1},
  };
  for (const auto& c : cases) {
    auto re = must_compile(c.pattern);
    std::string s = c.subject;
    Span m;
    bool found = search_backward(*re, bytes(s), static_cast<int64_t>(s.size()), c.before, m);
    // `m` is read only after a hit, so the test does not depend on what a failed search leaves in
    // it.
    EXPECT_EQ(found ? m.start : -1, c.start) << c.pattern << " in " << s << " before " << c.before;
    EXPECT_EQ(found ? m.end : -1, c.end) << c.pattern << " in " << s << " before " << c.before;
  }
}

// The included rows fill this by position, so the field order has to match the order of values in
// the fixture.
struct FixtureRow {
  const char* pattern;
  const char* subject;
  int from;
  int start, end;
};

const FixtureRow kFixture[] = {
#include "search/regex_fixture.inc"
};

TEST(RegexDifferential, FixtureOfSpansFromAnotherEngine) {
  int checked = 0;
  for (const auto& row : kFixture) {
    std::string error;
    auto re = compile(row.pattern, error);
    ASSERT_TRUE(re) << row.pattern << ": " << error;
    std::string s = row.subject;
    Span m;
    bool found = search(*re, bytes(s), static_cast<int64_t>(s.size()), row.from, m);
    EXPECT_EQ(found ? m.start : -1, row.start) << row.pattern << " in \"" << s << "\" from " << row.from;
    EXPECT_EQ(found ? m.end : -1, row.end) << row.pattern << " in \"" << s << "\" from " << row.from;
    ++checked;
  }
  // Without this an empty or cut-off fixture would pass, since the loop would have nothing to
  // compare.
  EXPECT_GT(checked, 1000);
}

// Random patterns of the shared syntax, built so that * and + only apply to
// pieces that cannot match the empty string.
class PatternMaker {
 public:
  // A fixed seed gives the same patterns and subjects on each run, so a failure can be reproduced.
  explicit PatternMaker(uint32_t seed) : rng_(seed) {}

  std::string make() {
    groups_ = 0;
    bool width = false;
    return expr(0, width);
  }

  // Each pattern character that is not an operator goes into the pool three more times, to make
  // matches likelier. For `ab*` the pool is "abcx-_].aaabbb", so 'a' has 4 chances in 14. The
  // length is 0 to 12, so empty subjects occur too.
  std::string subject(const std::string& pattern) {
    std::string pool = "abcx-_].";
    for (char c : pattern)
      if (std::string("\\^$()|*+?[]").find(c) == std::string::npos) pool += std::string(3, c);
    std::string s;
    int n = pick(13);
    for (int i = 0; i < n; ++i) s += pool[pick(static_cast<int>(pool.size()))];
    return s;
  }

  // Gives 0 to n-1; `n` must be above zero, because the remainder is undefined otherwise.
  int pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

 private:
  // Patterns, subjects and positions all draw from here, so one added or removed draw changes
  // every case after it.
  std::mt19937 rng_;
  int groups_ = 0;

  // Sets `width` to true when the atom cannot match the empty string; callers rely on that before
  // adding `*` or `+`. Where a group is not allowed, its share of the draw falls through to the
  // anchors.
  std::string atom(int depth, bool& width) {
    static const char* classes[] = {"[abc]", "[a-c]", "[^a-c]", "[]x]", "[a-]", "[^]x]", "[-_]", "[b-x]"};
    int r = pick(100);
    width = true;
    if (r < 45) return std::string(1, "abcx-_"[pick(6)]);
    if (r < 55) return ".";
    if (r < 70) return classes[pick(8)];
    if (r < 75) return "\\.";
    // The count goes up before the recursion, so nested groups are included and the total stays
    // within the nine that `compile` accepts.
    if (depth < 2 && r < 93 && groups_ < 9) {
      ++groups_;
      return "(" + expr(depth + 1, width) + ")";
    }
    width = false;
    return pick(2) ? "^" : "$";
  }

  std::string piece(int depth, bool& width) {
    std::string a = atom(depth, width);
    if (a == "^" || a == "$") return a;
    int r = pick(100);
    // If the atom can be empty, a draw below 30 falls through both tests and ends up adding `?`,
    // which is legal on an empty operand. At most one operator is added, so "nested *?+" cannot
    // arise.
    if (r < 15 && width) {
      width = false;
      return a + "*";
    }
    // `width` stays true here: one or more copies of something non-empty are still non-empty.
    if (r < 30 && width) return a + "+";
    if (r < 40) {
      width = false;
      return a + "?";
    }
    return a;
  }

  // A branch has width if one of its pieces has, and the whole only if every branch has. So
  // `ab?|c` may be repeated, but `a?|c` may not, since its first branch can be empty.
  std::string expr(int depth, bool& width) {
    int branches = pick(10) < 7 ? 1 : 2 + pick(2);
    std::string out;
    width = true;
    for (int b = 0; b < branches; ++b) {
      if (b) out += '|';
      // Only groups may have branches without pieces, giving forms like `()` or `(a|)`; at the top
      // each branch has one to four.
      int n = depth ? pick(4) : 1 + pick(4);
      bool any = false;
      for (int i = 0; i < n; ++i) {
        bool w = false;
        out += piece(depth, w);
        any = any || w;
      }
      width = width && any;
    }
    return out;
  }
};

TEST(RegexDifferential, RandomPatternsAgreeWithPosixAndTheThreadSimulation) {
  PatternMaker maker(12345);
  int posixCompared = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string pattern = maker.make();
    std::string error;
    auto re = compile(pattern, error);
    ASSERT_TRUE(re) << pattern << ": " << error;
    regex_t posix;
    // `REG_NOSUB` is enough because only match or no match can be compared: POSIX takes the
    // longest match, 0 to 2 for `a|ab` in "ab", where this engine takes the first alternative, 0
    // to 1.
    bool havePosix = regcomp(&posix, pattern.c_str(), REG_EXTENDED | REG_NOSUB) == 0;
    for (int k = 0; k < 4; ++k) {
      std::string s = maker.subject(pattern);
      int64_t len = static_cast<int64_t>(s.size());
      // The added one lets the search start at the very end of the subject, where only an empty
      // match is possible.
      int64_t from = maker.pick(static_cast<int>(len) + 1);
      Span m;
      bool found = search(*re, bytes(s), len, from, m);
      std::array<int64_t, 2 * GROUPS> g{};
      bool simFound = search_groups(*re, bytes(s), len, from, g);
      ASSERT_EQ(found, simFound) << pattern << " in \"" << s << "\" from " << from;
      if (found) {
        EXPECT_EQ(m.start, g[0]) << pattern << " in \"" << s << "\" from " << from;
        EXPECT_EQ(m.end, g[1]) << pattern << " in \"" << s << "\" from " << from;
      }
      if (havePosix) {
        // Searches from 0 because `regexec` is given the whole string. This overwrites `m`, so it
        // has to follow the span checks above.
        bool whole = search(*re, bytes(s), len, 0, m);
        EXPECT_EQ(whole, regexec(&posix, s.c_str(), 0, nullptr, 0) == 0) << pattern << " in \"" << s << "\"";
        ++posixCompared;
      }
      // Backward: the greatest start below the point of a non-empty match,
      // as the simulation finds it starting at each position in turn.
      int64_t before = maker.pick(static_cast<int>(len) + 1);
      int64_t expect = -1, expectEnd = -1;
      for (int64_t p = before - 1; p >= 0; --p) {
        // `search_groups` may find a match that starts after `p`, so the start is compared as
        // well; `g[1] > p` drops empty matches. With `before` at 0 the loop does not run and no
        // match is expected.
        if (search_groups(*re, bytes(s), len, p, g) && g[0] == p && g[1] > p) {
          expect = p;
          expectEnd = g[1];
          break;
        }
      }
      bool back = search_backward(*re, bytes(s), len, before, m);
      EXPECT_EQ(back ? m.start : -1, expect) << pattern << " in \"" << s << "\" before " << before;
      EXPECT_EQ(back ? m.end : -1, expectEnd) << pattern << " in \"" << s << "\" before " << before;
    }
    if (havePosix) regfree(&posix);
  }
  // At most 12000 comparisons are possible, four for each of 3000 patterns; the floor shows that
  // `regcomp` did not turn most of them away.
  EXPECT_GT(posixCompared, 5000);
}

TEST(RegexLimits, LongLinesAndHardPatternsNeedNoDeepStack) {
  // None of these recurse per character or backtrack: a long line cannot
  // overflow the stack and nested repetitions cannot blow up.
  std::string big(5 << 20, 'a');
  big += 'b';
  EXPECT_EQ(find("(a|aa)*b", big).end, static_cast<int64_t>(big.size()));
  EXPECT_EQ(find("a*b", big, 1).start, 1);
  // No 'c' exists, so a search that began again at each of the five million positions would take
  // quadratic time.
  EXPECT_EQ(find("[ab]*c", big).start, -1);
  std::string a10k(10000, 'a');
  // With no 'b' to end on, a backtracking matcher would try every way of splitting the run into
  // ones and twos, a number that grows exponentially.
  EXPECT_EQ(find("(a|aa)*b", a10k).start, -1);
  std::string x5k(5000, 'x');
  EXPECT_EQ(find("(x+x+)+y", x5k).start, -1);
  EXPECT_EQ(find("(x+x+)+", x5k).end, 5000);
}

TEST(RegexLimits, AutomatonStaysBoundedOnPatternsWithManyStates) {
  // [ab]*a[ab]^12 needs thousands of states; the table is rebuilt as it fills.
  std::string p = "[ab]*a";
  // Whether a match can end here depends on which of the last 13 bytes were 'a', so a full
  // deterministic table would need about 2^13 = 8192 states, well over the bound checked below.
  for (int i = 0; i < 12; ++i) p += "[ab]";
  auto re = must_compile(p);
  ASSERT_TRUE(re);
  std::mt19937 rng(7);
  std::string s;
  for (int i = 0; i < 50000; ++i) s += "ab"[rng() % 2];
  s += "b";
  Span m;
  std::array<int64_t, 2 * GROUPS> g{};
  ASSERT_EQ(search(*re, bytes(s), static_cast<int64_t>(s.size()), 0, m),
            search_groups(*re, bytes(s), static_cast<int64_t>(s.size()), 0, g));
  EXPECT_EQ(m.start, g[0]);
  EXPECT_EQ(m.end, g[1]);
  // Read after the search, since it is the search over the random text that fills the table.
  EXPECT_LE(re->firstMatch->states(), 4097u);
}

TEST(Regex, MetaCharacters) {
  for (char c : std::string("^$.[()|?+*\\")) EXPECT_TRUE(is_meta(c)) << c;
  // Braces count as ordinary, in line with the `a{2}` row above, and '-' has a special meaning
  // only inside brackets.
  for (char c : std::string("ab]{}-_ ")) EXPECT_FALSE(is_meta(c)) << c;
}

}  // namespace
}  // namespace quern::regex
