// The region between the current window's point and mark, the commands that
// kill or copy it, and the typing-replaces-selection rule.
#pragma once
#include <cstdint>

#include "core/text.h"

namespace quern {

struct Region {
  Line* first = nullptr;
  int32_t firstOffset = 0;
  Line* last = nullptr;
  int32_t lastOffset = 0;
  int64_t size = 0;   // characters, each line end counting one
  int64_t lines = 0;  // lines from the first to the last, both counted
};

// TRUE with the region filled in; FALSE with "No mark in this window" (or
// "Bug! lost mark"), shown unless `quiet`.
int get_region(Region& r, bool quiet = false);

// When pending delete is on and a selection with a valid region is shown,
// deletes the region (not into the kill ring) and ends the selection.
// TRUE when nothing was to be done or the deletion worked.
int pending_delete();
// Whether pending_delete would delete something now.
bool pending_delete_due();

int kill_region(int flags, int n);
// Takes the region out of the text, as a kill (into the kill buffer) or not.
int delete_region(bool asKill);
int copy_region_as_kill(int flags, int n);

}  // namespace quern
