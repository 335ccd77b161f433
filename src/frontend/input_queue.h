// The input queue that every front end fills and the command loop reads, with
// the put-back queue of keys to hand back to the loop after a command.
#pragma once
#include <deque>
#include <string_view>

namespace quern {

struct InputQueues {
  std::deque<int> input;
  std::deque<int> putback;
};

constexpr size_t PUTBACK_LIMIT = 1024;
constexpr int KEY_MACRO_COMMAND = 600;  // a queued command while a macro is recorded

void queue_key(int code);
void queue_text(std::string_view text);
// Removes the oldest key of the input queue; -1 when it is empty.
int take_key();
bool input_pending();
void put_back(int code);
// Moves every queued key to the put-back queue, or discards them.
void drain_input(bool discard);
// After each command: the put-back keys go to the end of the input queue.
void requeue_put_back();
// kextend or kextendmenu, the command name and a blank.
void queue_command(int kind, std::string_view name);
// The same ahead of every key waiting: the command runs next.
void queue_command_first(int kind, std::string_view name);

}  // namespace quern
