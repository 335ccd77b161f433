// One key typed into a 100 MB file in the window front end, up to the
// repainted row, on Qt's offscreen platform.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "core/editor.h"
#include "core/status.h"
#include "dispatch/loop.h"
#include "display/display.h"
#include "files/visit.h"
#include "frontend/input_queue.h"
#include "winfront/win_frontend.h"

namespace {

using namespace quern;

// Measures the time from a queued key to its painted row. Setup writes a temporary file, opens the
// window front end, starts an editor on it and visits the file, all outside the timed loop. Each
// iteration then takes one key through the command loop, the redisplay and Qt's event processing.
constexpr int64_t FILE_BYTES = int64_t{100} << 20;

void BM_WindowKeyToRepaintedRow(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // QApplication keeps references to argc and argv, so they are static and outlive this call.
  static int argc = 1;
  static char name[] = "quern_bench";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);

  const std::string path = "/tmp/quern_win_bench_" + std::to_string(getpid()) + ".txt";
  {
    std::ofstream out(path, std::ios::binary);
    const std::string line = "the quick brown fox jumps over the lazy dog, again and again\n";
    // Whole lines are written until the size is reached: 1718978 lines of 61 bytes, 58 bytes past
    // FILE_BYTES.
    for (int64_t n = 0; n < FILE_BYTES; n += static_cast<int64_t>(line.size())) out << line;
  }
  std::string error;
  auto fe = WinFrontEnd::open(error);
  if (!fe) {
    state.SkipWithError(error.c_str());
    return;
  }
  Editor editor(std::move(fe));
  EditorScope scope(editor);
  screen_open();
  editor_start(editor);
  editor.text.startupFinished = true;
  if (visit_file(path, 0) != TRUE) state.SkipWithError("cannot read the file");
  update();
  QCoreApplication::processEvents();
  for (auto _ : state) {
    queue_key('x');
    command_loop_pass();  // runs the key
    update();             // redraws its row
    QCoreApplication::processEvents();  // paints it
  }
  std::remove(path.c_str());
}
// With a fixed count the library does not rerun the function to find one.
BENCHMARK(BM_WindowKeyToRepaintedRow)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
