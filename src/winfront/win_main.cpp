// The editor in a window: the entry of the window module.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/editor.h"
#include "dispatch/loop.h"
#include "display/charset.h"
#include "display/display.h"
#include "display/window.h"
#include "external/job.h"
#include "files/autosave.h"
#include "files/recover.h"
#include "minibuffer/echo.h"
#include "startup/launcher_link.h"
#include "startup/startup.h"
#include "winfront/win_entry.h"
#include "winfront/win_frontend.h"

namespace quern {
namespace {

// Null when no window could be opened (the caller falls back to the terminal).
std::unique_ptr<WinFrontEnd> open_window() {
  std::string error;
  std::unique_ptr<WinFrontEnd> fe = WinFrontEnd::open(error);
  if (!fe) std::fprintf(stderr, "wqrn: no window (%s)\n", error.c_str());
  return fe;
}

int run_window(std::unique_ptr<WinFrontEnd> fe, const std::vector<std::string>& words) {
  WinFrontEnd* win = fe.get();
  Editor editor(std::move(fe));
  EditorScope scope(editor);
  charset_use(charset_from_environment());
  screen_open();
  editor_start(editor);
  win->settings_changed();
  win->on_resize = [] {
    screen_resize();
    screen_relayout();
    update();
    echo_redraw();
  };
  // The session is ending or the process was asked to end: the changed
  // buffers go to their incremental copies, and the journal stays.
  win->on_terminate = [](int) {
    ed().echo.exiting = true;
    ed().echo.quiet = true;
    autosave(true);
  };
  win->catch_ending_signals();
  editor.launcher.watch = [win](int fd, bool on) {
    if (on)
      win->watch_descriptor(fd, [fd] { launcher_descriptor_ready(fd); });
    else
      win->unwatch_descriptor(fd);
  };
  editor.launcher.served = [win] { win->raise_window(); };
  editor.jobs.watch = [win](int fd, bool on) {
    if (on)
      win->watch_descriptor(fd, [] { job_descriptor_ready(); });
    else
      win->unwatch_descriptor(fd);
  };
  std::string unreachable;
  if (!launcher_listen(unreachable) && !unreachable.empty()) echo_message("%s", {unreachable});
  startup_begin(words);
  // The profile was read: the window takes its font, colours, size and place.
  const WindowSettings& s = editor.window;
  win->settings_changed();
  if (s.maxed) {
    win->maximize_window();
  } else {
    win->size_window_for_grid(s.rows, s.cols);
    if (s.placed) win->move_window(s.x, s.y);
  }
  const int status = main_loop();
  jobs_end_of_run();
  autosave_end_of_run();
  return status;
}

}  // namespace
}  // namespace quern

extern "C" int quern_window_run(int count, const char* const* words) {
  std::unique_ptr<quern::WinFrontEnd> fe = quern::open_window();
  if (!fe) return QUERN_NO_WINDOW;
  return quern::run_window(std::move(fe), std::vector<std::string>(words, words + count));
}
