// The command table: the halving search, name lookups and the shared stand-ins.
#include <gtest/gtest.h>

#include <string>

#include "dispatch/command_table.h"
#include "dispatch/loop.h"
#include "support/harness.h"

namespace quern {
namespace {

// Plain search from the front, so that the expected positions do not rest on the halving search
// being tested. Gives -1 for an unknown name.
int index_of(std::string_view name) {
  const CommandEntry* table = command_table();
  for (int i = 0; i < COMMAND_COUNT; ++i) {
    if (table[i].name == name) return i;
  }
  return -1;
}

// An exact name must give its own index with and without the nearest flag. That also demands a
// sorted table without repeated names, since only one of two equal names could be found at its own
// place.
TEST(CommandTable, EveryNameFindsItself) {
  const CommandEntry* table = command_table();
  for (int i = 0; i < COMMAND_COUNT; ++i) {
    EXPECT_EQ(command_find(table[i].name), i) << table[i].name;
    EXPECT_EQ(command_find(table[i].name, true), i) << table[i].name;
    EXPECT_EQ(command_by_name(table[i].name), table[i].fn) << table[i].name;
  }
}

// With the flag set, a missing name gives the last entry that sorts before it, or entry 0 if there
// is none. "kill-region-" sorts after "kill-region" but before "kill-region-to-clipboard", so it
// gives the first of them.
TEST(CommandTable, FindsTheEndsAndNothingBetween) {
  struct Case {
    const char* name;
    int exact;
    int nearest;
  };
  const int killRegion = index_of("kill-region-to-clipboard");
  const int last = COMMAND_COUNT - 1;
  const Case cases[] = {
      {"%-crash-check", 0, 0},
      {"zap-to-char", last, last},
      {"kill-rz", -1, killRegion},           // between kill-region-to-clipboard and kill-velm
      {"kill-region-", -1, index_of("kill-region")},
      {"", -1, 0},                           // below the first name
      {"!", -1, 0},
      {"zzz", -1, last},                     // above the last name
      {"Find-file", -1, index_of("%-zzzzz")},  // byte order: capitals sort before letters
      {"find-file ", -1, index_of("find-file")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(command_find(c.name), c.exact) << c.name;
    EXPECT_EQ(command_find(c.name, true), c.nearest) << c.name;
  }
  // Makes sure the two names really are neighbours, which the "kill-rz" row relies on.
  EXPECT_EQ(killRegion + 1, index_of("kill-velm"));
}

// Map names sit in the table without a function, so command_by_name gives null for them just as
// for an unknown name; only command_find tells the two apart.
TEST(CommandTable, MapNamesHaveNoCommand) {
  for (const char* name : {"c-x 4 prefix", "c-x prefix", "esc prefix", "help"}) {
    EXPECT_GE(command_find(name), 0) << name;
    EXPECT_EQ(command_by_name(name), nullptr) << name;
  }
  EXPECT_EQ(command_by_name("no-such-command"), nullptr);
}

TEST(CommandTable, CommandsOfTheLoopAndTheStandIns) {
  struct Case {
    const char* name;
    CommandFn fn;
  };
  const Case cases[] = {
      {"rescan", rescan},
      {"universal-argument", universal_argument},
      {"digit-argument", digit_argument},
      {"negative-argument", negative_argument},
      {"self-insert-command", self_insert_command},
      {"quoted-insert", quoted_insert},
      {"keyboard-quit", keyboard_quit},
      {"%-zzzzz", cmd_nothing},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(command_by_name(c.name), c.fn) << c.name;
  }
  // The way back from function to name; a null function gives an empty name.
  EXPECT_EQ(command_name(rescan), "rescan");
  EXPECT_EQ(command_name(self_insert_command), "self-insert-command");
  EXPECT_EQ(command_name(cmd_nothing), "%-zzzzz");
  EXPECT_EQ(command_name(nullptr), "");
  EXPECT_EQ(cmd_nothing(0, 1), TRUE);
}

TEST(CommandTable, TheStandInSaysSoAndFails) {
  // The command reports through the current editor, so one must exist before the direct call
  // below.
  test::TestEditor te;
  EXPECT_EQ(cmd_not_available(0, 1), FALSE);
  EXPECT_EQ(te.last_message(), "This function not available.");
  te.keys("M-x w o r d - w r a p - m o d e RET");  // not available here, by design
  EXPECT_EQ(te.last_message(), "This function not available.");
}

}  // namespace
}  // namespace quern
