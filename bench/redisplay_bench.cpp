// Typing and redisplay in a 100 MB file, through the real command loop on
// the headless front end: every key is one pass (redisplay, then the
// command), as in the terminal. In Latin-1 and in UTF-8, and on text that
// is a quarter not ASCII.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "core/editor.h"
#include "core/line.h"
#include "dispatch/keys.h"
#include "dispatch/loop.h"
#include "display/charset.h"
#include "display/display.h"
#include "edit/motion.h"
#include "files/visit.h"
#include "frontend/headless.h"
#include "frontend/input_queue.h"

namespace {

using namespace quern;

constexpr int64_t FILE_BYTES = int64_t{100} << 20;
constexpr int64_t MIXED_BYTES = int64_t{10} << 20;

// Lines of 20 to 100 characters of lower-case words; with `mixed`, every
// fourth letter is an accented letter or a wide character instead (UTF-8).
struct SampleFile {
  std::string path;
  SampleFile(const char* tag, int64_t bytes, bool mixed)
      : path("/tmp/quern_redisplay_bench_" + std::string(tag) + std::to_string(getpid()) + ".txt") {
    std::ofstream out(path, std::ios::binary);
    std::string line;
    uint32_t seed = 1;
    int64_t written = 0;
    while (written < bytes) {
      seed = seed * 1103515245 + 12345;
      size_t len = 20 + (seed >> 16) % 81;
      line.clear();
      for (size_t i = 0; i < len; ++i) {
        if (i % 7 == 6)
          line += ' ';
        else if (mixed && i % 4 == 1)
          line += (seed >> (i % 13)) & 1 ? "\xc3\xa9" : "\xe6\xbc\xa2";
        else
          line += static_cast<char>('a' + (seed >> (i % 13)) % 26);
      }
      line += '\n';
      out << line;
      written += static_cast<int64_t>(line.size());
    }
  }
  ~SampleFile() { std::remove(path.c_str()); }
};

const std::string& sample_file(bool mixed) {
  static SampleFile ascii("ascii", FILE_BYTES, false);
  static SampleFile utf8("mixed", MIXED_BYTES, true);
  return mixed ? utf8.path : ascii.path;
}

// An editor on a 40 x 120 headless screen visiting the file, the point in
// the middle of it. Argument: 0 Latin-1 on the 100 MB file, 1 UTF-8 on it,
// 2 UTF-8 on a 10 MB file where a quarter of the letters are not ASCII.
struct Session {
  Editor editor{std::make_unique<HeadlessFrontEnd>(40, 120)};
  EditorScope scope{editor};

  explicit Session(int kind) {
    charset_use(kind == 0 ? Charset::Latin1 : Charset::Utf8);
    screen_open();
    editor_start(editor);
    if (visit_file(sample_file(kind == 2), 0) != TRUE) std::abort();
    goto_line_number(line_count(editor.text.curbp) / 2);
    update();
  }

  void key(int code) {
    queue_key(code);
    command_loop_pass();
  }
};

// One session at a time. The last one is left to the end of the process,
// as the editor leaves its lines: static destructors run in no order the
// editor's state could rely on.
Session& session(int kind) {
  static Session* s = nullptr;
  static int made = -1;
  if (made != kind) {
    delete s;
    s = new Session(kind);
    made = kind;
  }
  return *s;
}

// 50 characters typed, then 50 rubbed out again: 100 commands, 100 redisplays.
void BM_TypeAndRedisplay(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  Session& s = session(kind);
  for (auto _ : state) {
    // The text that is not ASCII gets characters that are not ASCII typed.
    for (int i = 0; i < 50; ++i) s.key(kind == 2 ? char_key(i % 2 ? 0xE9 : 0x6F22) : 'a' + i % 26);
    for (int i = 0; i < 50; ++i) s.key(KEY_BACKSPACE);
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_TypeAndRedisplay)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Paging down and back up in the middle of the file: every pass rebuilds
// and draws every row.
void BM_PageDownRedisplay(benchmark::State& state) {
  Session& s = session(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (int i = 0; i < 25; ++i) s.key(KEY_PGDN);
    for (int i = 0; i < 25; ++i) s.key(KEY_PGUP);
  }
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_PageDownRedisplay)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The whole screen painted again from nothing.
void BM_FullRepaint(benchmark::State& state) {
  Session& s = session(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    set_screen_garbaged();
    update();
  }
  benchmark::DoNotOptimize(s.editor.display.rows);
}
BENCHMARK(BM_FullRepaint)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
