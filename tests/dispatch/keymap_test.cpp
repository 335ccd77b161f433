// Key maps: lookup, widening, splitting and growth, and the initial bindings of every map.
#include <gtest/gtest.h>

#include <string>

#include "dispatch/command_table.h"
#include "dispatch/keymap.h"
#include "edit/match.h"
#include "dispatch/keys.h"
#include "dispatch/loop.h"
#include "support/harness.h"

namespace quern {
namespace {

// Only the addresses of these two matter: the tests compare the pointers a lookup returns and do
// not run them.
int cmd_a(int, int) { return TRUE; }
int cmd_b(int, int) { return TRUE; }

// Both ends belong to the range, so {'m', 'm'} is a single key. The defaulted comparison lets
// whole vectors of ranges be compared at once.
struct Range {
  int first;
  int last;
  bool operator==(const Range&) const = default;
};

// Keeps the order of the elements, so comparing the result also checks that they stay sorted by
// key.
std::vector<Range> ranges_of(const KeyMap& map) {
  std::vector<Range> out;
  for (const KeyMapElement& e : map.elements) out.push_back({e.first, e.last});
  return out;
}

// A map owned by `maps` with the given elements, each key bound to cmd_a.
KeyMap* make_map(KeyMaps& maps, int capacity, std::vector<Range> ranges) {
  auto map = std::make_unique<KeyMap>();
  // Capacity is a number the map carries for its own growth rule, not the size of the vector, so a
  // test can set it to make the next new element either fit or force growth.
  map->capacity = capacity;
  map->defaultCommand = rescan;
  for (Range r : ranges) {
    KeyMapElement e;
    e.first = r.first;
    e.last = r.last;
    // One command slot for each key, both ends included: c to e gives 'e' - 'c' + 1 = 3 slots.
    e.commands.assign(r.last - r.first + 1, cmd_a);
    map->elements.push_back(std::move(e));
  }
  maps.all.push_back(std::move(map));
  // The local pointer is empty after the move, so the address is read back from the owner. It
  // stays valid when more maps are added, because only the owning pointers move and not the maps.
  return maps.all.back().get();
}

TEST(KeyMap, KeysOutsideEveryElementGiveTheDefault) {
  KeyMaps maps;
  KeyMap* map = make_map(maps, 2, {{'c', 'e'}, {'m', 'm'}});
  // The int{} forms give the list a single type, which it needs with the int 0x180 among the
  // characters. The keys b, f, l and n lie directly beside the two elements, where an end that is
  // off by one would show.
  for (int key : {int{'a'}, int{'b'}, int{'f'}, int{'l'}, int{'n'}, 0x180}) {
    EXPECT_EQ(map_lookup(map, key), rescan) << key_name(key);
  }
  for (int key : {'c', 'e', 'm'}) {
    EXPECT_EQ(map_lookup(map, key), cmd_a) << key_name(key);
  }
}

// A new key up to 4 away from an element widens it, and the nearer element is taken. "i" is 4 from
// e and 4 from m, and the tie goes to the lower one; "j" is 5 from e but 3 from m. "r" is 5 above
// m and gets an element of its own, put in at its sorted place.
TEST(KeyMap, BindingNearARangeWidensIt) {
  struct Case {
    int key;
    std::vector<Range> after;
  };
  // Elements c..e and m..m; capacity 3.
  const Case cases[] = {
      {'h', {{'c', 'h'}, {'m', 'm'}}},            // 3 above e: e widens upward
      {'i', {{'c', 'i'}, {'m', 'm'}}},            // 4 above e, 4 below m: the lower one wins
      {'j', {{'c', 'e'}, {'j', 'm'}}},            // nearer to m
      {'a', {{'a', 'e'}, {'m', 'm'}}},            // 2 below c
      {'q', {{'c', 'e'}, {'m', 'q'}}},            // 4 above m
      {'r', {{'c', 'e'}, {'m', 'm'}, {'r', 'r'}}},  // too far: an element of its own
      {'(', {{'(', '('}, {'c', 'e'}, {'m', 'm'}}},
  };
  for (const Case& c : cases) {
    KeyMaps maps;
    // A fresh map for each row, since binding changes it. Capacity 3 leaves room for one more
    // element, so growth plays no part here.
    KeyMap* map = make_map(maps, 3, {{'c', 'e'}, {'m', 'm'}});
    // The result is dropped because the call is made for what it notes in the map. In these tests
    // map_bind always follows a lookup of the same key in the same map; keep the pair together and
    // in this order.
    map_lookup(map, c.key);
    ASSERT_EQ(map_bind(maps, map, c.key, cmd_b, nullptr), TRUE);
    EXPECT_EQ(ranges_of(*map), c.after) << key_name(c.key);
    EXPECT_EQ(map_lookup(map, c.key), cmd_b) << key_name(c.key);
  }
}

TEST(KeyMap, WideningFillsTheGapWithTheDefault) {
  KeyMaps maps;
  KeyMap* map = make_map(maps, 1, {{'c', 'e'}});
  // A default other than rescan shows that the gap is filled with the map's own default and not
  // with a fixed command.
  map->defaultCommand = self_insert_command;
  map_lookup(map, 'h');
  ASSERT_EQ(map_bind(maps, map, 'h', cmd_b, nullptr), TRUE);
  // The element c..e grows by three slots: f and g get the default and h the new command.
  EXPECT_EQ(ranges_of(*map), (std::vector<Range>{{'c', 'h'}}));
  EXPECT_EQ(map_lookup(map, 'f'), self_insert_command);
  EXPECT_EQ(map_lookup(map, 'g'), self_insert_command);
  EXPECT_EQ(map_lookup(map, 'e'), cmd_a);
  EXPECT_EQ(map_lookup(map, 'h'), cmd_b);
}

TEST(KeyMap, RebindingInsideAnElementKeepsItsShape) {
  KeyMaps maps;
  KeyMap* map = make_map(maps, 1, {{'c', 'e'}});
  map_lookup(map, 'd');
  ASSERT_EQ(map_bind(maps, map, 'd', cmd_b, nullptr), TRUE);
  // The key already has a slot, so only that slot is overwritten and no range moves.
  EXPECT_EQ(ranges_of(*map), (std::vector<Range>{{'c', 'e'}}));
  EXPECT_EQ(map_lookup(map, 'c'), cmd_a);
  EXPECT_EQ(map_lookup(map, 'd'), cmd_b);
}

// A null command asks for a prefix key, and a null map with it asks for a new one. That map is
// empty, has capacity 4 and falls back to rescan, and it belongs to the same owner as the others.
TEST(KeyMap, APrefixWithoutAMapGetsAFreshEmptyOne) {
  KeyMaps maps;
  KeyMap* map = make_map(maps, 1, {{'c', 'e'}});
  map_lookup(map, 'd');
  ASSERT_EQ(map_bind(maps, map, 'd', nullptr, nullptr), TRUE);
  EXPECT_EQ(map_lookup(map, 'd'), nullptr);
  // Answers for the lookup just made, so it must come directly after the lookup of the prefix key.
  KeyMap* fresh = map_last_prefix(map);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->capacity, 4);
  EXPECT_TRUE(fresh->elements.empty());
  EXPECT_EQ(fresh->defaultCommand, rescan);
  EXPECT_EQ(maps.all.back().get(), fresh);

