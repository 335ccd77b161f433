// The interface every front end (window, terminal, headless) implements.
// The core speaks only through it and never sees a toolkit.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/print_job.h"

namespace quern {

struct WindowGeometry;

// Colour codes of screen cells. Control characters and the escapes of bytes
// that are no text are drawn in the control colour.
enum ColorCode {
  COLOR_TEXT = 0, COLOR_MODE = 1, COLOR_TOUCHED = 2, COLOR_SELECT = 3, COLOR_ECHO = 4, COLOR_CONTROL = 5
};
constexpr int COLOR_CODE_COUNT = 6;

// One cell of the character grid: the text drawn in it (UTF-8: one printable
// character with any combining marks that join it) and its colour code. A
// wide character fills two cells; the second holds no text of its own.
struct Cell {
  static constexpr size_t CAPACITY = 14;
  char text[CAPACITY];  // bytes past `len` are always zero, so cells compare whole
  uint8_t len;
  uint8_t colour;

  Cell() : Cell(' ', COLOR_TEXT) {}
  Cell(char c, int colour) {
    // Two stores: the byte and its zeros, then the zeros, length and colour.
    static_assert(std::endian::native == std::endian::little);
    const uint64_t low = static_cast<unsigned char>(c);
    const uint64_t high = (uint64_t{1} << 48) | (static_cast<uint64_t>(colour & 0xFF) << 56);
    std::memcpy(text, &low, 8);
    std::memcpy(text + 8, &high, 8);
  }
  // The right half of a wide character.
  static Cell covered(int colour) {
    Cell c(0, colour);
    c.len = 0;
    return c;
  }
  bool is_covered() const { return len == 0; }
  std::string_view view() const { return {text, len}; }
  friend bool operator==(const Cell& a, const Cell& b) { return std::memcmp(&a, &b, sizeof(Cell)) == 0; }
};
static_assert(sizeof(Cell) == 16);

// Message box answers.
constexpr int MB_YES = 6;
constexpr int MB_NO = 7;
constexpr int MB_CANCEL = 2;
constexpr int MB_OK = 1;

enum class MessageBoxKind { Ok, YesNo, YesNoCancel };

// One entry of the buffer list dialog: its text, the file name shown when it
// is selected, and the buffer it stands for (handed back, never followed by
// the front end).
struct BufferListEntry {
  std::string text;
  std::string file;
  const void* buffer = nullptr;
};

// One button of the toolbar strip: the name of its picture, its command, and
// its left edge in pixels from the strip's left edge.
struct ToolbarButtonView {
  std::string picture;
  std::string command;
  int left = 0;
  bool actOnPress = false;  // runs when pressed, not when released
};

// One item of a menu of the menu bar: a command or a fixed action under its
// identifier, a separator, or a submenu of such items.
struct MenuItemView {
  std::string text;   // "&" marks the mnemonic
  int id = 0;         // 0 for a separator or a submenu
  bool separator = false;
  bool checkable = false;
  bool checked = false;
  std::vector<MenuItemView> items;  // a submenu's items
};

// One menu of the bar: its title as the style shows it, and its items.
struct MenuView {
  std::string title;
  char mnemonic = 0;  // the Alt key that opens it, 0 when the style has none
  std::vector<MenuItemView> items;
};

// The window system's file chooser: open or save, its title, the filters
// ("Name (*.a *.b)" each) and where it starts.
struct FileDialogRequest {
  bool save = false;
  std::string title;
  std::vector<std::string> filters;
  std::string directory;
  std::string name;  // the file name it starts with
};

// What the find dialog asks for.
struct FindRequest {
  enum Kind { FindNext, Replace, ReplaceAll } kind = FindNext;
  std::string find;
  std::string replace;
  bool backward = false;
};

// The small dialog that asks a toolbar or menu command for its argument:
// one field, and for the commands that run programs a directory to run in.
struct ArgumentDialogRequest {
  std::string command;    // its title
  bool withDirectory = false;
  std::string text;       // what the field starts with
  std::string directory;  // what the directory field starts with
};

// What the user did in that dialog; handed to argument_dialog_answer.
struct ArgumentDialogAnswer {
  enum Kind { Ok, DoNow, Cancel, Help } kind = Cancel;
  std::string text;
  std::string directory;
  std::string command;  // the request's: an answer never goes to another dialog
};

// The two lists of the toolbar customisation dialog.
struct ToolbarCustomView {
  std::vector<std::string> available;  // catalogue commands not in the toolbar
  std::vector<std::string> inToolbar;  // the buttons, "<space>" between groups
};

// A button of the customisation dialog, with the row selected in the list
// it acts on (-1: none).
struct ToolbarCustomAction {
  enum Kind { Add, Remove, Space, Clear, Default, Save, Close } kind = Close;
  int row = -1;
};

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;

  // Waits up to `timeout_ms` (-1: without limit) for input and turns what
  // arrives into key codes or queued commands in the input queue. Returns
  // false when no input can ever arrive (a script ran out).
  virtual bool wait_input(int timeout_ms) = 0;

  // Grid size in character cells.
  virtual int rows() const = 0;
  virtual int cols() const = 0;

  // Drawing: a run of cells from a column on; erase from a column to the end
  // of the row; the caret. A run never starts with the right half of a wide
  // character, and a wide character's two cells always come together.
  virtual void draw_cells(int row, int col, std::span<const Cell> cells) = 0;
  virtual void erase_to_eol(int row, int col, int color) = 0;
  virtual void place_caret(int row, int col) = 0;
  virtual void flush() {}

