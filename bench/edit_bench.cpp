// Killing, yanking and undoing big regions: bytes move in blocks and line
// numbers come from the line index, so the cost follows the size of the
// region and not the square of it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "core/editor.h"
#include "core/kill.h"
#include "core/line.h"
#include "core/undo.h"
#include "edit/region.h"
#include "edit/yank.h"
#include "frontend/headless.h"

namespace {

using namespace quern;

constexpr char kText[] = "the quick brown fox jumps over the lazy dog, then the dog sleeps in the sun";
constexpr int64_t kLineBytes = sizeof kText;  // with its line end

struct Session {
  Editor editor{std::make_unique<HeadlessFrontEnd>()};
  EditorScope scope{editor};
  Buffer* bp;
  EditorWindow* wp;

  explicit Session(int64_t lines) {
    editor_start(editor);
    bp = editor.text.curbp;
    wp = editor.text.curwp;
    for (int64_t i = 0; i < lines; ++i) {
      Line* lp = line_alloc(sizeof kText - 1);
      std::memcpy(lp->text(), kText, sizeof kText - 1);
      line_link_before(bp, bp->headerLine, lp);
    }
  }

  // Mark at the start of the first line, point at the end of the last.
  void select_all() {
    wp->markLine = bp->headerLine->next;
    wp->markOffset = 0;
    wp->dotLine = bp->headerLine->prev;
    wp->dotOffset = wp->dotLine->used;
  }

  // As the command loop does before each command.
  void next_command() {
    editor.dispatch.lastFlags = editor.dispatch.thisFlags;
    editor.dispatch.thisFlags = 0;
  }
};

void BM_KillRegion(benchmark::State& state) {
  int64_t lines = state.range(0) / kLineBytes;
  Session s(lines);
  for (auto _ : state) {
    s.select_all();
    s.next_command();
    if (kill_region(0, 1) != TRUE) state.SkipWithError("kill failed");
    state.PauseTiming();
    s.next_command();
    yank(0, 1);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * lines * kLineBytes);
}
BENCHMARK(BM_KillRegion)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

void BM_YankRegion(benchmark::State& state) {
  int64_t lines = state.range(0) / kLineBytes;
  Session s(lines);
  s.select_all();
  kill_region(0, 1);
  for (auto _ : state) {
    s.next_command();
    if (yank(0, 1) != TRUE) state.SkipWithError("yank failed");
    state.PauseTiming();
    if (line_count(s.bp) != lines) state.SkipWithError("wrong line count");
    // The yank left the mark at the start and the point at the end.
    s.editor.dispatch.thisFlags = 0;
    s.next_command();
    kill_region(0, 1);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * lines * kLineBytes);
}
BENCHMARK(BM_YankRegion)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

// Undoing the kill of N lines out of the middle of a buffer twice that size.
void BM_UndoKillLines(benchmark::State& state) {
  int64_t lines = state.range(0);
  Session s(2 * lines);
  for (auto _ : state) {
    state.PauseTiming();
    Line* first = s.bp->headerLine->next;
    for (int64_t i = 0; i < lines / 2; ++i) first = first->next;
    Line* last = first;
    for (int64_t i = 0; i < lines; ++i) last = last->next;
    s.wp->markLine = first;
    s.wp->markOffset = 0;
    s.wp->dotLine = last;
    s.wp->dotOffset = 0;
    s.next_command();
    kill_region(0, 1);
    s.next_command();
    state.ResumeTiming();
    if (undo_steps(1, true) != TRUE) state.SkipWithError("undo failed");
    state.PauseTiming();
    if (line_count(s.bp) != 2 * lines) state.SkipWithError("wrong line count after undo");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_UndoKillLines)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
