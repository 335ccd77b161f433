// wqrn: picks the front end and runs the editor.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/editor.h"
#include "dispatch/loop.h"
#include "display/charset.h"
#include "display/display.h"
#include "frontend/headless.h"
#include "frontend/input_queue.h"
#include "external/job.h"
#include "external/lp_print.h"
#include "files/autosave.h"
#include "files/recover.h"
#include "frontend/paste.h"
#include "startup/cmdline.h"
#include "startup/startup.h"
#include "startup/timer.h"
#ifdef QUERN_HAVE_TERMINAL
#include "display/window.h"
#include "minibuffer/echo.h"
#include "startup/launcher_link.h"
#include "termfront/term_frontend.h"
#include <poll.h>
#endif
#ifdef QUERN_HAVE_WINDOW
#include "app/window_module.h"
#include "frontend/display_probe.h"
#include "winfront/win_entry.h"
#endif

using namespace quern;

namespace {

enum class FrontKind { Window, Terminal, Batch };

FrontKind choose_front_end(const std::vector<std::string>& words) {
  for (const std::string& w : words) {
    if (w == "--batch") return FrontKind::Batch;
    if (w == "-nw") return FrontKind::Terminal;
  }
#ifdef QUERN_HAVE_WINDOW
  if (display_available()) return FrontKind::Window;
#endif
  return FrontKind::Terminal;
}

// No screen: the startup file and the -f/-x commands run, messages go to
// stderr, and the exit status tells whether every command succeeded.
int run_batch(const std::vector<std::string>& words) {
  auto headless = std::make_unique<HeadlessFrontEnd>();
  HeadlessFrontEnd* fe = headless.get();
  fe->printer = print_with_lp;
  Editor editor(std::move(headless));
  EditorScope scope(editor);
  charset_use(charset_from_environment());
  editor_start(editor);
  startup_begin(words);
  // Nobody is there to answer about a crashed run's journal: it is left for
  // the next interactive start. No timer runs either, so a batch run leaves
  // no incremental copies behind.
  editor.startup.pending.clear();
  editor.startup.virtualClock = true;
  for (;;) {
    while (run_startup_step() && !input_pending()) {
    }
    if (!input_pending() || editor.dispatch.quitFlag != 0) break;
    command_loop_pass();
  }
  for (const std::string& m : editor.echo.messages)
    if (!m.empty()) std::fprintf(stderr, "%s\n", m.c_str());
  // Message boxes had nobody to show them to.
  for (const std::string& box : fe->boxes) std::fprintf(stderr, "%s\n", box.c_str());
  jobs_end_of_run();
  return editor.startup.failures == 0 ? 0 : 1;
}

#ifdef QUERN_HAVE_TERMINAL
int run_terminal(const std::vector<std::string>& words) {
  // Decided before the terminal is opened: both read the same locale.
  const Charset charset = charset_from_environment();
  std::string error;
  std::unique_ptr<TermFrontEnd> fe = TermFrontEnd::open(error);
  if (!fe) {
    std::fprintf(stderr, "wqrn: %s\n", error.c_str());
    return 1;
  }
  TermFrontEnd* term = fe.get();
  Editor editor(std::move(fe));
  EditorScope scope(editor);
  charset_use(charset);
  screen_open();
  editor_start(editor);
  term->on_resize = [] {
    screen_resize();
    screen_relayout();
    // A size change is drawn at once, not when the next key comes.
    update();
    echo_redraw();
  };
  term->on_paste = [term](std::string_view text) {
    if (paste_text(text, term->utf8()) != TRUE) beep();
    // Shown at once, not when the next key comes.
    update();
    echo_redraw();
  };
  term->on_focus = [](bool focused) { focus_changed(focused); };
  // The terminal closed or the process was asked to end: the changed buffers
  // go to their incremental copies, and the journal stays, as after a crash.
  term->on_terminate = [](int) {
    ed().echo.exiting = true;
    ed().echo.quiet = true;
    autosave(true);
  };
  editor.launcher.watch = [term](int fd, bool on) {
    if (on)
      term->watch_descriptor(fd, POLLIN, [fd](short) { launcher_descriptor_ready(fd); });
    else
      term->unwatch_descriptor(fd);
  };
  editor.jobs.watch = [term](int fd, bool on) {
    if (on)
      term->watch_descriptor(fd, POLLIN, [](short) { job_descriptor_ready(); });
    else
      term->unwatch_descriptor(fd);
  };
  std::string unreachable;
  if (!launcher_listen(unreachable) && !unreachable.empty()) echo_message("%s", {unreachable});
  startup_begin(words);
  // The profile was read: the terminal takes the colours where it can.
  term->settings_changed();
  int status = main_loop();
  autosave_end_of_run();
  jobs_end_of_run();
  return status;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  CmdlineCheck check = check_command_line(words);
  switch (check.action) {
    case CmdlineAction::Help:
      std::fputs(usage_text("wqrn").c_str(), stdout);
      return 0;
    case CmdlineAction::Version:
      std::printf("%s\n", kVersionText);
      return 0;
    case CmdlineAction::Error:
      std::fprintf(stderr, "wqrn: unknown option '%s'\nTry 'wqrn --help' for more information.\n", check.badWord.c_str());
      return 2;
    case CmdlineAction::Run:
      break;
  }
  FrontKind kind = choose_front_end(words);
  if (kind == FrontKind::Batch) return run_batch(words);
#ifdef QUERN_HAVE_WINDOW
  // The window code and Qt are loaded only now, so that a batch or terminal
  // start never pays for them.
  if (kind == FrontKind::Window) {
    const int status = run_window_module(words);
    if (status != QUERN_NO_WINDOW) return status;
  }
#endif
#ifdef QUERN_HAVE_TERMINAL
  return run_terminal(words);
#else
  std::fprintf(stderr, "wqrn: built without a terminal front end; use --batch\n");
  return 1;
#endif
}