  // Binding the prefix key to a command drops its prefix map.
  map_lookup(map, 'd');
  ASSERT_EQ(map_bind(maps, map, 'd', cmd_b, nullptr), TRUE);
  EXPECT_EQ(map_lookup(map, 'd'), cmd_b);
  // The last lookup ended on a command, so no prefix map is left to report, not even the one that
  // was bound here before.
  EXPECT_EQ(map_last_prefix(map), nullptr);
}

// An element can hold one prefix map only, so a second prefix key inside a..h makes two elements
// of it. The cut keeps the old and the new prefix apart: for f above d it lies before f, giving
// a..e and f..h; for b below d it lies after b, giving a..b and c..h. At the ends, h or a is left
// alone in its element.
TEST(KeyMap, ASecondPrefixInAnElementSplitsIt) {
  struct Case {
    int second;
    std::vector<Range> after;
  };
  // Element a..h with the prefix key d.
  const Case cases[] = {
      {'f', {{'a', 'e'}, {'f', 'h'}}},  // above the old prefix
      {'b', {{'a', 'b'}, {'c', 'h'}}},  // below it
      {'h', {{'a', 'g'}, {'h', 'h'}}},
      {'a', {{'a', 'a'}, {'b', 'h'}}},
  };
  for (const Case& c : cases) {
    KeyMaps maps;
    KeyMap* map = make_map(maps, 1, {{'a', 'h'}});
    // Two different maps, so that a split which swaps them or gives both halves the same one is
    // noticed.
    KeyMap* first = make_map(maps, 1, {{'x', 'x'}});
    KeyMap* second = make_map(maps, 1, {{'y', 'y'}});
    map_lookup(map, 'd');
    ASSERT_EQ(map_bind(maps, map, 'd', nullptr, first), TRUE);
    map_lookup(map, c.second);
    ASSERT_EQ(map_bind(maps, map, c.second, nullptr, second), TRUE);

    EXPECT_EQ(ranges_of(*map), c.after) << key_name(c.second);
    // The map started full with capacity 1, and growth adds 3.
    EXPECT_EQ(map->capacity, 4) << "the split needed a second element";
    // Each lookup is followed at once by its map_last_prefix, since the next lookup replaces the
    // answer.
    EXPECT_EQ(map_lookup(map, 'd'), nullptr);
    EXPECT_EQ(map_last_prefix(map), first);
    EXPECT_EQ(map_lookup(map, c.second), nullptr);
    EXPECT_EQ(map_last_prefix(map), second);
    // The other keys of the old element keep their commands.
    for (int key = 'a'; key <= 'h'; ++key) {
      if (key == 'd' || key == c.second) continue;
      EXPECT_EQ(map_lookup(map, key), cmd_a) << key_name(key);
    }
  }
}

// "e" is only 2 above the element a..c, near enough for widening if it were bound to a command.
// That element already holds the prefix map of b, so e has to start an element of its own.
TEST(KeyMap, APrefixIsNotWidenedIntoAnElementThatHasOne) {
  KeyMaps maps;
  KeyMap* map = make_map(maps, 1, {{'a', 'c'}});
  KeyMap* first = make_map(maps, 1, {});
  map_lookup(map, 'b');
  ASSERT_EQ(map_bind(maps, map, 'b', nullptr, first), TRUE);
  map_lookup(map, 'e');
  ASSERT_EQ(map_bind(maps, map, 'e', nullptr, nullptr), TRUE);
  EXPECT_EQ(ranges_of(*map), (std::vector<Range>{{'a', 'c'}, {'e', 'e'}}));
  map_lookup(map, 'b');
  EXPECT_EQ(map_last_prefix(map), first);
  map_lookup(map, 'e');
  // The new prefix must have its own fresh map; sharing the map of b would make both keys lead to
  // the same bindings.
  EXPECT_NE(map_last_prefix(map), first);
  EXPECT_NE(map_last_prefix(map), nullptr);
}

// The map is reached in three ways: from its table entry, from the parent's prefix key and from
// its own key m. After it has grown, all three must still lead to it.
TEST(KeyMap, GrowthKeepsEveryReference) {
  KeyMaps maps;
  // Both of its two places are taken, so the next key that cannot widen an element forces growth.
  maps.table.push_back({make_map(maps, 2, {{'a', 'a'}, {'m', 'm'}}), "grown"});
  KeyMap* map = maps.table[0].map;
  KeyMap* parent = make_map(maps, 1, {{'p', 'p'}});
  map_lookup(parent, 'p');
  ASSERT_EQ(map_bind(maps, parent, 'p', nullptr, map), TRUE);
  // The map is its own prefix too: growth must not walk that cycle forever.
  map_lookup(map, 'm');
  ASSERT_EQ(map_bind(maps, map, 'm', nullptr, map), TRUE);

  map_lookup(map, 'z');
  // z is 13 above m, too far to widen that element.
  ASSERT_EQ(map_bind(maps, map, 'z', cmd_b, nullptr), TRUE);  // needs a third element
  // 2 places plus the 3 that growth adds.
  EXPECT_EQ(map->capacity, 5);
  EXPECT_EQ(ranges_of(*map), (std::vector<Range>{{'a', 'a'}, {'m', 'm'}, {'z', 'z'}}));
  EXPECT_EQ(map_find(maps, "grown")->map, map);
  EXPECT_STREQ(map_name(maps, map), "grown");
  EXPECT_EQ(map_lookup(parent, 'p'), nullptr);
  // Fetched again through the parent instead of reusing the known pointer, to show that this path
  // sees the new binding too.
  KeyMap* viaParent = map_last_prefix(parent);
  EXPECT_EQ(viaParent, map);
  EXPECT_EQ(map_lookup(viaParent, 'z'), cmd_b);
  EXPECT_EQ(map_lookup(viaParent, 'm'), nullptr);
  EXPECT_EQ(map_last_prefix(viaParent), map);

  // Growing happens in place: the same address comes back, with 5 + 3 = 8 places.
  EXPECT_EQ(map_grow(map), map);
  EXPECT_EQ(map->capacity, 8);
}

// ---- The initial maps.

class InitialMaps : public ::testing::Test {
 protected:
  // Each test gets its own freshly built set of maps, so the bindings added by one are not seen by
  // another. No editor is needed for these.
  void SetUp() override { keymaps_init(maps); }

