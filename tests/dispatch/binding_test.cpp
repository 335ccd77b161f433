/*
 * Runs commands by name and rebinds keys the way a user does, through M-x and its questions, and
 * also through the functions beneath them. Input is first queued and then run: queue and
 * queue_typed only line keys up, while type, keys and run_until_idle also work them off. A result
 * is read either from the messages or by looking the key up in the maps again.
 */
#include <gtest/gtest.h>

#include "dispatch/binding.h"
#include "dispatch/command_table.h"
#include "dispatch/keys.h"
#include "dispatch/loop.h"
#include "frontend/input_queue.h"
#include "minibuffer/echo.h"
#include "support/harness.h"

namespace quern {
namespace {

// Follows a key sequence from one of the table's maps. A null from map_lookup means a prefix key,
// and map_last_prefix then gives the map found by that same lookup, so no other lookup on the map
// may come between. A sequence that ends on a prefix key gives null.
CommandFn lookup_keys(test::TestEditor& t, int mapIndex, const char* names) {
  KeyMap* map = t.editor().dispatch.maps.table[mapIndex].map;
  CommandFn fn = nullptr;
  std::vector<int> keys = parse_key_names(names).value();
  for (int key : keys) {
    fn = map_lookup(map, key);
    if (!fn) map = map_last_prefix(map);
  }
  return fn;
}

TEST(Binding, ExecuteExtendedCommandRunsByName) {
  test::TestEditor t;
  t.queue("M-x");
  t.type("toggle-visible-bell\r");
  EXPECT_EQ(t.last_message(), "Visible bell is enabled.");
  EXPECT_EQ(t.editor().prompt.lastCommand, "toggle-visible-bell");
}

TEST(Binding, UnknownNameIsOfferedAgain) {
  test::TestEditor t;
  t.queue("M-x");
  t.queue("n o p e RET");  // ambiguous nothing: "[No Match!]" note, prompt stays
  // The refused name is still in the prompt, so it is cleared first; TAB then completes the
  // shorter text to the full command name.
  t.queue("C-a C-k t o g g l e - v i s TAB RET");
  t.run_until_idle();
  auto& m = t.messages();
  EXPECT_NE(std::find(m.begin(), m.end(), "[No Match!]"), m.end());
  EXPECT_EQ(t.last_message(), "Visible bell is enabled.");
}

TEST(Binding, AnArgumentShowsInThePromptAndReachesTheCommand) {
  test::TestEditor t;
  t.queue("C-u 3 M-x");
  t.type("self-insert-command\r");
  EXPECT_EQ(t.messages().back().rfind("3 M-x ", 0), std::string::npos);  // the command ran
  EXPECT_EQ(t.text().size(), 4u) << t.text();  // three copies of the last key, then the line end
}

TEST(Binding, GlobalSetKeyInteractively) {
  test::TestEditor t;
  // C-c is inside a range of "*" and unbound, so the sequence ends there.
  t.queue("M-x");
  // The name is only queued, because the command goes on to ask for a key and then for a second
  // name. All of that input has to be in line before anything runs.
  t.queue_typed("global-set-key\r");
  t.queue("C-c");
  t.type("toggle-visible-bell\r");
  EXPECT_EQ(lookup_keys(t, MAP_FUNDAMENTAL, "C-c"), toggle_visible_bell);
  t.keys("C-c");
  EXPECT_EQ(t.last_message(), "Visible bell is enabled.");
}

TEST(Binding, EvaluatorBindingMakesAPrefixOfABoundKey) {
  test::TestEditor t;
  KeyMap* star = t.editor().dispatch.maps.table[MAP_FUNDAMENTAL].map;
  ASSERT_EQ(bind_keys_by_name(star, "toggle-visible-bell", {CTRL('C')}), TRUE);
  EXPECT_EQ(lookup_keys(t, MAP_FUNDAMENTAL, "C-c"), toggle_visible_bell);
  // A key cannot be a command and a prefix at once: binding C-c a replaces the command on C-c with
  // a map that holds "a".
  ASSERT_EQ(bind_keys_by_name(star, "toggle-extended", {CTRL('C'), 'a'}), TRUE);
  EXPECT_EQ(lookup_keys(t, MAP_FUNDAMENTAL, "C-c"), nullptr) << "C-c became a prefix";
  EXPECT_EQ(lookup_keys(t, MAP_FUNDAMENTAL, "C-c a"), toggle_extended);
  t.keys("C-c a");
  EXPECT_EQ(t.last_message(), "toggle-extended true");
  EXPECT_EQ(bind_keys_by_name(star, "no-such-thing", {CTRL('C')}), FALSE);
  EXPECT_EQ(t.last_message(), "[No matching function: no-such-thing]");
}

TEST(Binding, AKeyBoundToTheEscPrefixIsASecondEsc) {
  test::TestEditor t;
  KeyMap* star = t.editor().dispatch.maps.table[MAP_FUNDAMENTAL].map;
  // "esc prefix" names a key map and not a command, so F5 becomes a prefix key that leads where
  // ESC does, and F5 x acts as M-x.
  ASSERT_EQ(bind_keys_by_name(star, "esc prefix", {KEY_F1 + 4}), TRUE);
  t.queue("F5 x");
  t.type("toggle-visible-bell\r");
  EXPECT_EQ(t.last_message(), "Visible bell is enabled.");
}

TEST(Binding, UnsetReturnsTheKeyToTheFallback) {
  test::TestEditor t;
  t.queue("M-x");
  t.queue_typed("global-unset-key\r");
  t.keys("C-q");
  // C-q lies inside a range of the map, so without a binding it gives rescan and not the
  // self-insert default.
  EXPECT_EQ(lookup_keys(t, MAP_FUNDAMENTAL, "C-q"), rescan);
  t.keys("C-q");
  EXPECT_EQ(t.text(), "") << "C-q now does nothing";
}

TEST(Binding, LocalSetKeyWithoutModesChangesTheFundamentalMap) {
  test::TestEditor t;
  t.queue("M-x");
  t.queue_typed("local-set-key\r");
  t.queue("C-c");
  t.type("toggle-visible-bell\r");
  // The buffer has no mode beyond the fundamental one, so the local binding ends up in that map.
  EXPECT_EQ(lookup_keys(t, MAP_FUNDAMENTAL, "C-c"), toggle_visible_bell);
}

TEST(Binding, DefineKeyNamesTheMap) {
  test::TestEditor t;
  t.queue("M-x");
  // The wrong map name ends the command before it asks for a key.
  t.type("define-key\rnope\r");
  EXPECT_EQ(t.last_message(), "Unknown map nope");
  t.queue("M-x");
  t.queue_typed("define-key\rc-x prefix\r");
  t.queue("C-z");
  t.type("toggle-visible-bell\r");
  // The binding was made in the C-x map itself and is reached here from the fundamental map
  // through C-x.
  EXPECT_EQ(lookup_keys(t, MAP_FUNDAMENTAL, "C-x C-z"), toggle_visible_bell);
}

TEST(Binding, QueuedCommandsRunByName) {
  test::TestEditor t;
  queue_command(KEXTEND, "toggle-visible-bell");
  t.run_until_idle();
  EXPECT_EQ(t.last_message(), "Visible bell is enabled.");
  queue_command(KEXTENDMENU, "no-such-command");
  t.run_until_idle();
  EXPECT_EQ(t.messages()[t.messages().size() - 1], "[No Match!]");
  EXPECT_EQ(t.beeps(), 1);
}

TEST(Binding, AnOverlongQueuedNameIsRefusedWhole) {
  test::TestEditor t;
  // Two hundred characters are more than a command name may have. The name must not be cut to fit,
  // nor may its letters run on as typed keys.
  queue_command(KEXTEND, std::string(200, 'a'));
  t.run_until_idle();
  EXPECT_EQ(t.text(), "") << "nothing of the name reaches the buffer";
  EXPECT_EQ(t.last_message(), "[No Match!]");
}

TEST(Binding, ToggleExtendedOffersTheLastCommand) {
  test::TestEditor t;
  t.queue("M-x");
  t.type("toggle-extended\r");
  EXPECT_EQ(t.last_message(), "toggle-extended true");
  t.queue("M-x");
  // An empty answer runs toggle-extended a second time, which turns the setting back to false.
  t.type("\r");  // the offered name is the answer
  EXPECT_EQ(t.last_message(), "toggle-extended false");
}

}  // namespace
}  // namespace quern
