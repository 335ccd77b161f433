// Undo: each buffer keeps a stack of records. A record holds copies of the
// lines an edit is about to change, the number of the first of them and how
// many lines that stretch spans after the edit; undo puts the copies back.
#pragma once
#include <cstdint>

#include "core/editor.h"

namespace quern {

// A change that knows how to put itself back, for edits over many lines
// that would make line copies far bigger than what they changed (a replace
// over a whole buffer keeps only the bytes it replaced). A record holding
// one has no line copies.
class UndoChange {
 public:
  virtual ~UndoChange() = default;
  // Puts the current buffer's text back as it was before the change.
  virtual int replay(Buffer* bp) = 0;
  // Bytes the change holds, for the pruning budget.
  virtual int64_t bytes() const = 0;
};

struct UndoRecord {
  UndoRecord* next;     // the next older record
  int64_t serial;       // tells records apart
  int64_t group;        // 0, or a tag shared by all records of one command
  int64_t lineNumber;   // first line of the stretch
  int64_t startLine;    // where the point goes after undo
  int32_t pointOffset;
  int64_t markLine;     // -1: there was no mark
  int32_t markOffset;
  int64_t lineCount;    // lines the stretch spans now
  Line* firstCopy;      // copies linked through `next`; `used` -1 marks "no line"
  Line* lastCopy;
  uint8_t savedFlags;   // the buffer's flags when the record began
  uint64_t generation;  // the buffer's save generation then
  int64_t size;         // bytes held by the copies
  UndoChange* change;   // owned; when set, it puts the text back instead of the copies
};

// Undo flag of the undo command: drop the newest record without replaying it.
constexpr int UNDO_DROP = 0x20;

// Pushes a record for the current buffer holding a copy of the point's line;
// false when undo is off for it or memory ran out.
bool undo_begin();
// Pushes a record for the current buffer that `change` puts back; the
// record owns it (it is deleted at once when no record can be made).
bool undo_begin_change(UndoChange* change);
// Whether a record of the current buffer still holds `change` (a reset of
// the history may have dropped it); the record's size is brought up to date.
bool undo_change_update(const UndoChange* change);
// Adds `delta` to the line count of the newest record; with a line, first
// copies |delta| lines from it (lines about to be joined or replaced).
bool undo_add(Line* lp, int64_t delta);
// Drops a buffer's whole history, with "Resource Error! Undo stack reset for
// buffer '%s'." when asked and there was one.
void undo_discard(Buffer* bp, bool message);
// Frees every record of every buffer as the editor ends; the copies of lines
// they hold go with the line store's blocks.
void undo_release_all();
// Where the point goes when the newest command's records are undone.
void undo_set_start(int64_t line, int32_t offset);
void undo_set_group(int64_t tag);
void undo_set_line_count(int64_t count);
// Applies the limits of the threshold to one buffer, or to all (null).
void undo_prune(Buffer* bp);
// Called after a successful save: the history is flushed (flush-on-save) or
// starts a new save generation, so that undoing past the save marks the
// buffer changed.
void undo_mark_saved(Buffer* bp);
// The newest record of a buffer, null when none.
const UndoRecord* undo_top(Buffer* bp);
int64_t undo_record_count(Buffer* bp);
// Drops the newest record when it is the one with `serial` (a record begun
// by an edit that then changed nothing).
void undo_drop_if_top(int64_t serial);
// Undoes `steps` steps of the current buffer (a step is one record, or the
// consecutive records of one group when `wholeGroups`). Status as undo.
int undo_steps(int steps, bool wholeGroups);

// Every record pushed while a group is open gets its tag, so that one undo
// takes back the whole command. Nested groups join the outer one.
class UndoGroup {
 public:
  explicit UndoGroup(bool open = true);
  // Joins an existing tag (0 opens a new group).
  explicit UndoGroup(int64_t tag);
  ~UndoGroup();
  UndoGroup(const UndoGroup&) = delete;
  UndoGroup& operator=(const UndoGroup&) = delete;

 private:
  bool owner_ = false;
};

// Remembers the point and the newest record; record() then makes the records
// pushed since return the point there.
class UndoStartPoint {
 public:
  UndoStartPoint();
  void record();

 private:
  int64_t line_;
  int32_t offset_;
  int64_t serial_;
};

int undo(int flags, int n);
int undo_high_threshold(int flags, int n);
int buffer_flush_undo(int flags, int n);
int toggle_flush_undo(int flags, int n);

}  // namespace quern
