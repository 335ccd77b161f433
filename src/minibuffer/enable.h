// The one question every on/off switch asks.
#pragma once
#include <string_view>

namespace quern {

// Asks "<format with en/dis> (1 to enable, 0 to disable): ". `format` has one
// %s that stands before "abled". TRUE with `state` set (and the format shown
// for the new state) when answered; FALSE for an empty answer and ABORT when
// aborted, leaving `state` alone and showing nothing.
int ask_enable(std::string_view format, bool& state);

}  // namespace quern
