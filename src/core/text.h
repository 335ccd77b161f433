// Lines, buffers and editor-window records.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quern {

struct Mode;

// Line flags.
constexpr uint8_t LINE_TOUCHED = 0x01;
constexpr uint8_t LINE_SELECTED = 0x02;
constexpr uint8_t LINE_LISTED = 0x04;
constexpr uint8_t LINE_REPAINT = 0x08;

// One line of text: a small header followed at once by `size` bytes (the
// text starts right after `flags`). The header is packed, so that lines
// stored side by side need no padding between them: a line may start at any
// address. The newline is not stored; any byte value may appear in the text.
// Lines are made only by the line store (core/line_store.h), never copied.
struct [[gnu::packed]] Line {
  Line* next;
  Line* prev;
  int32_t size;  // capacity of the text
  int32_t used;  // bytes in use
  uint8_t flags;

  Line() = default;
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  uint8_t* text() { return &flags + 1; }
  const uint8_t* text() const { return &flags + 1; }
  uint8_t get(int32_t i) const { return text()[i]; }
};
// Bytes of a line's header: where its text starts.
constexpr size_t LINE_HEADER_BYTES = offsetof(Line, flags) + 1;
static_assert(LINE_HEADER_BYTES == 25);

// Buffer flags.
constexpr uint8_t BF_CHANGED = 0x01;
constexpr uint8_t BF_BACKUP = 0x02;
constexpr uint8_t BF_OVERWRITE = 0x04;
constexpr uint8_t BF_EDITED = 0x08;
constexpr uint8_t BF_READONLY = 0x10;
constexpr uint8_t BF_EXTMODE = 0x20;
constexpr uint8_t BF_TEMPORARY = 0x40;
constexpr uint8_t BF_NOCHDIR = 0x80;
// Buffer state flags.
constexpr uint8_t BF_INCFILE = 0x01;
constexpr uint8_t BF_PARTIAL = 0x02;  // the file was read only in part
constexpr uint8_t BF_CRLF = 0x04;
constexpr uint8_t BF_AUTOREREAD = 0x08;
constexpr uint8_t BF_QRVISITED = 0x10;
constexpr uint8_t BF_DEFERRED = 0x20;
constexpr uint8_t BF_DIRED_SINGLE = 0x40;
constexpr uint8_t BF_INTERNAL = 0x80;
// Buffer lock flags.
constexpr uint8_t LOCK_JOB = 0x01;
constexpr uint8_t LOCK_VIEW = 0x02;
constexpr uint8_t LOCK_NOAUTOSAVE = 0x08;

constexpr int MAX_MODES = 9;

// Line numbers without recounting: the buffer knows how many lines it has and
// remembers the numbers of a few recently asked lines. Edits adjust them.
struct LineIndex {
  struct Anchor {
    Line* line = nullptr;
    int64_t number = 0;
  };
  static constexpr int ANCHORS = 8;
  int64_t count = 0;  // lines, the header not counted
  std::array<Anchor, ANCHORS> anchors{};
  int nextSlot = 0;
};

struct Buffer {
  Buffer* next = nullptr;
  std::string name;
  Buffer* altBuffer = nullptr;
  Line* dotLine = nullptr;
  Line* markLine = nullptr;
  Line* headerLine = nullptr;
  Mode* modes[MAX_MODES] = {};
  std::string fillPrefix;
  bool hasFillPrefix = false;
  int fillColumn = 72;
  int32_t dotOffset = 0;
  int32_t markOffset = 0;
  int modeCount = 0;
  int windowCount = 0;
  uint8_t flags = 0;
  uint8_t stateFlags = 0;
  uint8_t lockFlags = 0;
  std::string fileName;
  std::string incName;  // the incremental copy autosave writes; empty until known
  int leftColumn = 0;
  LineIndex lines;
};

// Window redraw flags.
constexpr int WF_FORCE = 0x01;
constexpr int WF_MOVE = 0x02;
constexpr int WF_EDIT = 0x04;
constexpr int WF_HARD = 0x08;
constexpr int WF_MODE = 0x10;
constexpr int WF_RESIZED = 0x20;
constexpr int WF_HSCROLL = 0x40;

struct EditorWindow {
  EditorWindow* next = nullptr;
  Buffer* buffer = nullptr;
  Line* topLine = nullptr;
  Line* dotLine = nullptr;
  Line* markLine = nullptr;
  int32_t dotOffset = 0;
  int32_t markOffset = 0;
  int topRow = 0;
  int rows = 0;
  int flags = 0;
  int restoreRow = 0;
  Line* restoreLine = nullptr;
  std::string modeLineTitle;
  bool hasModeLineTitle = false;
  int reframeRow = 0;
  bool popup = false;
  int leftColumn = 0;
};

// A remembered position: the point registers and the bookmarks share this shape.
struct PointRegister {
  Buffer* buffer = nullptr;
  Line* line = nullptr;
  int32_t offset = 0;
  std::string name;
  bool adjusted = false;
};

}  // namespace quern
