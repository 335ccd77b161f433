// Replacing and filtering a 100 MB buffer, and replacing on one long line:
// each iteration runs the command the way the evaluator does (answers
// queued), then undoes it outside the timing. Undo is timed on its own.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "core/editor.h"
#include "core/line.h"
#include "core/undo.h"
#include "files/visit.h"
#include "frontend/headless.h"
#include "search/search.h"
#include "startup/eval.h"

namespace {

using namespace quern;

constexpr int64_t FILE_BYTES = int64_t{100} << 20;

// Lines of 20 to 100 characters of common words; about one word in twelve is
// an identifier like abc_123, "buffer" turns up about once in three lines,
// and every tenth line (not the first) ends with "zebra".
struct SampleFile {
  std::string path = std::string(getenv("QUERN_REPLACE_BENCH_FILE") ? getenv("QUERN_REPLACE_BENCH_FILE")
                                                                    : "/tmp/quern_replace_bench.txt");
  bool keep = getenv("QUERN_REPLACE_BENCH_FILE") != nullptr;
  SampleFile() {
    static const char* const kWords[] = {"the",  "a",    "of",     "to",     "in",   "and",  "is",   "for",
                                         "on",   "with", "as",     "by",     "at",   "from", "this", "that",
                                         "it",   "be",   "are",    "was",    "line", "text", "file", "word",
                                         "node", "list", "item",   "value",  "key",  "data", "buffer", "window"};
    std::ofstream out(path, std::ios::binary);
    std::string line;
    uint32_t seed = 7;
    auto next = [&] { return seed = seed * 1103515245 + 12345, seed >> 8; };
    int64_t written = 0;
    for (int64_t n = 0; written < FILE_BYTES; ++n) {
      size_t len = 20 + next() % 81;
      line.clear();
      while (line.size() < len) {
        if (!line.empty()) line += ' ';
        if (next() % 12 == 0) {
          int wl = 2 + static_cast<int>(next() % 6);
          for (int i = 0; i < wl; ++i) line += static_cast<char>('a' + next() % 26);
          line += "_" + std::to_string(next() % 1000);
        } else {
          line += kWords[next() % (sizeof kWords / sizeof kWords[0])];
        }
      }
      if (n % 10 == 5) line += " zebra";
      line += '\n';
      out << line;
      written += static_cast<int64_t>(line.size());
    }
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
    editor.undo.threshold = 10;
    if (visit_file(sample_file(), 0) != TRUE) std::abort();
  }
  Editor editor;
  EditorScope scope;

