// The kill buffer: the ring of kills that the deleting primitives feed, and
// the copy of the current kill back into the buffer (yank).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/editor.h"

namespace quern {

constexpr int32_t KILL_CHUNK_SIZE = 8192;

// A piece of a kill: the bytes are text[start .. start + count).
struct KillChunk {
  KillChunk* next;
  int32_t start;
  int32_t count;
  uint8_t text[KILL_CHUNK_SIZE];
};

// Begins a new kill: a new newest ring entry (the oldest is dropped when the
// ring is full), or a fresh kill when there is no ring.
void kill_start();
// The kill that kill commands add to, made when there is none yet.
Kill& kill_current();
// Adds bytes after the kill / in front of it; the bytes keep their order.
// FALSE with "Can't get %ld bytes." and nothing added when memory runs out.
int kill_append(std::string_view text);
int kill_prepend(std::string_view text);
// direction KILL_FORWARD or KILL_BACKWARD (anything else panics).
int kill_insert_char(int c, int direction);
int kill_insert_bytes(const uint8_t* p, int64_t n, int direction);
int64_t kill_length();
int64_t kill_newline_count();
// The current kill as one string.
std::string kill_text();
// Inserts the current kill n times at the point of the current window; the
// mark goes to where the text starts and the point to where it ends. *lines
// gets the number of line ends inserted.
int kill_copy_out(int n, int64_t* lines);
// The next older kill becomes current (after the oldest, the newest); false
// when the ring holds none.
bool kill_rotate();
// Lends the kill buffer to the clipboard and gives it back.
bool kill_borrow();
bool kill_restore();
// Frees the chunks of one kill.
void kill_free(Kill& kill);

// The pieces of one backward delete arrive in text order; they are collected
// here and go in front of the kill together when the collector ends.
class BackwardKill {
 public:
  BackwardKill() = default;
  BackwardKill(const BackwardKill&) = delete;
  BackwardKill& operator=(const BackwardKill&) = delete;
  ~BackwardKill() { commit(); }
  int add(std::string_view text);
  void commit();

 private:
  Kill staging_;
};

}  // namespace quern
