// The kill ring. A kill keeps the bytes added in front reversed, so that both
// growing directions cost amortised constant time per byte.
#include "core/kill.h"

#include <algorithm>

#include "core/editor.h"
#include "core/line.h"

namespace quern {
namespace {

Kill& current_kill() {
  KillState& k = ed().kill;
  if (k.current < 0) kill_start();
  return k.ring[static_cast<size_t>(k.current)];
}

}  // namespace

void kill_start() {
  KillState& k = ed().kill;
  while (!k.ring.empty() && static_cast<int>(k.ring.size()) >= k.maximum) k.ring.erase(k.ring.begin());
  k.ring.emplace_back();
  k.current = static_cast<int>(k.ring.size()) - 1;
}

void kill_append(std::string_view text) { current_kill().back.append(text); }

void kill_prepend(std::string_view text) {
  Kill& kill = current_kill();
  kill.front.append(text.rbegin(), text.rend());
}

int kill_insert_char(int c, int direction) {
  char ch = static_cast<char>(c);
  if (direction == KILL_FORWARD)
    kill_append(std::string_view(&ch, 1));
  else if (direction == KILL_BACKWARD)
    kill_prepend(std::string_view(&ch, 1));
  else
    panic("Broken kinsert call!");
  return TRUE;
}

int64_t kill_length() {
  const KillState& k = ed().kill;
  if (k.current < 0) return 0;
  const Kill& kill = k.ring[static_cast<size_t>(k.current)];
  return static_cast<int64_t>(kill.front.size() + kill.back.size());
}

std::string kill_text() {
  const KillState& k = ed().kill;
  if (k.current < 0) return {};
  const Kill& kill = k.ring[static_cast<size_t>(k.current)];
  std::string s(kill.front.rbegin(), kill.front.rend());
  s += kill.back;
  return s;
}

}  // namespace quern
