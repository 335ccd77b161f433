// wqrn: picks the front end and runs the editor.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "core/editor.h"
#include "dispatch/loop.h"
#include "frontend/headless.h"
#ifdef QUERN_HAVE_TERMINAL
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

std::unique_ptr<FrontEnd> make_front_end(FrontKind kind) {
#ifdef QUERN_HAVE_TERMINAL
  if (kind == FrontKind::Terminal) return std::make_unique<TermFrontEnd>();
#endif
  return std::make_unique<HeadlessFrontEnd>();
}

}  // namespace

int main(int argc, char** argv) {
  FrontKind kind = choose_front_end(argc, argv);
  Editor editor(make_front_end(kind));
  EditorScope scope(editor);
  editor_start(editor);
  if (kind == FrontKind::Batch) return 0;
  return main_loop();
}