  // The command reached from the named map through the keys, or null when
  // the sequence ends on a prefix key.
  CommandFn resolve(const char* mapName, const char* keys) {
    Mode* mode = map_find(maps, mapName);
    if (mode == nullptr) return nullptr;
    KeyMap* map = mode->map;
    auto codes = parse_key_names(keys);
    // Key names that cannot be read, or none at all, give null just as an unknown map does. A null
    // result is therefore not proof of a prefix key.
    if (!codes || codes->empty()) return nullptr;
    // All keys but the last must be prefix keys. One that has a command ends the walk with null,
    // since the keys after it could not belong to the same sequence.
    for (size_t i = 0; i + 1 < codes->size(); ++i) {
      if (map_lookup(map, (*codes)[i]) != nullptr) return nullptr;
      map = map_last_prefix(map);
      if (map == nullptr) return nullptr;
    }
    return map_lookup(map, codes->back());
  }

  KeyMaps maps;
};

TEST_F(InitialMaps, TheBindingTablesAreSound) {
  // Each fault becomes a failure of its own, so one run lists all of them.
  for (const std::string& fault : initial_binding_faults()) ADD_FAILURE() << fault;
}

// The rows stand in table order, because the entries are compared by position and the MAP_
// constants are positions in the same table. "overwrite" is the one map with a place but no
// element, so all its keys fall through to the default.
TEST_F(InitialMaps, TableOrderCapacitiesAndDefaults) {
  struct Case {
    const char* name;
    int capacity;
    size_t elements;
    CommandFn fallback;
  };
  const Case cases[] = {
      {"*", 6, 6, self_insert_command},  {"fill", 2, 2, rescan},
      {"indent", 1, 1, rescan},          {"C", 3, 3, rescan},
      {"overwrite", 1, 0, rescan},       {"esc prefix", 8, 8, rescan},
      {"c-x prefix", 6, 6, rescan},      {"c-x 4 prefix", 2, 2, rescan},
      {"help", 2, 2, rescan},            {"dired", 7, 7, rescan},
      {"blist", 6, 6, rescan},           {"modified-fill", 2, 2, rescan},
      {"ww", 2, 2, rescan},              {"ab", 1, 1, rescan},
      {"apropos", 6, 6, self_insert_command},
  };
  // Stops here if the sizes differ, since the loop below would otherwise read past the end of the
  // table.
  ASSERT_EQ(maps.table.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(maps.table[i].name, c.name);
    const KeyMap* map = maps.table[i].map;
    EXPECT_EQ(map->capacity, c.capacity) << c.name;
    EXPECT_EQ(map->elements.size(), c.elements) << c.name;
    EXPECT_EQ(map->defaultCommand, c.fallback) << c.name;
    EXPECT_STREQ(map_name(maps, map), c.name);
  }
  EXPECT_EQ(map_find(maps, "nope"), nullptr);
  EXPECT_EQ(maps.table[MAP_ESC].name, "esc prefix");
  EXPECT_EQ(maps.table[MAP_APROPOS].name, "apropos");
}

// The gaps count as much as the ranges: 0x20 to 0x7E lie in none, so printable keys reach the
// self-insert default, while an unbound control key inside a range gives rescan. The cuts also
// keep the prefix keys apart: C-h (0x08), C-x (0x18) and ESC (0x1B) each lie in a different
// element.
TEST_F(InitialMaps, TheFundamentalMapsElements) {
  const KeyMap* star = map_find(maps, "*")->map;
  EXPECT_EQ(ranges_of(*star), (std::vector<Range>{
                                  {0x00, 0x08}, {0x09, 0x09}, {0x0A, 0x1A}, {0x1B, 0x1F},
                                  {0x7F, 0x7F}, {0x100, 0x180}}));
}

TEST_F(InitialMaps, EveryMapsBindings) {
  // A row with "rescan" says that the key has no binding in that map. A name that starts with '~'
  // is not in the command table and is looked up through unnamed_command instead.
  struct Case {
    const char* map;
    const char* keys;
    const char* command;  // a name of the command table
  };
  const Case cases[] = {
      {"*", "C-@", "set-mark-command"},
      {"*", "C-a", "beginning-of-line"},
      {"*", "C-b", "backward-char"},
      {"*", "C-d", "delete-char"},
      {"*", "C-e", "end-of-line"},
      {"*", "C-f", "forward-char"},
      {"*", "C-g", "keyboard-quit"},
      {"*", "C-i", "half-tab"},
      {"*", "C-j", "newline-and-indent"},
      {"*", "C-k", "kill-line"},
      {"*", "C-l", "recenter"},
      {"*", "C-m", "newline"},
      {"*", "C-n", "next-line"},
      {"*", "C-o", "open-line"},
      {"*", "C-p", "previous-line"},
      {"*", "C-q", "quoted-insert"},
      {"*", "C-r", "isearch-backward"},
      {"*", "C-s", "isearch-forward"},
      {"*", "C-t", "transpose-chars"},
      {"*", "C-u", "universal-argument"},
      {"*", "C-v", "scroll-up"},
      {"*", "C-w", "kill-region"},
      {"*", "C-y", "yank"},
      {"*", "C-z", "shell-window"},
      {"*", "DEL", "delete-backward-char"},
      {"*", "C-c", "rescan"},  // inside a range, unbound
      {"*", "C-]", "rescan"},
      {"*", "F10", "rescan"},
      {"*", "a", "self-insert-command"},
      {"*", "SPC", "self-insert-command"},
      {"*", "0351", "self-insert-command"},
      {"*", "Home", "beginning-of-line"},
      {"*", "Down-Arrow", "next-line"},
      {"*", "Up-Arrow", "previous-line"},
      {"*", "Left-Arrow", "backward-char"},
      {"*", "Right-Arrow", "forward-char"},
      {"*", "Page-Up", "scroll-down"},
      {"*", "Page-Down", "scroll-up"},
      {"*", "End", "end-of-line"},
      {"*", "Delete", "delete-char"},
      {"*", "Insert", "overwrite-mode"},
      {"*", "Control-Left", "backward-word"},
      {"*", "Control-Right", "forward-word"},
      {"*", "Control-PgUp", "beginning-of-buffer"},
      {"*", "Control-PgDn", "end-of-buffer"},
      {"*", "Control-Home", "backward-paragraph"},
      {"*", "Control-End", "forward-paragraph"},
      {"*", "kextend", "~extended-key-runner"},
      {"*", "kextendmenu", "~extended-key-runner"},
      {"*", "Backspace", "delete-backward-char"},
      {"*", "MBackspace", "backward-kill-word"},
      {"*", "Shift-Left", "scroll-left"},
      {"*", "Shift-Right", "scroll-right"},
      {"*", "krefresh", "%-zzzzz"},
      {"*", "Shift-Up", "scroll-down"},
      {"*", "Shift-Down", "scroll-up"},
      // Prefix chains from the fundamental map.
      {"*", "C-x C-f", "find-file"},
      {"*", "C-x 4 f", "find-file-other-window"},
      {"*", "C-x 4 C-f", "find-file-other-window"},
      {"*", "C-h f", "describe-function"},
      {"*", "ESC x", "execute-extended-command"},
      {"*", "ESC C-g", "keyboard-quit"},
      {"*", "C-x y", "rescan"},
      {"*", "ESC ESC", "rescan"},
      {"esc prefix", "C-v", "scroll-other-window"},
      {"esc prefix", "SPC", "just-one-space"},
      {"esc prefix", "!", "shell-command"},
      {"esc prefix", "%", "query-replace"},
      {"esc prefix", "-", "negative-argument"},
      {"esc prefix", "0", "digit-argument"},
      {"esc prefix", "5", "digit-argument"},
      {"esc prefix", "9", "digit-argument"},
      {"esc prefix", "<", "beginning-of-buffer"},
      {"esc prefix", ">", "end-of-buffer"},
      {"esc prefix", "[", "backward-paragraph"},
      {"esc prefix", "\\", "delete-horizontal-space"},
      {"esc prefix", "]", "forward-paragraph"},
      {"esc prefix", "^", "delete-indentation"},
      {"esc prefix", "a", "search-again"},
      {"esc prefix", "b", "backward-word"},
      {"esc prefix", "c", "capitalize-word"},
      {"esc prefix", "d", "kill-word"},
      {"esc prefix", "f", "forward-word"},
      {"esc prefix", "k", "kill-whole-line"},
      {"esc prefix", "l", "downcase-word"},
      {"esc prefix", "m", "back-to-indentation"},
      {"esc prefix", "n", "next-buffer-in-list"},
      {"esc prefix", "p", "previous-buffer-in-list"},
      {"esc prefix", "q", "fill-paragraph"},
      {"esc prefix", "r", "search-backward"},
      {"esc prefix", "s", "search-forward"},
      {"esc prefix", "t", "transpose-words"},
      {"esc prefix", "u", "upcase-word"},
      {"esc prefix", "v", "scroll-down"},
      {"esc prefix", "w", "copy-region-as-kill"},
      {"esc prefix", "y", "yank-pop"},
      {"esc prefix", "z", "zap-to-char"},
      {"esc prefix", "~", "toggle-modified-state"},
      {"esc prefix", "DEL", "backward-kill-word"},
      {"esc prefix", "\"", "rescan"},
      {"esc prefix", "e", "rescan"},
      {"c-x prefix", "C-b", "list-buffers"},
      {"c-x prefix", "C-c", "save-buffers-kill-velm"},
      {"c-x prefix", "C-g", "keyboard-quit"},
      {"c-x prefix", "C-l", "downcase-region"},
      {"c-x prefix", "C-o", "delete-blank-lines"},
      {"c-x prefix", "C-q", "toggle-read-only"},
      {"c-x prefix", "C-s", "save-buffer"},
      {"c-x prefix", "C-u", "upcase-region"},
      {"c-x prefix", "C-w", "write-file"},
      {"c-x prefix", "C-x", "exchange-point-and-mark"},
      {"c-x prefix", "(", "start-kbd-macro"},
      {"c-x prefix", ")", "end-kbd-macro"},
      {"c-x prefix", "0", "delete-window"},
      {"c-x prefix", "1", "delete-other-windows"},
      {"c-x prefix", "2", "split-window-vertically"},
      {"c-x prefix", "<", "shift-region-left"},
      {"c-x prefix", "=", "what-cursor-position"},
      {"c-x prefix", ">", "shift-region-right"},
      {"c-x prefix", "^", "enlarge-window"},
      {"c-x prefix", "`", "next-error"},
      {"c-x prefix", "a", "append-region-to-buffer"},
      {"c-x prefix", "b", "switch-to-buffer"},
      {"c-x prefix", "d", "dired"},
      {"c-x prefix", "e", "call-last-kbd-macro"},
      {"c-x prefix", "f", "set-fill-column"},
      {"c-x prefix", "g", "yank-from-clipboard"},
      {"c-x prefix", "i", "insert-file"},
      {"c-x prefix", "k", "kill-buffer"},
      {"c-x prefix", "o", "other-window"},
      {"c-x prefix", "r", "copy-rectangle"},
      {"c-x prefix", "s", "save-some-buffers"},
      {"c-x prefix", "u", "undo"},
      {"c-x prefix", "v", "find-alternative-file"},
      {"c-x prefix", "x", "copy-region-to-clipboard"},
      {"c-x prefix", "3", "rescan"},
      {"c-x 4 prefix", "C-g", "keyboard-quit"},
      {"c-x 4 prefix", "b", "switch-to-buffer-other-window"},
      {"c-x 4 prefix", "d", "dired-other-window"},
      {"c-x 4 prefix", "c", "rescan"},
      {"help", "C-g", "keyboard-quit"},
      {"help", "C-h", "help-help"},
      {"help", "a", "apropos"},
      {"help", "b", "describe-bindings"},
      {"help", "c", "describe-key-briefly"},
      {"help", "d", "list-key-names"},
      {"help", "e", "rescan"},
      {"fill", "C-j", "insert-newline-with-wrap"},
      {"fill", "C-m", "insert-newline-with-wrap"},
      {"fill", "SPC", "insert-with-wrap"},
      {"fill", "C-k", "rescan"},
      {"fill", "a", "rescan"},
      {"modified-fill", "C-j", "insert-newline-with-wrap"},
      {"modified-fill", "C-m", "insert-newline-with-wrap"},
      {"modified-fill", "SPC", "insert-with-wrap"},
      {"ww", "C-j", "insert-newline-with-wrap"},
      {"ww", "C-m", "insert-newline-with-wrap"},
      {"ww", "SPC", "insert-with-wrap"},
      {"indent", "C-j", "newline"},
      {"indent", "C-m", "newline-and-indent"},
      {"indent", "SPC", "rescan"},
      {"ab", "SPC", "expand-abbrev"},
      {"ab", "a", "rescan"},
      {"overwrite", "a", "rescan"},
      {"C", "(", "rescan"},
      {"C", ">", "rescan"},
      {"dired", "C-@", "set-mark-command"},
      {"dired", "C-a", "beginning-of-line"},
      {"dired", "C-b", "backward-char"},
      {"dired", "C-e", "end-of-line"},
      {"dired", "C-f", "forward-char"},
      {"dired", "C-g", "keyboard-quit"},
      {"dired", "C-l", "recenter"},
      {"dired", "C-m", "next-line"},
      {"dired", "C-n", "next-line"},
      {"dired", "C-p", "previous-line"},
      {"dired", "C-r", "isearch-backward"},
      {"dired", "C-s", "isearch-forward"},
      {"dired", "C-u", "universal-argument"},
      {"dired", "C-v", "scroll-up"},
      {"dired", "C-z", "shell-window"},
      {"dired", "SPC", "next-line"},
      {"dired", "e", "%-dired-find-file"},
      {"dired", "f", "%-dired-find-file"},
      {"dired", "v", "%-dired-view"},
      {"dired", "n", "next-line"},
      {"dired", "p", "previous-line"},
      {"dired", "Down-Arrow", "next-line"},
      {"dired", "krefresh", "%-zzzzz"},
      {"dired", "C-x C-f", "find-file"},
      {"dired", "ESC x", "execute-extended-command"},
      {"dired", "C-d", "rescan"},
      {"dired", "a", "rescan"},
      {"dired", "DEL", "rescan"},
      {"blist", "C-a", "beginning-of-line"},
      {"blist", "C-m", "next-line"},
      {"blist", "C-z", "shell-window"},
      {"blist", "SPC", "next-line"},
      {"blist", "n", "next-line"},
      {"blist", "p", "previous-line"},
      {"blist", "Shift-Down", "scroll-up"},
      {"blist", "C-x 4 b", "switch-to-buffer-other-window"},
      {"blist", "ESC <", "beginning-of-buffer"},
      {"blist", "e", "rescan"},
      {"blist", "C-h", "~list-help"},
      {"dired", "C-h", "~list-help"},
      {"dired", "d", "~dired-delete"},
      {"dired", "m", "~dired-mark"},
      {"dired", "r", "~dired-refresh"},
      {"dired", "s", "~dired-sort"},
      {"blist", "f", "~blist-select"},
      {"blist", "u", "~blist-select"},
      {"blist", "k", "~blist-kill"},
      {"blist", "q", "~blist-only"},
      {"blist", "s", "~blist-save"},
      {"apropos", "C-a", "beginning-of-line"},
      {"apropos", "C-j", "newline-and-indent"},
      {"apropos", "End", "end-of-line"},
      {"apropos", "C-h b", "describe-bindings"},
      {"apropos", "x", "self-insert-command"},
  };
  for (const Case& c : cases) {
    CommandFn expected = c.command[0] == '~' ? unnamed_command(c.command) : command_by_name(c.command);
    // Without this check a misspelt name would give null, and null would match a key sequence that
    // resolve could not follow.
    ASSERT_NE(expected, nullptr) << c.command;
    EXPECT_EQ(resolve(c.map, c.keys), expected) << c.map << ": " << c.keys << " -> " << c.command;
  }
}

// Keys bound to commands that have no table name of their own yet.
TEST_F(InitialMaps, KeysOfCommandsNotWrittenYet) {
  struct Case {
    const char* map;
    const char* keys;
  };
  const Case cases[] = {
      {"apropos", "C-m"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolve(c.map, c.keys), cmd_not_available) << c.map << ": " << c.keys;
  }
}

TEST_F(InitialMaps, CModeClosingBrackets) {
  // These three lie far apart in the character set (0x29, 0x5D and 0x7D), which is why this map
  // has three elements. ">" is not among them and stays unbound.
  for (const char* key : {")", "]", "}"}) EXPECT_EQ(resolve("C", key), c_closing_bracket) << key;
  EXPECT_EQ(resolve("C", ">"), rescan);
}

// Several maps lead to the same C-x, ESC and help maps, and the comparison is by address and not
// by content. A binding added to one of these shared maps therefore shows up wherever its prefix
// key is bound.
TEST_F(InitialMaps, PrefixKeysReachTheTableMaps) {
  struct Case {
    const char* map;
    int key;
    MapIndex target;
  };
  const Case cases[] = {
      {"*", CTRL('x'), MAP_CX},     {"*", CTRL('h'), MAP_HELP},  {"*", KEY_ESC, MAP_ESC},
      {"c-x prefix", '4', MAP_CX4}, {"dired", CTRL('x'), MAP_CX}, {"dired", KEY_ESC, MAP_ESC},
      {"blist", CTRL('x'), MAP_CX}, {"blist", KEY_ESC, MAP_ESC}, {"apropos", CTRL('h'), MAP_HELP},
  };
  for (const Case& c : cases) {
    KeyMap* map = map_find(maps, c.map)->map;
    EXPECT_EQ(map_lookup(map, c.key), nullptr) << c.map << " " << key_name(c.key);
    // Depends on the lookup in the line before, which noted the prefix map of this key.
    EXPECT_EQ(map_last_prefix(map), maps.table[c.target].map) << c.map << " " << key_name(c.key);
  }
}

TEST_F(InitialMaps, GrowingAPrefixMapKeepsItReachable) {
  KeyMap* cx = maps.table[MAP_CX].map;
  const int keys[] = {0x120, 0x140, 0x154};  // FS7, KP-2, FCS4: far apart, a new element each
  for (int key : keys) {
    // The lookup prepares the binding of the same key, as in the tests above.
    map_lookup(cx, key);
    ASSERT_EQ(map_bind(maps, cx, key, cmd_b, nullptr), TRUE);
  }
  // The map starts with 6 elements in 6 places. The first key makes it grow to 9 places, and the
  // other two fill them without growing it again.
  EXPECT_EQ(cx->capacity, 9);
  EXPECT_EQ(cx->elements.size(), 9u);
  // All four base maps reach this map through C-x, so the new keys and the old C-x C-f must work
  // from each of them.
  for (const char* base : {"*", "dired", "blist", "apropos"}) {
    EXPECT_EQ(resolve(base, "C-x FS7"), cmd_b) << base;
    EXPECT_EQ(resolve(base, "C-x FCS4"), cmd_b) << base;
    EXPECT_EQ(resolve(base, "C-x C-f"), command_by_name("find-file")) << base;
  }
}

TEST_F(InitialMaps, KeyIsBoundLooksThroughTheModes) {
  Mode* star = &maps.table[MAP_FUNDAMENTAL];
  Mode* fill = &maps.table[MAP_FILL];
  Mode* dired = &maps.table[MAP_DIRED];
  // The fundamental map comes first and the added mode after it. The count passed on is the index
  // of the last mode in use, so 1 covers both entries and 0 only the first.
  Mode* ordinary[] = {star, fill};
  Mode* list[] = {dired};
  struct Case {
    Mode* const* modes;
    int modeCount;
    int key;
    bool bound;
  };
  // A prefix key is judged by pressing it twice: C-x counts as bound because C-x C-x has a
  // command, ESC does not because ESC ESC has none. A self-insert default counts as a binding,
  // rescan does not.
  const Case cases[] = {
      {ordinary, 1, ' ', true},         // fill binds it
      {ordinary, 0, ' ', true},         // the fundamental map's default
      {ordinary, 1, CTRL('c'), false},  // rescan in every mode
      {ordinary, 1, KEY_F1 + 9, false},  // F10 is free for the menu bar
      {ordinary, 1, CTRL('x'), true},   // C-x C-x is exchange-point-and-mark
      {ordinary, 1, KEY_ESC, false},    // ESC ESC is unbound
      {ordinary, 1, KEY_HOME, true},
      {list, 0, 'a', false},
      {list, 0, 'n', true},
      {list, 0, KEY_F1 + 9, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(modes_bind_key(c.modes, c.modeCount, c.key), c.bound) << key_name(c.key);
  }

  // F10 bound by the user belongs to the editor.
  KeyMap* starMap = star->map;
  // Comes after the table, since it changes the answer for F10 from false to true.
  map_lookup(starMap, KEY_F1 + 9);
  ASSERT_EQ(map_bind(maps, starMap, KEY_F1 + 9, cmd_b, nullptr), TRUE);
  EXPECT_TRUE(modes_bind_key(ordinary, 1, KEY_F1 + 9));
}

TEST_F(InitialMaps, KeyIsBoundEndsOnAPrefixCycle) {
  // ESC ESC as a second ESC: the same key leads back into the same map forever.
  KeyMap* esc = maps.table[MAP_ESC].map;
  map_lookup(esc, KEY_ESC);
  // The ESC map becomes its own prefix map, so following the same key from map to map would not
  // end by itself.
  ASSERT_EQ(map_bind(maps, esc, KEY_ESC, nullptr, esc), TRUE);
  Mode* modes[] = {&maps.table[MAP_FUNDAMENTAL]};
  // The search must stop at the repeated map and report the key as bound.
  EXPECT_TRUE(modes_bind_key(modes, 0, KEY_ESC));
  // Any further ESC stays in the same map, so the x at the end still finds its command.
  EXPECT_EQ(resolve("*", "ESC ESC ESC x"), command_by_name("execute-extended-command"));
}

TEST(KeyIsBound, AsksTheCurrentBuffersModes) {
  test::TestEditor te;
  Buffer* bp = te.buffer();
  // A count of 0 still means one mode, the one in modes[0].
  ASSERT_EQ(bp->modeCount, 0);
  // "a" has no slot of its own in the fundamental map and counts as bound through the self-insert
  // default.
  EXPECT_TRUE(key_is_bound('a'));
  EXPECT_FALSE(key_is_bound(KEY_F1 + 9));
  EXPECT_FALSE(key_is_bound(CTRL('c')));

  // Replacing the first mode shows that the answer comes from the current buffer: the dired map
  // has no binding for "a" and falls back to rescan.
  bp->modes[0] = &te.editor().dispatch.maps.table[MAP_DIRED];
  EXPECT_FALSE(key_is_bound('a'));
  // The slot is filled before the count is raised, because the count is the index of the last mode
  // looked at.
  bp->modes[1] = &te.editor().dispatch.maps.table[MAP_AB];
  bp->modeCount = 1;
  EXPECT_TRUE(key_is_bound(' '));
}

}  // namespace
}  // namespace quern
