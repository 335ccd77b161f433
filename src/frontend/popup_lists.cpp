// The buffer popup and the bookmark popup of the toolbar: menus at the
// pointer made from the buffer list and the bookmark table.
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/buffer.h"
#include "core/buffer_commands.h"
#include "core/buffer_list.h"
#include "core/editor.h"
#include "core/registers.h"
#include "core/status.h"
#include "frontend/menu_common.h"
#include "frontend/popup_menu.h"
#include "minibuffer/echo.h"
#include "minibuffer/prompt.h"

namespace quern {
namespace {

constexpr int BUFFER_POPUP_LIMIT = 60;   // identifiers 170..229

// Names compare over the length of the shorter one, so "a" and "ab" are equal.
bool name_below(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  return a.compare(0, n, b, 0, n) < 0;
}

// The buffers the popup offers, in its order; `count` gets every buffer.
std::vector<Buffer*> offered_buffers(int& count) {
  std::vector<Buffer*> offered;
  count = 0;
  for (Buffer* bp = ed().text.bheadp; bp; bp = bp->next) {
    ++count;
    if (!(bp->flags & BF_TEMPORARY) && !(bp->stateFlags & BF_INTERNAL)) offered.push_back(bp);
  }
  // Each time the smallest name left, the first one met among equals. (The
  // comparison is no ordering a sort may rely on: "a" equals both "ab" and
  // "ac", which differ.)
  for (size_t i = 0; i < offered.size(); ++i) {
    size_t least = i;
    for (size_t j = i + 1; j < offered.size(); ++j)
      if (name_below(offered[j]->name, offered[least]->name)) least = j;
    std::rotate(offered.begin() + static_cast<std::ptrdiff_t>(i), offered.begin() + static_cast<std::ptrdiff_t>(least),
                offered.begin() + static_cast<std::ptrdiff_t>(least) + 1);
  }
  return offered;
}

}  // namespace

int buffer_popup() {
  int count = 0;
  const std::vector<Buffer*> offered = offered_buffers(count);
  if (count >= BUFFER_POPUP_LIMIT) {
    message_box("Too many buffer names for popup; creating list buffer dialog.", false);
    return win_list_buffers(FF_MENU, 1);
  }
  std::vector<std::string> items;
  for (Buffer* bp : offered) items.push_back(bp->name);
  if (items.empty()) return TRUE;
  const int chosen = ed().fe().popup_menu(items, false);
  if (chosen < 0 || chosen >= static_cast<int>(offered.size())) return TRUE;
  return buffer_switch_here(offered[static_cast<size_t>(chosen)]);
}

int bookmark_popup() {
  Editor& e = ed();
  auto& table = e.text.bookmarks;
  if (!table) {
    echo_message("Register not set.");
    return FALSE;
  }
  std::vector<std::string> items;
  std::vector<int> slots;
  for (int k = 0; k < static_cast<int>(table->size()); ++k) {
    PointRegister& r = (*table)[static_cast<size_t>(k)];
    if (!r.buffer) continue;
    if (!buffer_exists(r.buffer)) {
      r = PointRegister{};
      continue;
    }
    items.push_back(r.name.empty() ? "Bookmark " + std::to_string(k) : r.name);
    slots.push_back(k);
  }
  if (items.empty()) {
    echo_message("Register not set.");
    return FALSE;
  }
  const int chosen = e.fe().popup_menu(items, false);
  if (chosen < 0 || chosen >= static_cast<int>(slots.size())) return TRUE;
  return goto_bookmark(FF_RAND, slots[static_cast<size_t>(chosen)]);
}

int name_bookmark() {
  if (refused_while_recording(FF_MENU)) return FALSE;
  std::string name;
  const int status = read_string("Bookmark name: ", name, 128);
  if (status == PROMPT_ABORTED) return ABORT;
  return name_bookmark_as(status == PROMPT_ANSWERED ? name : std::string());
}

int name_bookmark_as(const std::string& name) {
  Editor& e = ed();
  if (refused_while_recording(FF_MENU)) return FALSE;
  if (name.empty()) {
    beep();
    return FALSE;
  }
  auto& table = e.text.bookmarks;
  if (!table) table = std::make_unique<std::array<PointRegister, 10>>();
  // The first slot that is free or has this very name.
  for (int k = 0; k < static_cast<int>(table->size()); ++k) {
    PointRegister& r = (*table)[static_cast<size_t>(k)];
    if (!r.name.empty() && r.name != name) continue;
    r.name = name;
    if (set_bookmark(FF_RAND, k) != TRUE) {
      message_box("Can't set bookmark -no space.", false);
      return FALSE;
    }
    return TRUE;
  }
  message_box("Can't set bookmark -no space.", false);
  return FALSE;
}

}  // namespace quern
