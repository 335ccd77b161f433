// The Editor object, the accessor to the current one, and start-up of the
// first buffer and window.
#include "core/editor.h"

#include <cstdio>
#include <cstdlib>

#include "core/alloc.h"
#include "core/buffer.h"
#include "core/undo.h"
#include "files/autosave.h"
#include "minibuffer/echo.h"

namespace quern {
namespace {

Editor* g_editor = nullptr;  // the one mutable global: which editor is current

}  // namespace

Editor::Editor(std::unique_ptr<FrontEnd> frontEnd) : frontEnd_(std::move(frontEnd)) {
  keymaps_init(dispatch.maps);
}

Editor::~Editor() {
  EditorScope scope(*this);
  editor_release(*this);
}

void editor_release(Editor& e) {
  EditorScope scope(e);
  TextState& t = e.text;
  undo_release_all();
  while (EditorWindow* wp = t.wheadp) {
    t.wheadp = wp->next;
    delete wp;
  }
  t.curwp = nullptr;
  t.curbp = nullptr;
  // The lines go with their blocks: no buffer is walked, however long.
  while (Buffer* bp = t.bheadp) {
    t.bheadp = bp->next;
    delete bp;
  }
  e.lines.release_all();
}

Editor& ed() { return *g_editor; }
bool has_editor() { return g_editor != nullptr; }

EditorScope::EditorScope(Editor& e) : previous_(g_editor) { g_editor = &e; }
EditorScope::~EditorScope() { g_editor = previous_; }

void editor_start(Editor& e) {
  EditorScope scope(e);
  TextState& t = e.text;
  Buffer* bp = buffer_find("*scratch*", true);
  if (!bp) panic("initQrn() failed!");
  auto* wp = new EditorWindow;
  wp->buffer = bp;
  bp->windowCount = 1;
  wp->topLine = wp->dotLine = bp->headerLine;
  wp->rows = e.fe().rows() - 2;
  wp->flags = WF_HARD | WF_MODE;
  t.wheadp = t.curwp = wp;
  t.curbp = bp;
}

void alloc_report(const char* message) {
  if (!has_editor()) {
    std::fprintf(stderr, "%s\n", message);
    return;
  }
  echo_message(message);
  beep();
  ed().fe().wait_input(100);
}

void panic(const char* text) {
  if (has_editor()) {
    std::string msg = format_message("Panic: %s", {text});
    ed().fe().message_box(msg, "Quern Message", MessageBoxKind::Ok);
    std::fprintf(stderr, "%s\n", msg.c_str());
    // The changed buffers go to their incremental copies before the end.
    ed().echo.exiting = true;
    autosave(true);
  } else {
    std::fprintf(stderr, "Panic: %s\n", text);
  }
  std::_Exit(1);
}

}  // namespace quern
