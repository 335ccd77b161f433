// Keys-in, text-out tables for the editing tests: text before (with '|' for
// the point and '^' for the mark), the keys, the text after.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "dispatch/keys.h"
#include "frontend/input_queue.h"
#include "support/harness.h"

namespace quern::test {

struct KeysCase {
  const char* before;
  const char* keys;
  const char* after;
  int beeps = 0;
};

// Spells out a command name typed after M-x ("M-x fill-region RET" becomes
// "M-x f i l l - r e g i o n RET"), so that tables can name commands.
inline std::string spell_commands(std::string_view keys) {
  std::string out;
  bool afterMx = false;
  size_t at = 0;
  while (at < keys.size()) {
    size_t end = keys.find(' ', at);
    if (end == std::string_view::npos) end = keys.size();
    std::string_view word = keys.substr(at, end - at);
    if (!out.empty()) out += ' ';
    if (afterMx && word.size() > 1 && !parse_key_names(word).has_value()) {
      for (size_t i = 0; i < word.size(); ++i) {
        if (i) out += ' ';
        out += word[i];
      }
    } else {
      out += word;
    }
    afterMx = word == "M-x";
    at = end + 1;
  }
  return out;
}

// Runs each case in a fresh editor; `setup` may adjust the editor first.
template <typename Setup>
void run_cases(std::initializer_list<KeysCase> cases, Setup setup) {
  for (const auto& c : cases) {
    TestEditor t;
    t.load(c.before, '|', '^');
    setup(t);
    t.keys(spell_commands(c.keys));
    EXPECT_EQ(t.state('|', '^'), c.after) << c.before << " [" << c.keys << "]";
    EXPECT_EQ(t.beeps(), c.beeps) << c.before << " [" << c.keys << "]";
  }
}

inline void run_cases(std::initializer_list<KeysCase> cases) {
  run_cases(cases, [](TestEditor&) {});
}

// Queues keys by name without running them (for calling a command directly).
inline void queue_keys(const char* names) {
  auto keys = parse_key_names(names);
  ASSERT_TRUE(keys.has_value()) << names;
  for (int k : *keys) queue_key(k);
}

// Runs a command as the loop would: the previous command's flags become lastFlags.
inline int run_command(TestEditor& t, int (*cmd)(int, int), int flags = 0, int n = 1) {
  DispatchState& d = t.editor().dispatch;
  d.lastFlags = d.thisFlags;
  d.thisFlags = 0;
  return cmd(flags, n);
}

}  // namespace quern::test
