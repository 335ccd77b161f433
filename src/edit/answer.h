// Reading the answers of the editing commands that ask: a number as "%ld"
// reads it, and the on/off question of the switch commands.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "minibuffer/echo.h"

namespace quern {

// Reads an answer of at most size - 2 characters with the prompt reader
// (answers come from the queue during macros and evaluation): TRUE for an
// answer, FALSE for an empty one, ABORT when aborted. `prompt` is a format.
int answer_read(std::string_view prompt, int size, std::string& out, std::initializer_list<MsgArg> args = {});
// The number at the start of `text` as "%ld" reads it: blanks, a sign,
// digits. Values past the 64-bit range saturate. False when there is none.
bool answer_number(std::string_view text, int64_t& value);
// Asks "<format with en/dis> (1 to enable, 0 to disable): " and, on an
// answer, stores the new state and shows the format for it. Returns the
// reader's status.
int answer_enable(std::string_view format, bool& state);

}  // namespace quern
