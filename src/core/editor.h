// The Editor: all mutable state of one editing session, grouped by subsystem,
// reached through ed(). A test builds a fresh Editor; nothing else is global.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/line_store.h"
#include "core/status.h"
#include "core/text.h"
#include "dispatch/keymap.h"
#include "dispatch/macro_state.h"
#include "edit/mode_state.h"
#include "files/extension_state.h"
#include "external/job_state.h"
#include "display/window_state.h"
#include "files/file_state.h"
#include "frontend/frontend.h"
#include "frontend/input_queue.h"
#include "frontend/menu_state.h"
#include "minibuffer/prompt_state.h"
#include "search/search_state.h"
#include "startup/launcher_state.h"
#include "startup/startup_state.h"

namespace quern {

// A line of "*Buffer List*" and the buffer it stands for.
struct ListedLine {
  const Line* line = nullptr;
  Buffer* buffer = nullptr;  // null once that buffer is gone
};

// Text store: buffers, windows and everything that holds a line.
struct TextState {
  Buffer* curbp = nullptr;
  EditorWindow* curwp = nullptr;
  Buffer* bheadp = nullptr;
  EditorWindow* wheadp = nullptr;
  std::unique_ptr<std::array<PointRegister, 10>> registers;
  std::unique_ptr<std::array<PointRegister, 10>> bookmarks;
  Line* regionFirst = nullptr;  // the two remembered region ends
  Line* regionLast = nullptr;
  int defaultFillColumn = 72;
  bool crOverride = false;      // set-write-cr was used
  bool crDefault = false;       // Linux files end lines with LF
  bool pendingDelete = false;
  bool queryOnAllChanged = true;  // unnamed changed buffers count as worth saving
  bool startupFinished = false;
  int yieldRate = 500;
  // Pop-up windows and temporary buffers made since the last pop-up clean-up.
  int popupWindows = 0;
  int popupBuffers = 0;
  // "*Buffer List*": the buffer of each listed line, and a summary of the
  // buffers it was built from (a different summary rebuilds it).
  std::vector<ListedLine> listedLines;
  std::string listBuiltFrom;
  Buffer* listMarked = nullptr;  // marked current; kept while the list itself is current
  bool listDialogOnTop = false;  // win-list-buffers-on-top
};

struct KillChunk;  // core/kill.h

// One kill: a chain of chunks, grown at the end by forward kills and at the
// front by backward kills.
struct Kill {
  KillChunk* first = nullptr;
  KillChunk* last = nullptr;
  int64_t length = 0;
};

struct KillState {
  KillState() = default;
  KillState(const KillState&) = delete;
  KillState& operator=(const KillState&) = delete;
  ~KillState();  // frees every chunk (core/kill.cpp)

  std::vector<Kill> ring;  // oldest first; the current kill is ring[current]
  int current = -1;
  int maximum = 10;
  bool borrowed = false;   // the clipboard uses `loan`; the ring is set aside
  Kill loan;
};

struct UndoRecord;  // core/undo.h

// The undo history of one buffer.
struct UndoStack {
  UndoRecord* top = nullptr;  // newest record
  int64_t count = 0;
  int64_t bytes = 0;
  uint64_t generation = 0;     // bumped by every save
  const Line* header = nullptr;  // tells a stack from one of a freed buffer at the same address
};

struct UndoState {
  UndoState() = default;
  UndoState(const UndoState&) = delete;
  UndoState& operator=(const UndoState&) = delete;
  ~UndoState();  // frees every record (core/undo.cpp)

