// The command loop, the key reader, and the commands that read keys for it.
#pragma once

namespace quern {

int rescan(int flags, int n);
int universal_argument(int flags, int n);
int digit_argument(int flags, int n);
int negative_argument(int flags, int n);
int self_insert_command(int flags, int n);
int quoted_insert(int flags, int n);
int keyboard_quit(int flags, int n);

// Next key of the input queue, waiting for the front end while it is empty.
int wait_for_key();
int key_read(bool echo);
void key_unread(int key);
int execute_key();
// One pass of the loop: repair, redisplay, read and run one command.
void command_loop_pass();
// Runs passes until a quit command sets the quit flag.
int main_loop();

}  // namespace quern
