// Searching a 100 MB buffer: a plain search for a string on the last line,
// and counting the matches of [a-z]+_[0-9]+ over every line with the engine.
// The same file is left for grep to compare against (see bench/README.md).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "core/editor.h"
#include "core/line.h"
#include "files/visit.h"
#include "frontend/headless.h"
#include "search/regex.h"
#include "search/search.h"

namespace {

using namespace quern;

constexpr int64_t FILE_BYTES = int64_t{100} << 20;
const char* const LAST_WORD = "zebra_needle_42";

// Lines of 20 to 100 characters of lower-case words; about one word in
// twelve is an identifier with an underscore and digits. The last line holds
// a word found nowhere else.
struct SampleFile {
  std::string path = std::string(getenv("QUERN_SEARCH_BENCH_FILE") ? getenv("QUERN_SEARCH_BENCH_FILE")
                                                                   : "/tmp/quern_search_bench.txt");
  bool keep = getenv("QUERN_SEARCH_BENCH_FILE") != nullptr;
  SampleFile() {
    std::ofstream out(path, std::ios::binary);
    std::string line;
    uint32_t seed = 1;
    auto next = [&] { return seed = seed * 1103515245 + 12345, seed >> 8; };
    int64_t written = 0;
    while (written < FILE_BYTES) {
      size_t len = 20 + next() % 81;
      line.clear();
      while (line.size() < len) {
        if (!line.empty()) line += ' ';
        int wl = 2 + static_cast<int>(next() % 8);
        for (int i = 0; i < wl; ++i) line += static_cast<char>('a' + next() % 26);
        if (next() % 12 == 0) line += "_" + std::to_string(next() % 1000);
      }
      line += '\n';
      out << line;
      written += static_cast<int64_t>(line.size());
    }
    out << "the end " << LAST_WORD << "\n";
  }
  ~SampleFile() {
    if (!keep) std::remove(path.c_str());
  }
};

const std::string& sample_file() {
  static SampleFile file;
  return file.path;
}

struct BenchEditor {
  BenchEditor() : editor(std::make_unique<HeadlessFrontEnd>()), scope(editor) {
    editor_start(editor);
    editor.text.startupFinished = true;
    if (visit_file(sample_file(), 0) != TRUE) std::abort();
  }
  Editor editor;
  EditorScope scope;
};

BenchEditor& bench_editor() {
  static BenchEditor e;
  return e;
}

void to_top(Editor& e) {
  Buffer* bp = e.text.curbp;
  e.text.curwp->dotLine = bp->headerLine->next;
  e.text.curwp->dotOffset = 0;
}

// search-forward for the word on the last line, from the top.
void BM_PlainSearchLastLine(benchmark::State& state) {
  Editor& e = bench_editor().editor;
  e.search.pattern = LAST_WORD;
  e.search.regexOverride = false;
  e.search.caseCode = static_cast<int>(state.range(0));
  for (auto _ : state) {
    to_top(e);
    if (forward_search() != TRUE) state.SkipWithError("not found");
  }
}
BENCHMARK(BM_PlainSearchLastLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same as a regular expression (a literal one: the required-literal skip).
void BM_RegexSearchLastLine(benchmark::State& state) {
  Editor& e = bench_editor().editor;
  e.search.pattern = LAST_WORD;
  e.search.regexOverride = true;
  for (auto _ : state) {
    to_top(e);
    if (forward_search() != TRUE) state.SkipWithError("not found");
  }
  e.search.regexOverride = false;
}
BENCHMARK(BM_RegexSearchLastLine)->Unit(benchmark::kMillisecond);

// Every match of [a-z]+_[0-9]+ in every line, stepping past each match (one
// character past an empty one), as count-matches does.
void BM_CountMatches(benchmark::State& state) {
  Editor& e = bench_editor().editor;
  Buffer* bp = e.text.curbp;
  int64_t count = 0;
  for (auto _ : state) {
    count = 0;
    for (Line* lp = bp->headerLine->next; lp != bp->headerLine; lp = lp->next) {
      int32_t from = 0, start = 0, length = 0;
      while (from <= lp->used && regex_match_line(lp, from, "[a-z]+_[0-9]+", start, length) > 0) {
        ++count;
        from = start + (length > 0 ? length : 1);
      }
    }
    benchmark::DoNotOptimize(count);
  }
  state.counters["matches"] = static_cast<double>(count);
}
BENCHMARK(BM_CountMatches)->Unit(benchmark::kMillisecond);

}  // namespace
