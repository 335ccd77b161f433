// Sorting the lines of a big region: one call of sort-region-lines over
// N pseudo-random lines, undo record included.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/editor.h"
#include "core/line.h"
#include "edit/region_commands.h"
#include "frontend/headless.h"

namespace {

using namespace quern;

// Each pass builds its own editor and buffer off the clock, since sorting the last pass's result
// again would be different work.
void BM_SortRegionLines(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto editor = std::make_unique<Editor>(std::make_unique<HeadlessFrontEnd>());
    EditorScope scope(*editor);
    editor_start(*editor);
    Buffer* bp = editor->text.curbp;
    // Seeded inside the loop, so every pass sorts the same lines. The seed must not be zero: the
    // shifts and xors would then give only zeros.
    uint64_t x = 88172645463325252ull;
    char text[32];
    for (int64_t i = 0; i < state.range(0); ++i) {
      x ^= x << 13, x ^= x >> 7, x ^= x << 17;
      // The remainder is at most 1000002, so the text is at most 12 characters long; n leaves out
      // the NUL.
      int n = std::snprintf(text, sizeof text, "line %llu", static_cast<unsigned long long>(x % 1000003));
      Line* lp = line_alloc(n);
      std::memcpy(lp->text(), text, static_cast<size_t>(n));
      line_link_before(bp, bp->headerLine, lp);
    }
    EditorWindow* wp = editor->text.curwp;
    // The header line closes the ring: next is the first line, prev the last.
    wp->markLine = bp->headerLine->next;
    wp->markOffset = 0;
    wp->dotLine = bp->headerLine->prev;
    wp->dotOffset = wp->dotLine->used;
    state.ResumeTiming();
    if (sort_region_lines(0, 1) != TRUE) state.SkipWithError("sort failed");
    state.PauseTiming();
    editor.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SortRegionLines)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