  void to_top() {
    Buffer* bp = editor.text.curbp;
    editor.text.curwp->dotLine = bp->headerLine->next;
    editor.text.curwp->dotOffset = 0;
  }
  // Runs an evaluator line from the top of the buffer.
  bool run(const char* line, bool regex) {
    to_top();
    editor.search.regexOverride = regex;
    editor.dispatch.lastFlags = editor.dispatch.thisFlags;
    editor.dispatch.thisFlags = 0;
    int status = eval_line(line);
    editor.search.regexOverride = false;
    return status == TRUE;
  }
  bool undo_last() { return undo_steps(1, true) == TRUE; }
};

BenchEditor& bench_editor() {
  static BenchEditor e;
  return e;
}

// Bytes of the buffer's text, line ends counted.
int64_t text_bytes(Buffer* bp) {
  int64_t n = 0;
  for (Line* lp = bp->headerLine->next; lp != bp->headerLine; lp = lp->next) n += lp->used + 1;
  return n;
}

// `replacement`: the length of the replacement, to work out the bytes the
// matches held (-1 for a filter, where all removed bytes changed).
void run_and_undo(benchmark::State& state, const char* line, bool regex, int64_t replacement) {
  BenchEditor& e = bench_editor();
  Buffer* bp = e.editor.text.curbp;
  int64_t undoBytes = 0;
  int64_t before = text_bytes(bp);
  int64_t changed = 0;
  int64_t matches = 0;
  if (replacement >= 0) {
    // The pattern is the first word of the answers.
    std::string args = std::string(line).substr(std::string(line).find(' ') + 1);
    e.editor.search.pattern = args.substr(0, args.find(' '));
    e.editor.search.regexOverride = regex;
    e.to_top();
    MatchFinder finder(regex);
    TextPos at{e.editor.text.curwp->dotLine, 0}, s, end;
    while (finder.next(at, s, end)) {
      ++matches;
      at = end;
    }
    e.editor.search.regexOverride = false;
  }
  for (auto _ : state) {
    if (!e.run(line, regex)) state.SkipWithError("command failed");
    state.PauseTiming();
    const UndoRecord* r = undo_top(bp);
    undoBytes = r ? r->size : 0;
    changed = before - text_bytes(bp);
    if (replacement >= 0) changed += replacement * matches;
    if (!e.undo_last()) state.SkipWithError("undo failed");
    state.ResumeTiming();
  }
  state.counters["undo_bytes"] = static_cast<double>(undoBytes);
  state.counters["changed_bytes"] = static_cast<double>(changed);
}

// replace-string buffer -> window over the whole buffer (640,000 matches in
// 530,000 lines).
void BM_ReplaceStringPlain(benchmark::State& state) { run_and_undo(state, "replace-string buffer window", false, 6); }
BENCHMARK(BM_ReplaceStringPlain)->Unit(benchmark::kMillisecond);

// The same with a regular expression: every identifier becomes ID.
void BM_ReplaceStringRegex(benchmark::State& state) { run_and_undo(state, "replace-string [a-z]+_[0-9]+ ID", true, 2); }
BENCHMARK(BM_ReplaceStringRegex)->Unit(benchmark::kMillisecond);

// flush-lines of the lines holding "zebra" (one in ten).
void BM_FlushLines(benchmark::State& state) { run_and_undo(state, "flush-lines zebra", false, -1); }
BENCHMARK(BM_FlushLines)->Unit(benchmark::kMillisecond);

void BM_CountMatches(benchmark::State& state) {
  BenchEditor& e = bench_editor();
  for (auto _ : state)
    if (!e.run("count-matches [a-z]+_[0-9]+", false)) state.SkipWithError("command failed");
}
BENCHMARK(BM_CountMatches)->Unit(benchmark::kMillisecond);

// Undo of the plain replace over the whole buffer.
void BM_UndoReplaceAll(benchmark::State& state) {
  BenchEditor& e = bench_editor();
  for (auto _ : state) {
    state.PauseTiming();
    if (!e.run("replace-string buffer window", false)) state.SkipWithError("command failed");
    state.ResumeTiming();
    if (!e.undo_last()) state.SkipWithError("undo failed");
  }
}
BENCHMARK(BM_UndoReplaceAll)->Unit(benchmark::kMillisecond);

// One line of N bytes, "ab_1 " over and over: replace every identifier by a
// longer text. Time and undo memory grow with N, not with its square.
void BM_ReplaceLongLine(benchmark::State& state) {
  Editor editor(std::make_unique<HeadlessFrontEnd>());
  EditorScope scope(editor);
  editor_start(editor);
  editor.text.startupFinished = true;
  Buffer* bp = editor.text.curbp;
  int64_t n = state.range(0);
  Line* lp = line_alloc(n);
  for (int64_t i = 0; i < n; ++i) lp->text()[i] = static_cast<uint8_t>("ab_1 "[i % 5]);
  line_link_before(bp, bp->headerLine, lp);
  int64_t undoBytes = 0;
  for (auto _ : state) {
    editor.text.curwp->dotLine = bp->headerLine->next;
    editor.text.curwp->dotOffset = 0;
    editor.search.regexOverride = true;
    if (eval_line("replace-string [a-z]+_[0-9]+ identifier") != TRUE) state.SkipWithError("command failed");
    state.PauseTiming();
    undoBytes = undo_top(bp)->size;
    if (undo_steps(1, true) != TRUE) state.SkipWithError("undo failed");
    state.ResumeTiming();
  }
  state.counters["undo_bytes"] = static_cast<double>(undoBytes);
  state.SetBytesProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReplaceLongLine)->Arg(1 << 20)->Arg(5 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
