// Key maps, the table of named maps and the lookup of key sequences.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"

namespace quern {

struct KeyMap;

// A range of keys with one command per key; a null command makes that key a
// prefix whose following keys are looked up in `prefix`.
struct KeyMapElement {
  int first = 0;
  int last = 0;
  std::vector<CommandFn> commands;  // last - first + 1 entries
  KeyMap* prefix = nullptr;
};

struct KeyMap {
  int capacity = 0;
  CommandFn defaultCommand = nullptr;
  std::vector<KeyMapElement> elements;  // sorted by key, never overlapping
  int lastElement = 0;                  // element found by the last lookup
};

// An entry of the table of named maps.
struct Mode {
  KeyMap* map = nullptr;
  std::string name;
};

// Index of the named maps in the map table.
enum MapIndex {
  MAP_FUNDAMENTAL, MAP_FILL, MAP_INDENT, MAP_C, MAP_OVERWRITE, MAP_ESC, MAP_CX, MAP_CX4,
  MAP_HELP, MAP_DIRED, MAP_BLIST, MAP_MODIFIED_FILL, MAP_WW, MAP_AB, MAP_APROPOS, MAP_COUNT
};

// All key maps of one editor: the named table and every map they reach.
struct KeyMaps {
  std::vector<Mode> table;                    // MAP_COUNT entries, in table order
  std::vector<std::unique_ptr<KeyMap>> all;   // owns every map
};

// Builds the map table with its initial bindings.
void keymaps_init(KeyMaps& maps);

// Command for `key`, or null for a prefix key; remembers the element found.
CommandFn map_lookup(KeyMap* map, int key);
// Binds `key` (the key of the last lookup on `map`) to `cmd`, or makes it a
// prefix to `prefix` when `cmd` is null (a new empty map when both are null).
int map_bind(KeyMaps& maps, KeyMap* map, int key, CommandFn cmd, KeyMap* prefix);
// Makes room for three more elements; the map keeps its identity.
KeyMap* map_grow(KeyMap* map);
Mode* map_find(KeyMaps& maps, std::string_view name);
const char* map_name(const KeyMaps& maps, const KeyMap* map);
// The prefix map of the element found by the last lookup on `map`.
KeyMap* map_last_prefix(KeyMap* map);

// True when the current buffer's modes bind the single key to a command
// other than rescan.
bool key_is_bound(int key);
// The same question for a mode stack: modes[0..modeCount], newest last.
bool modes_bind_key(Mode* const* modes, int modeCount, int key);

// Rows of the initial binding tables that do not parse or name nothing
// (empty when the tables are sound).
std::vector<std::string> initial_binding_faults();

}  // namespace quern