  int64_t threshold = 100;  // 0 or less: no undo
  bool limitsKnown = false;
  int64_t maxRecords = 0;
  int64_t byteBudget = 0;
  int64_t byteTrigger = 0;
  bool flushOnSave = true;
  int64_t lastSerial = 0;   // record serials and group tags handed out so far
  int64_t openGroup = 0;    // tag given to every new record; 0 when no group is open
  std::unordered_map<const Buffer*, UndoStack> stacks;
};

// Motion and editing settings.
struct EditState {
  int64_t goalColumn = 0;
  bool autoAppend = true;
  bool tolbyTwiddle = false;  // set only while tolby-twiddle runs
  bool clipboardActive = false;  // mouse drags copy and cut to the clipboard
  bool useTabs = false;       // indentation of tabs and spaces, else spaces only
  bool clock24Hour = false;   // insert-time in 24-hour form
  bool doubleSpaceOnFill = true;  // two spaces after a sentence end when filling
  bool preserveDotAfterFill = false;
  bool fillingModified = false;    // a fill in modified-fill mode: '.' lines end paragraphs
  // The rectangle saved by copy-rectangle and kill-rectangle, one text per row
  // padded to its width, and the last string-rectangle text.
  std::vector<std::string> rectangleRows;
  std::string rectangleString;
};

constexpr int KEYSEQ_MAX = 32;
constexpr size_t KEY_ECHO_MAX = 75;

struct DispatchState {
  KeyMaps maps;
  int thisFlags = 0;
  int lastFlags = 0;
  std::array<int, KEYSEQ_MAX> keySeq{};
  int keySeqCount = 0;
  std::string keyEcho;
  bool pushedBack = false;
  int pushedKey = 0;
  int echoState = 0;
  bool promptActive = false;
  bool argShown = false;
  int quitFlag = 0;
  bool yarrow = false;
  bool isearchRunning = false;
  bool macroDefining = false;
  Buffer* lastBuffer = nullptr;
};

struct EchoState {
  std::string text;                   // what was written since the last clear
  std::string shown;                  // what is on the echo row ...
  int64_t shownSkip = 0;              // ... from this column of it on
  std::vector<std::string> messages;  // every message shown, for tests and logs
  bool garbaged = true;
  bool quiet = false;                 // collect output and flash it at the end
  std::string quietText;
  bool answersFromQueue = false;      // macro playback or evaluator answers
  bool exiting = false;
  bool modalBoxUp = false;
  int beeps = 0;
  bool visibleBell = false;
  bool beepSetting = false;           // toggle-beep
};

// One row of the character grid as redisplay keeps it; the virtual screen
// (what should be shown) and the physical screen (what is shown) are arrays of these.
struct ScreenRow {
  Line* line = nullptr;   // the line shown, none for a mode line or past the buffer end
  int leftColumn = 0;     // horizontal scroll of the window when the row was built
  uint8_t flags = 0;      // ROW_ flags of src/display/display.h
  int colour = COLOR_TEXT;
  std::vector<Cell> cells;  // exactly as many as the grid has columns
  std::string built;        // a mode line: the text its cells were laid out from
};

// Range and position of a scroll bar, as a front end with scroll bars shows them.
struct ScrollBarState {
  int64_t min = 1;
  int64_t max = 100;
  int64_t pos = 0;
};

struct DisplayState {
  bool garbaged = true;
  // Text is shown and stepped over as UTF-8, else as Latin-1; decided once
  // at start (src/display/charset.h).
  bool utf8 = false;

  // Grid in use (echo row included); 0 until screen_open.
  int rows = 0;
  int cols = 0;
  std::vector<ScreenRow> vscreen;  // rows 0 .. rows - 2
  std::vector<ScreenRow> pscreen;
  ScreenRow blankRow;

  // Device cursor, colour and the pending output run.
  int cursorRow = 0;
  int cursorCol = 0;
  int colour = COLOR_TEXT;
  std::vector<Cell> run;
  std::vector<Cell> scratch;  // a row being laid out for drawing
  std::string modeText;       // a mode line being built
  int runRow = 0;
  int runCol = 0;
  int runColour = COLOR_TEXT;

  // Where the caret goes after an update.
  int dotRow = 0;
  int64_t cursorWindowColumn = 0;

  // Settings read by redisplay and the mode line.
  int tabWidth = 8;
  bool horizontalScroll = true;
  bool smoothScroll = false;       // single-line motions scroll line by line
  bool showTouched = true;
  bool highlightBackground = true;
  bool displayFilename = true;
  bool showCurrentPosition = true;
  bool showLineNumber = false;
  bool journalOff = false;
  bool backgroundRunning = false;
  int spinner = 0;                 // index into "|/-\\"
  bool cIndent = false;

  // The selection: the select word (SELECT_ bits) and the record of what is shown
  // highlighted. Its lines are TextState::regionFirst/regionLast, which the text
  // primitives keep valid; null when nothing is shown.
  int selectWord = 0;
  int32_t selFirstOffset = 0;
  int32_t selLastOffset = 0;
  EditorWindow* selWindow = nullptr;
  Buffer* selBuffer = nullptr;

  ScrollBarState vbar;
  ScrollBarState hbar;

  WindowStateRegisters states;
};

class Editor {
 public:
  explicit Editor(std::unique_ptr<FrontEnd> frontEnd);
  ~Editor();
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  FrontEnd& fe() { return *frontEnd_; }

  LineStore lines;  // first in, last out: every line of the other parts lives here
  TextState text;
  KillState kill;
  UndoState undo;
  EditState edit;
  DispatchState dispatch;
  InputQueues queues;
  EchoState echo;
  DisplayState display;
  PromptState prompt;
  StartupState startup;
  LauncherState launcher;
  FileState files;
  MacroState macro;
  SearchState search;
  MouseState mouse;
  WindowSettings window;
  ModeState modes;
  MenuState menus;
  AbbrevState abbrevs;
  ExtensionState extensions;
  JobState jobs;

 private:
  std::unique_ptr<FrontEnd> frontEnd_;
};

// The editor of this session. Exactly one exists while the program runs.
Editor& ed();
bool has_editor();

// Makes `e` the current editor for its lifetime (tests build one per case).
class EditorScope {
 public:
  explicit EditorScope(Editor& e);
  ~EditorScope();

 private:
  Editor* previous_;
};

// Creates the first buffer "*scratch*" and its window (panics on failure).
void editor_start(Editor& e);
// Lets go of every window, buffer, undo record and line at once, as the
// editor ends; the line store's blocks go whole.
void editor_release(Editor& e);

// Shows an allocator report: message, beep and a short pause.
void alloc_report(const char* message);
// Ends the program after a fatal error ("Panic: %s").
[[noreturn]] void panic(const char* text);

}  // namespace quern
