// A real editor on the window front end, under Qt's offscreen platform: no
// display is needed, and Qt's own test events drive the window.
#pragma once
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>

#include <cstdlib>
#include <memory>

#include "core/editor.h"
#include "dispatch/loop.h"
#include "display/display.h"
#include "frontend/input_queue.h"
#include "winfront/win_frontend.h"
#include "winfront/win_window.h"

namespace quern::test {

// One application object serves every test of the process.
inline void ensure_offscreen_app() {
  if (QApplication::instance()) return;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "quern_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

class WinEditor {
 public:
  explicit WinEditor(int rows = 25, int cols = 80) {
    ensure_offscreen_app();
    std::string error;
    std::unique_ptr<WinFrontEnd> fe = WinFrontEnd::open(error, rows, cols);
    EXPECT_TRUE(fe) << error;
    fe_ = fe.get();
    editor_ = std::make_unique<Editor>(std::move(fe));
    scope_ = std::make_unique<EditorScope>(*editor_);
    screen_open();
    editor_start(*editor_);
  }

  WinFrontEnd& fe() { return *fe_; }
  GridWidget& grid() { return *fe_->window().grid(); }
  Editor& editor() { return *editor_; }

  // The keys waiting in the input queue, oldest first.
  std::vector<int> queued() { return {editor_->queues.input.begin(), editor_->queues.input.end()}; }
  void clear_queue() { editor_->queues.input.clear(); }

  // Runs commands until the input is used up, then redisplays.
  void run() {
    while (input_pending()) command_loop_pass();
    update();
  }
  void type(std::string_view text) {
    queue_text(text);
    run();
  }
  // Lets Qt deliver what is waiting (paints, resizes).
  static void pump() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  // Lets the front end serve what the window got, as the command loop does
  // between commands once it has started (toolbar presses, menu choices and
  // dialog answers wait for that), then runs what it queued.
  void serve() {
    editor_->text.startupFinished = true;
    editor_->dispatch.keySeqCount = 0;  // as when the loop waits for a key
    pump();
    fe().wait_input(20);
    run();
  }

 private:
  WinFrontEnd* fe_ = nullptr;
  std::unique_ptr<Editor> editor_;
  std::unique_ptr<EditorScope> scope_;
};

}  // namespace quern::test
