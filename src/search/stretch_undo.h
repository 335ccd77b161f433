// The undo record of a replace or filter run over many lines: for each
// rewritten stretch, where it is, how many lines it had and has, and for each
// edit the bytes it took out. It needs about as much memory as the text the
// run changed, not copies of every line it touched.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/undo.h"
#include "search/rewrite.h"

namespace quern {

class StretchUndo final : public UndoChange {
 public:
  StretchUndo() = default;
  ~StretchUndo() override;
  StretchUndo(const StretchUndo&) = delete;
  StretchUndo& operator=(const StretchUndo&) = delete;

  // Notes the stretch of `oldLines` lines from `first` (line `number` as the
  // text is now) before it is rewritten into `newLines` lines by `edits`.
  // Stretches are noted from the top of the buffer down. False when memory
  // ran out (the record is then useless).
  bool add(int64_t number, Line* first, int64_t oldLines, int64_t newLines, const std::vector<TextEdit>& edits);
  // Takes back the stretch noted last (its rewrite did not happen).
  void drop_last();

  int replay(Buffer* bp) override;
  int64_t bytes() const override;

 private:
  // An edit of the entry being gathered: where it starts counted from the
  // end of the one before, in the text as it is now.
  struct Staged {
    int64_t gap;
    int64_t newLength;
    int64_t oldLength;
  };
  // The entry being gathered: nearby stretches join one entry, so that a
  // change on every other line does not pay an entry's header each time.
  struct Open {
    bool active = false;
    int64_t number = 0;
    int64_t oldLines = 0;
    int64_t newLines = 0;
    int64_t length = 0;   // of its text as it is now
    int64_t lastEnd = 0;  // end of its last edit in that text
  };
  struct Mark {
    Open open;
    size_t staged = 0;
    size_t bytes = 0;
  };

  bool reserve(size_t more);
  void put(uint64_t v);
  uint64_t get(size_t& at) const;
  // Writes the entry being gathered into the record.
  bool close();

  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  int64_t lastNumber_ = 0;
  Open open_;
  std::vector<Staged> staged_;
  std::string stagedBytes_;
  Mark mark_;
};

}  // namespace quern
