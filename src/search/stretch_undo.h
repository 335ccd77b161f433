// The undo record of a replace or filter run over many lines: for each
// rewritten stretch, where it is, how many lines it had and has, and for each
// edit the bytes it took out. It needs about as much memory as the text the
// run changed, not copies of every line it touched.
#pragma once
#include <cstddef>
#include <cstdint>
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
  // False when memory ran out (the record is then useless).
  bool add(int64_t number, Line* first, int64_t oldLines, int64_t newLines, const std::vector<TextEdit>& edits);
  // Takes back the stretch noted last (its rewrite did not happen).
  void drop_last();

  int replay(Buffer* bp) override;
  int64_t bytes() const override { return static_cast<int64_t>(size_ + sizeof(*this)); }

 private:
  bool reserve(size_t more);
  void put(uint64_t v);
  uint64_t get(size_t& at) const;

  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  size_t lastEntry_ = 0;
  int64_t lastNumber_ = 0;
  int64_t previousNumber_ = 0;
};

}  // namespace quern
