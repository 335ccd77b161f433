// Opening dired on a directory of 100,000 files: the listing must be on the
// screen in well under a second, in both listing forms.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/buffer.h"
#include "core/editor.h"
#include "core/line.h"
#include "files/dired.h"
#include "frontend/headless.h"

namespace {

using namespace quern;

constexpr int FILES = 100000;

// The directory, made once and removed at exit: names of varying length,
// each file a few bytes.
struct SampleDir {
  std::string path = "/tmp/quern_dired_bench_" + std::to_string(getpid());
  SampleDir() {
    std::filesystem::create_directory(path);
    for (int i = 0; i < FILES; ++i) {
      std::string name = path + "/file" + std::to_string(i * 7919 % FILES) + (i % 3 ? ".c" : ".txt");
      int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) {
        (void)!::write(fd, "x\n", 2);
        ::close(fd);
      }
    }
  }
  ~SampleDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

const std::string& sample_dir() {
  static SampleDir dir;
  return dir.path;
}

struct BenchEditor {
  BenchEditor() : editor(std::make_unique<HeadlessFrontEnd>()), scope(editor) { editor_start(editor); }
  Editor editor;
  EditorScope scope;
};

void run_dired(benchmark::State& state, bool singleColumn) {
  const std::string& dir = sample_dir();
  for (auto _ : state) {
    // A fresh editor each time: the listing is built into a new buffer.
    BenchEditor b;
    b.editor.files.diredSingleColumn = singleColumn;
    if (open_dired(dir, false) != TRUE) state.SkipWithError("dired failed");
    benchmark::DoNotOptimize(line_count(b.editor.text.curbp));
  }
  state.counters["files"] = FILES;
}

void BM_DiredSingleColumn(benchmark::State& state) { run_dired(state, true); }
void BM_DiredMultiColumn(benchmark::State& state) { run_dired(state, false); }

BENCHMARK(BM_DiredSingleColumn)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DiredMultiColumn)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
