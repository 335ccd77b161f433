// Typing and redisplay in a 100 MB file, through the real command loop on
// the headless front end: every key is one pass (redisplay, then the
// command), as in the terminal.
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
#include "display/display.h"
#include "edit/motion.h"
#include "files/visit.h"
#include "frontend/headless.h"
#include "frontend/input_queue.h"

namespace {

using namespace quern;

constexpr int64_t FILE_BYTES = int64_t{100} << 20;

// Lines of 20 to 100 characters of lower-case words.
struct SampleFile {
  std::string path = "/tmp/quern_redisplay_bench_" + std::to_string(getpid()) + ".txt";
  SampleFile() {
    std::ofstream out(path, std::ios::binary);
    std::string line;
    uint32_t seed = 1;
    int64_t written = 0;
    while (written < FILE_BYTES) {
      seed = seed * 1103515245 + 12345;
      size_t len = 20 + (seed >> 16) % 81;
      line.assign(len, ' ');
      for (size_t i = 0; i < len; ++i) line[i] = (i % 7 == 6) ? ' ' : static_cast<char>('a' + (seed >> (i % 13)) % 26);
      line += '\n';
      out << line;
      written += static_cast<int64_t>(line.size());
    }
  }
  ~SampleFile() { std::remove(path.c_str()); }
};

const std::string& sample_file() {
  static SampleFile file;
  return file.path;
}

// An editor on a 40 x 120 headless screen visiting the file, the point in
// the middle of it.
struct Session {
  Editor editor{std::make_unique<HeadlessFrontEnd>(40, 120)};
  EditorScope scope{editor};

  Session() {
    screen_open();
    editor_start(editor);
    if (visit_file(sample_file(), 0) != TRUE) std::abort();
    goto_line_number(line_count(editor.text.curbp) / 2);
    update();
  }

  void key(int code) {
    queue_key(code);
    command_loop_pass();
  }
};

Session& session() {
  static Session s;
  return s;
}

// 50 characters typed, then 50 rubbed out again: 100 commands, 100 redisplays.
void BM_TypeAndRedisplay(benchmark::State& state) {
  Session& s = session();
  for (auto _ : state) {
    for (int i = 0; i < 50; ++i) s.key('a' + i % 26);
    for (int i = 0; i < 50; ++i) s.key(KEY_BACKSPACE);
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_TypeAndRedisplay)->Unit(benchmark::kMicrosecond);

// Page-down through the file: every pass rebuilds and draws every row.
void BM_PageDownRedisplay(benchmark::State& state) {
  Session& s = session();
  for (auto _ : state) {
    for (int i = 0; i < 50; ++i) s.key(KEY_PGDN);
  }
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_PageDownRedisplay)->Unit(benchmark::kMicrosecond);

// The whole screen painted again from nothing.
void BM_FullRepaint(benchmark::State& state) {
  Session& s = session();
  for (auto _ : state) {
    set_screen_garbaged();
    update();
  }
  benchmark::DoNotOptimize(s.editor.display.rows);
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
