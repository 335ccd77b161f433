// The input queue and the put-back queue.
#include "frontend/input_queue.h"

#include "core/editor.h"
#include "dispatch/keys.h"

namespace quern {

// Keeps keys as integer codes in two first-in, first-out queues of the editor state; put-back keys
// reach take_key only after requeue_put_back.
void queue_key(int code) { ed().queues.input.push_back(code); }

void queue_text(std::string_view text) {
  // The cast keeps bytes above 127 positive, apart from the -1 of an empty queue.
  for (char c : text) queue_key(static_cast<unsigned char>(c));
}

int take_key() {
  auto& q = ed().queues.input;
  if (q.empty()) return -1;
  int k = q.front();
  q.pop_front();
  return k;
}

bool input_pending() { return !ed().queues.input.empty(); }

void put_back(int code) {
  auto& p = ed().queues.putback;
  // Keys beyond the limit are dropped.
  if (p.size() < PUTBACK_LIMIT) p.push_back(code);
}

void drain_input(bool discard) {
  auto& q = ed().queues;
  if (!discard)
    for (int k : q.input) put_back(k);
  q.input.clear();
}

void requeue_put_back() {
  auto& q = ed().queues;
  for (int k : q.putback) q.input.push_back(k);
  q.putback.clear();
}

void queue_command(int kind, std::string_view name) {
  queue_key(ed().dispatch.macroDefining ? KEY_MACRO_COMMAND : kind);
  queue_text(name);
  queue_key(ed().dispatch.macroDefining ? '\r' : ' ');
}

void queue_command_first(int kind, std::string_view name) {
  auto& q = ed().queues.input;
  std::deque<int> waiting;
  // Emptying the queue first lets queue_command append as usual; the waiting keys then follow in
  // their old order.
  waiting.swap(q);
  queue_command(kind, name);
  q.insert(q.end(), waiting.begin(), waiting.end());
}

}  // namespace quern
