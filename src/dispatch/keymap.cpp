// Key maps: lookup, binding with range widening and splitting, the named map table.
#include "dispatch/keymap.h"

#include <new>

#include "core/editor.h"
#include "dispatch/bindings.h"
#include "dispatch/command_table.h"
#include "dispatch/keys.h"
#include "dispatch/loop.h"
#include "minibuffer/echo.h"

namespace quern {

namespace {

// A key this far from a range (or nearer) widens the range instead of adding an element.
constexpr int WIDEN_DISTANCE = 4;
constexpr int TOO_FAR = 2000;
constexpr int PREFIX_MAP_CAPACITY = 4;

int element_count(const KeyMap* map) { return static_cast<int>(map->elements.size()); }

// The first element whose last key is at or after `key`.
int find_element(const KeyMap* map, int key) {
  int i = 0;
  while (i < element_count(map) && map->elements[i].last < key) ++i;
  return i;
}

int out_of_memory() {
  echo_message("Out of memory");
  return FALSE;
}

// Makes room for one more element when the map is full.
bool ensure_room(KeyMap* map) {
  if (element_count(map) < map->capacity) return true;
  return map_grow(map) != nullptr;
}

// Splits element i at `key` so that `key` and the element's present prefix key
// end up in different elements. Returns the index of the element holding `key`.
int split_element(KeyMap* map, int i, int key) {
  KeyMapElement& e = map->elements[i];
  int prefixKey = e.first;
  while (prefixKey < e.last && e.commands[prefixKey - e.first] != nullptr) ++prefixKey;

  int cut = key < prefixKey ? key + 1 : key;  // first key of the upper part
  KeyMapElement upper;
  upper.first = cut;
  upper.last = e.last;
  upper.commands.assign(e.commands.begin() + (cut - e.first), e.commands.end());
  upper.prefix = prefixKey >= cut ? e.prefix : nullptr;

  e.commands.resize(cut - e.first);
  e.last = cut - 1;
  if (prefixKey >= cut) e.prefix = nullptr;

  map->elements.insert(map->elements.begin() + i + 1, std::move(upper));
  return key < prefixKey ? i : i + 1;
}

}  // namespace

CommandFn map_lookup(KeyMap* map, int key) {
  int i = find_element(map, key);
  map->lastElement = i;
  if (i < element_count(map) && map->elements[i].first <= key) {
    const KeyMapElement& e = map->elements[i];
    return e.commands[key - e.first];
  }
  return map->defaultCommand;
}

KeyMap* map_last_prefix(KeyMap* map) {
  int i = map->lastElement;
  return i >= 0 && i < element_count(map) ? map->elements[i].prefix : nullptr;
}

KeyMap* map_grow(KeyMap* map) {
  // The elements live in a vector owned by the map, so the map keeps its
  // address: the table and every prefix pointer stay valid without a walk.
  map->capacity += 3;
  map->elements.reserve(map->capacity);
  return map;
}

int map_bind(KeyMaps& maps, KeyMap* map, int key, CommandFn cmd, KeyMap* prefix) {
  const bool bindingPrefix = cmd == nullptr;
  int i = find_element(map, key);
  const bool inside = i < element_count(map) && map->elements[i].first <= key;

  if (!inside) {
    int below = TOO_FAR;
    if (i > 0) {
      const KeyMapElement& e = map->elements[i - 1];
      if (!(bindingPrefix && e.prefix)) below = key - e.last;
    }
    int above = TOO_FAR;
    if (i < element_count(map)) {
      const KeyMapElement& e = map->elements[i];
      if (!(bindingPrefix && e.prefix)) above = e.first - key;
    }
    if (below <= WIDEN_DISTANCE && below <= above) {
      i -= 1;
      KeyMapElement& e = map->elements[i];
      e.commands.resize(key - e.first + 1, map->defaultCommand);
      e.last = key;
    } else if (above <= WIDEN_DISTANCE) {
      KeyMapElement& e = map->elements[i];
      e.commands.insert(e.commands.begin(), e.first - key, map->defaultCommand);
      e.first = key;
    } else {
      if (!ensure_room(map)) return out_of_memory();
      KeyMapElement fresh;
      fresh.first = fresh.last = key;
      fresh.commands.assign(1, map->defaultCommand);
      map->elements.insert(map->elements.begin() + i, std::move(fresh));
    }
    KeyMapElement& e = map->elements[i];
    e.commands[key - e.first] = cmd;
  } else {
    KeyMapElement& e = map->elements[i];
    CommandFn& entry = e.commands[key - e.first];
    if (entry == cmd && (!bindingPrefix || (prefix && e.prefix == prefix))) {
      map->lastElement = i;
      return TRUE;
    }
    if (!bindingPrefix || e.prefix == nullptr) {
      if (entry == nullptr) e.prefix = nullptr;
      entry = cmd;
    } else if (entry != nullptr) {
      // One prefix map per element: the key needs an element of its own.
      if (!ensure_room(map)) return out_of_memory();
      i = split_element(map, i, key);
      KeyMapElement& part = map->elements[i];
      part.commands[key - part.first] = nullptr;
    }
  }
  map->lastElement = i;

  if (bindingPrefix) {
    KeyMapElement& e = map->elements[i];
    KeyMap* target = prefix;
    if (target == nullptr) {
      std::unique_ptr<KeyMap> fresh(new (std::nothrow) KeyMap);
      if (!fresh) {
        e.commands[key - e.first] = map->defaultCommand;
        return out_of_memory();
      }
      fresh->capacity = PREFIX_MAP_CAPACITY;
      fresh->defaultCommand = rescan;
      fresh->elements.reserve(PREFIX_MAP_CAPACITY);
      target = fresh.get();
      maps.all.push_back(std::move(fresh));
    }
    e.prefix = target;
  }
  return TRUE;
}

Mode* map_find(KeyMaps& maps, std::string_view name) {
  for (Mode& m : maps.table) {
    if (m.name == name) return &m;
  }
  return nullptr;
}

const char* map_name(const KeyMaps& maps, const KeyMap* map) {
  for (const Mode& m : maps.table) {
    if (m.map == map) return m.name.c_str();
  }
  return nullptr;
}

namespace {

// Binds one row of the initial tables; rows that do not resolve are left out
// (initial_binding_faults names them).
CommandFn binding_command(std::string_view name) {
  if (name.empty()) return cmd_not_available;
  return name.front() == '~' ? unnamed_command(name) : command_by_name(name);
}

void bind_row(KeyMaps& maps, KeyMap* map, const Binding& row) {
  std::optional<std::vector<int>> keys = parse_key_names(row.keys);
  if (!keys || keys->empty()) return;
  for (size_t k = 0; k + 1 < keys->size(); ++k) {
    if (map_lookup(map, (*keys)[k]) != nullptr) return;
    map = map_last_prefix(map);
    if (map == nullptr) return;
  }
  int key = keys->back();
  if (row.prefix) {
    Mode* target = map_find(maps, row.name);
    if (target == nullptr) return;
    map_bind(maps, map, key, nullptr, target->map);
    return;
  }
  CommandFn fn = binding_command(row.name);
  if (fn == nullptr) return;
  map_bind(maps, map, key, fn, nullptr);
}

}  // namespace

void keymaps_init(KeyMaps& maps) {
  maps.table.clear();
  maps.all.clear();
  std::span<const MapData> plans = initial_map_data();

  for (const MapData& plan : plans) {
    auto map = std::make_unique<KeyMap>();
    map->capacity = plan.capacity;
    map->defaultCommand = command_by_name(plan.defaultCommand);
    map->elements.reserve(plan.capacity);
    for (const KeyRange& r : plan.ranges) {
      KeyMapElement e;
      e.first = parse_key_name(r.first);
      e.last = parse_key_name(r.last);
      if (e.first < 0 || e.last < e.first) continue;
      e.commands.assign(e.last - e.first + 1, rescan);
      map->elements.push_back(std::move(e));
    }
    maps.table.push_back({map.get(), std::string(plan.name)});
    maps.all.push_back(std::move(map));
  }

  // Prefix rows name other maps, so every map exists before any is bound.
  for (size_t m = 0; m < plans.size(); ++m) {
    for (std::span<const Binding> group : plans[m].bindings) {
      for (const Binding& row : group) bind_row(maps, maps.table[m].map, row);
    }
  }
}

std::vector<std::string> initial_binding_faults() {
  std::vector<std::string> faults;
  std::span<const MapData> plans = initial_map_data();
  for (const MapData& plan : plans) {
    std::string where = "map \"" + std::string(plan.name) + "\": ";
    if (command_by_name(plan.defaultCommand) == nullptr) {
      faults.push_back(where + "default " + std::string(plan.defaultCommand));
    }
    int previousLast = -1;
    for (const KeyRange& r : plan.ranges) {
      int first = parse_key_name(r.first);
      int last = parse_key_name(r.last);
      if (first < 0 || last < first || first <= previousLast) {
        faults.push_back(where + "range " + std::string(r.first) + ".." + std::string(r.last));
      }
      previousLast = last;
    }
    for (std::span<const Binding> group : plan.bindings) {
      for (const Binding& row : group) {
        std::string what = where + std::string(row.keys) + " -> " + std::string(row.name);
        std::optional<std::vector<int>> keys = parse_key_names(row.keys);
        if (!keys || keys->size() != 1) {
          faults.push_back(what + ": not a single key");
          continue;
        }
        bool covered = false;
        for (const KeyRange& r : plan.ranges) {
          int key = keys->front();
          covered = covered || (parse_key_name(r.first) <= key && key <= parse_key_name(r.last));
        }
        // A key outside the ranges would widen them and change the map's shape.
        if (!covered) faults.push_back(what + ": outside the map's ranges");
        bool known = false;
        if (row.prefix) {
          for (const MapData& other : plans) known = known || other.name == row.name;
        } else {
          known = binding_command(row.name) != nullptr;
        }
        if (!known) faults.push_back(what + ": unknown name");
      }
    }
  }
  return faults;
}

bool modes_bind_key(Mode* const* modes, int modeCount, int key) {
  for (int m = modeCount; m >= 0; --m) {
    if (modes[m] == nullptr || modes[m]->map == nullptr) continue;
    KeyMap* map = modes[m]->map;
    CommandFn fn = map_lookup(map, key);
    // The same key again through its prefix maps; a chain of prefixes that
    // never ends (a map made its own prefix) counts as bound.
    for (int depth = 1; fn == nullptr; ++depth) {
      map = map_last_prefix(map);
      if (map == nullptr) break;
      if (depth >= KEYSEQ_MAX) return true;
      fn = map_lookup(map, key);
    }
    if (fn != nullptr && fn != rescan) return true;
  }
  return false;
}

bool key_is_bound(int key) {
  const Buffer* bp = ed().text.curbp;
  if (bp == nullptr) return false;
  return modes_bind_key(bp->modes, bp->modeCount, key);
}

}  // namespace quern
