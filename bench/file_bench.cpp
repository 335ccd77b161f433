// Reading and saving a 100 MB file of ordinary text lines: visiting must cost
// about what a grep over the file costs, saving about what a copy costs.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "core/buffer.h"
#include "core/editor.h"
#include "core/line.h"
#include "files/filewrite.h"
#include "files/linereader.h"
#include "files/visit.h"
#include "frontend/headless.h"

namespace {

using namespace quern;

constexpr int64_t FILE_BYTES = int64_t{100} << 20;

// The test file: lines of 20 to 100 characters, like source text or prose;
// made once, removed at exit.
struct SampleFile {
  std::string path = "/tmp/quern_file_bench_" + std::to_string(getpid()) + ".txt";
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

struct BenchEditor {
  BenchEditor() : editor(std::make_unique<HeadlessFrontEnd>()), scope(editor) { editor_start(editor); }
  Editor editor;
  EditorScope scope;
};

void BM_VisitFile(benchmark::State& state) {
  const std::string& path = sample_file();
  for (auto _ : state) {
    state.PauseTiming();
    auto b = std::make_unique<BenchEditor>();
    state.ResumeTiming();
    if (visit_file(path, 0) != TRUE) state.SkipWithError("visit failed");
    benchmark::DoNotOptimize(line_count(b->editor.text.curbp));
    state.PauseTiming();
    b.reset();  // freeing the lines is not part of reading
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * FILE_BYTES);
}
BENCHMARK(BM_VisitFile)->Unit(benchmark::kMillisecond)->Iterations(5);

// The reader alone: blocks read and cut into lines, nothing stored. The
// difference to BM_VisitFile is the cost of storing the lines.
void BM_SplitLinesOnly(benchmark::State& state) {
  const std::string& path = sample_file();
  for (auto _ : state) {
    LineReader in;
    if (in.open(path) != FILE_OK) state.SkipWithError("open failed");
    std::string_view line;
    bool crlf = false;
    int64_t lines = 0;
    while (in.next(line, crlf, LINE_MAX_BYTES) == FILE_OK) ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(state.iterations() * FILE_BYTES);
}
BENCHMARK(BM_SplitLinesOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SaveFile(benchmark::State& state) {
  const std::string& path = sample_file();
  BenchEditor b;
  if (visit_file(path, 0) != TRUE) state.SkipWithError("visit failed");
  std::string out = path + ".out";
  for (auto _ : state) {
    if (write_buffer_to_file(out, b.editor.text.curbp, nullptr, true) != TRUE) state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(state.iterations() * FILE_BYTES);
  std::remove(out.c_str());
}
BENCHMARK(BM_SaveFile)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
