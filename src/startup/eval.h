// The command evaluator: one command per line, with its count and the answers
// to its prompts. It runs the startup file, load-file, load-buffer and
// eval-expression.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/text.h"

namespace quern {

constexpr size_t EVAL_LINE_MAX = 255;
constexpr size_t EVAL_KEYS_MAX = 16;

int eval_line(std::string_view text);
int eval_buffer(Buffer* bp);
int load_and_eval_file(std::string_view path);
// The startup file in the home directory, else in the program directory;
// nothing when there is none or it is not safe to run (message said why).
std::optional<std::string> find_startup_file(std::string_view home, std::string_view programDir);

int eval_expression(int flags, int n);
int load_buffer(int flags, int n);
int load_file(int flags, int n);

}  // namespace quern
