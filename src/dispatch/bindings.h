// The initial key maps as data: ranges and bindings in the key-name notation.
#pragma once
#include <span>
#include <string_view>

namespace quern {

// Keys first..last make one element of a map; keys in it that no binding
// names hold rescan.
struct KeyRange {
  std::string_view first;
  std::string_view last;
};

// A key sequence bound to a command by name, or (with `prefix`) made a prefix
// key leading to the named map. An empty name stands for a command that
// has no name of its own in the command table and is not written yet.
struct Binding {
  std::string_view keys;
  std::string_view name;
  bool prefix = false;
};

constexpr Binding to_map(std::string_view keys, std::string_view map) { return {keys, map, true}; }

struct MapData {
  std::string_view name;
  int capacity;
  std::string_view defaultCommand;
  std::span<const KeyRange> ranges;
  std::span<const std::span<const Binding>> bindings;
};

// One plan per named map, in map-table order.
std::span<const MapData> initial_map_data();

}  // namespace quern