  virtual void beep() = 0;
  // The visible bell: flash for about two timer ticks instead of a sound.
  virtual void visible_bell() { beep(); }
  virtual void set_title(std::string_view title) {}
  // Yes/No/Cancel box; returns MB_YES, MB_NO, MB_CANCEL or MB_OK.
  virtual int message_box(std::string_view text, std::string_view title, MessageBoxKind kind) = 0;
  // Capability queries: without dialogs, questions go to the echo line.
  virtual bool has_dialogs() const { return false; }
  virtual bool has_menus() const { return false; }
  // A window on a desktop (the startup file's X11 condition).
  virtual bool is_windowed() const { return false; }

  // The desktop window. Each returns false where the front end has no such
  // window (the caller then says so).
  virtual bool minimize_window(bool restore) { return false; }
  virtual bool move_window(int x, int y) { return false; }
  // Sizes the window so that the grid is exactly rows x cols.
  virtual bool size_window_for_grid(int rows, int cols) { return false; }
  // Colour and font choosers: true when the user chose (`colour` is then the
  // new 0x00BBGGRR value). False also where there is no chooser.
  virtual bool choose_colour(uint32_t& colour) { return false; }
  virtual bool choose_font(std::string& face, int& points) { return false; }
  // Prints the pages `job` lays out for this front end's page size. Where
  // there is no printer at all, that is an error.
  virtual PrintResult print(const PrintJob& job) { return PrintResult::Error; }
  // The print options dialog, where the front end has one: false when it
  // could not be opened.
  virtual bool print_options_dialog() { return false; }
  // Hands the terminal the editor runs in over to `run` (an interactive
  // program) and takes it back afterwards, repainting everything. False
  // where the editor has no terminal of its own.
  virtual bool run_on_terminal(const std::function<void()>& run) { return false; }
  // The desktop window's place and size; false where there is no window.
  virtual bool window_geometry(WindowGeometry& out) const { return false; }
  virtual bool maximize_window() { return false; }
  // The directory chooser, starting at `dir`: true when one was chosen.
  virtual bool choose_directory(std::string& dir) { return false; }
  // The settings of WindowSettings changed (colours, font, caret, keypad).
  virtual void settings_changed() {}

  // The desktop clipboard. The text is UTF-8 with LF line ends.
  // clipboard_set: false when the clipboard could not take it;
  // clipboard_get: false when it holds no text.
  virtual bool clipboard_set(std::string_view text) { return false; }
  virtual bool clipboard_get(std::string& text) { return false; }

  // The modeless buffer list dialog, where the front end has one.
  virtual bool has_buffer_list_dialog() const { return false; }
  virtual bool buffer_list_dialog_is_open() const { return false; }
  // Opens it (owned by the main window when `onTop`, so that it stays above
  // it), or brings the open one to the top when `raise`. False when it
  // could not be made.
  virtual bool buffer_list_dialog_open(bool onTop, bool raise) { return false; }
  // Fills its list; the entry `current` is selected, `file` is shown.
  virtual void buffer_list_dialog_fill(const std::vector<BufferListEntry>& entries, int current,
                                       std::string_view file) {}
  virtual void buffer_list_dialog_close() {}
  // The open dialog's rectangle as the profile keeps it: the top-left and the
  // bottom-right corner, each x in the low and y in the high 16 bits. False
  // when it is not open.
  virtual bool buffer_list_dialog_rect(uint32_t& topLeft, uint32_t& bottomRight) const { return false; }

  // A menu at the pointer: `items` in order, an empty one drawn as a
  // separator line. Returns the index of the item chosen, or -1 when none
  // was. `rightButton`: the menu follows the right mouse button, else the left.
  virtual bool has_popup_menu() const { return false; }
  virtual int popup_menu(const std::vector<std::string>& items, bool rightButton) { return -1; }
  // The toolbar strip across the top of the window, where there is one: it
  // shows `buttons` while `shown`, and goes away otherwise.
  virtual bool has_toolbar() const { return false; }
  virtual void toolbar_show(bool shown, const std::vector<ToolbarButtonView>& buttons) {}

  // The menu bar, where there is one (has_menus): shows `menus`, or none
  // when the list is empty; `style` is the style the editor keeps.
  virtual void menu_bar_show(int style, const std::vector<MenuView>& menus) {}
  // The file chooser: true with `path` when one was chosen.
  virtual bool choose_file(const FileDialogRequest& request, std::string& path) { return false; }
  // The modeless find (or replace) dialog: false where there is none. Its
  // requests come back through find_dialog_request between commands.
  virtual bool find_dialog_open(bool replace, bool backward, std::string_view find) { return false; }
  // The about box: false where there is none.
  virtual bool about_box() { return false; }

  // The modeless argument dialog (one at a time: a new request replaces the
  // open one). False when it could not be made. Its answers come back
  // through argument_dialog_answer between commands.
  virtual bool argument_dialog_open(const ArgumentDialogRequest& request) { return false; }
  virtual void argument_dialog_close() {}
  // The modeless function list (`names` in order); raised when open already.
  // A choice comes back through function_list_choose between commands.
  virtual bool function_list_open(const std::vector<std::string>& names) { return false; }
  // The modeless toolbar customisation dialog; its buttons come back through
  // toolbar_customize_action between commands. Fill keeps the selected rows
  // where it can.
  virtual bool toolbar_customize_open(const ToolbarCustomView& view) { return false; }
  virtual void toolbar_customize_fill(const ToolbarCustomView& view) {}
  virtual void toolbar_customize_close() {}
};

}  // namespace quern
