// Filling one long paragraph: the cost follows the paragraph's size (compare
// the time per line at 10,000 and 100,000 lines), and undo of the fill too.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "core/editor.h"
#include "core/line.h"
#include "core/undo.h"
#include "edit/fill.h"
#include "frontend/headless.h"

namespace {

using namespace quern;

// At 76 characters each line is wider than the fill column of 60 set below. sizeof also counts the
// ending NUL, hence the -1 where the lines are made.
constexpr char kText[] = "the quick brown fox jumps over the lazy dog, then the dog sleeps. In the sun";

void BM_FillParagraph(benchmark::State& state) {
  int64_t lines = state.range(0);
  Editor editor{std::make_unique<HeadlessFrontEnd>()};
  EditorScope scope{editor};
  editor_start(editor);
  Buffer* bp = editor.text.curbp;
  EditorWindow* wp = editor.text.curwp;
  for (int64_t i = 0; i < lines; ++i) {
    Line* lp = line_alloc(sizeof kText - 1);
    std::memcpy(lp->text(), kText, sizeof kText - 1);
    line_link_before(bp, bp->headerLine, lp);
  }
  bp->fillColumn = 60;
  for (auto _ : state) {
    wp->dotLine = bp->headerLine->next;
    wp->dotOffset = 0;
    // Cleared so that no pass starts with flags left by the one before.
    editor.dispatch.lastFlags = editor.dispatch.thisFlags = 0;
    if (fill_paragraph(0, 1) != TRUE) state.SkipWithError("fill failed");
    // Undo runs on the clock, so the reported time is fill plus undo. It also brings back the
    // unfilled text for the next pass.
    if (undo_steps(1, true) != TRUE) state.SkipWithError("undo failed");
    state.PauseTiming();
    // With a wrong count the next pass would fill different text; the check itself stays off the
    // clock.
    if (line_count(bp) != lines) state.SkipWithError("wrong line count after undo");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_FillParagraph)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
