// wqrn: picks the front end and runs the editor.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "core/editor.h"
#include "dispatch/loop.h"
#include "frontend/headless.h"
#include "frontend/paste.h"
#ifdef QUERN_HAVE_TERMINAL
#include "display/display.h"
#include "termfront/term_frontend.h"
#endif

using namespace quern;

namespace {

enum class FrontKind { Window, Terminal, Batch };

FrontKind choose_front_end(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--batch") return FrontKind::Batch;
    if (a == "-nw") return FrontKind::Terminal;
  }
  // The window front end is not built yet; the terminal serves every display.
  return FrontKind::Terminal;
}

int run_batch() {
  Editor editor(std::make_unique<HeadlessFrontEnd>());
  EditorScope scope(editor);
  editor_start(editor);
  for (const std::string& m : editor.echo.messages) std::fprintf(stderr, "%s\n", m.c_str());
  return 0;
}

#ifdef QUERN_HAVE_TERMINAL
int run_terminal() {
  std::string error;
  std::unique_ptr<TermFrontEnd> fe = TermFrontEnd::open(error);
  if (!fe) {
    std::fprintf(stderr, "wqrn: %s\n", error.c_str());
    return 1;
  }
  TermFrontEnd* term = fe.get();
  Editor editor(std::move(fe));
  EditorScope scope(editor);
  screen_open();
  editor_start(editor);
  term->on_resize = [] { screen_resize(); };
  term->on_paste = [](std::string_view text) { paste_text(text); };
  return main_loop();
}
#endif

}  // namespace

int main(int argc, char** argv) {
  FrontKind kind = choose_front_end(argc, argv);
  if (kind == FrontKind::Batch) return run_batch();
#ifdef QUERN_HAVE_TERMINAL
  return run_terminal();
#else
  std::fprintf(stderr, "wqrn: built without a terminal front end; use --batch\n");
  return 1;
#endif
}
