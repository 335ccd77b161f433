// Typing at the end of a big buffer, asking for the line number after each
// character as the mode line does: the cost per character must not depend on
// the size of the buffer.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "core/editor.h"
#include "core/line.h"
#include "frontend/headless.h"

namespace {

using namespace quern;

void fill_buffer(Buffer* bp, int64_t lines) {
  static const char text[] = "the quick brown fox jumps over the lazy dog";
  for (int64_t i = 0; i < lines; ++i) {
    Line* lp = line_alloc(sizeof text - 1);
    std::memcpy(lp->text(), text, sizeof text - 1);
    line_link_before(bp, bp->headerLine, lp);
  }
}

// A fresh editor whose current buffer holds `lines` lines.
struct BenchEditor {
  explicit BenchEditor(int64_t lines) : editor(std::make_unique<HeadlessFrontEnd>()), scope(editor) {
    editor_start(editor);
    fill_buffer(editor.text.curbp, lines);
  }
  Editor editor;
  EditorScope scope;
};

void BM_TypeAtEndWithLineNumber(benchmark::State& state) {
  BenchEditor b(state.range(0));
  Buffer* bp = b.editor.text.curbp;
  EditorWindow* wp = b.editor.text.curwp;
  wp->dotLine = bp->headerLine->prev;
  wp->dotOffset = wp->dotLine->used;
  int64_t expected = state.range(0);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      line_insert_chars(1, 'x');
      int64_t n = line_number(bp, wp->dotLine);
      if (n != expected) state.SkipWithError("wrong line number");
      benchmark::DoNotOptimize(n);
    }
    state.PauseTiming();
    wp->dotOffset -= 1000;
    line_delete(1000, DELETE_QUIET, false);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_TypeAtEndWithLineNumber)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// Splitting lines (Enter) in the middle of a big buffer keeps the numbers right
// without recounting.
void BM_NewlineInMiddleWithLineNumber(benchmark::State& state) {
  BenchEditor b(state.range(0));
  Buffer* bp = b.editor.text.curbp;
  EditorWindow* wp = b.editor.text.curwp;
  Line* lp = bp->headerLine->next;
  for (int64_t i = 0; i < state.range(0) / 2; ++i) lp = lp->next;
  wp->dotLine = lp;
  wp->dotOffset = 10;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      line_newline();
      benchmark::DoNotOptimize(line_number(bp, wp->dotLine));
      benchmark::DoNotOptimize(line_count(bp));
    }
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_NewlineInMiddleWithLineNumber)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace
