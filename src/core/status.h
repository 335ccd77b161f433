// Command status values, argument flags and command-result flags shared by every subsystem.
#pragma once
#include <cstdint>

namespace quern {

constexpr int FALSE = 0;
constexpr int TRUE = 1;
constexpr int ABORT = 2;

// Argument flags handed to every command.
constexpr int FF_UNIV = 0x01;
constexpr int FF_NEG = 0x02;
constexpr int FF_DIGIT = 0x04;
constexpr int FF_ARG = 0x07;
constexpr int FF_RAND = 0x08;
constexpr int FF_EVAL = 0x10;
constexpr int FF_MENU = 0x40;

// Command-result flags (thisFlags / lastFlags).
constexpr int CF_GOAL = 0x0001;
constexpr int CF_KILL = 0x0002;
constexpr int CF_INSERT = 0x0004;
constexpr int CF_REGION = 0x0008;
constexpr int CF_BUFLIST = 0x0010;
constexpr int CF_FILEREAD = 0x0020;
constexpr int CF_SWITCH = 0x0040;
constexpr int CF_STATE = 0x0080;
constexpr int CF_YANK = 0x0100;
constexpr int CF_CHANGE = 0x0200;

// Numeric arguments stay in this range; arithmetic on them saturates.
constexpr int ARG_MAX = 32767;
constexpr int ARG_MIN = -32767;

constexpr int clamp_arg(long long v) {
  return v > ARG_MAX ? ARG_MAX : (v < ARG_MIN ? ARG_MIN : static_cast<int>(v));
}

using CommandFn = int (*)(int flags, int n);

}  // namespace quern
