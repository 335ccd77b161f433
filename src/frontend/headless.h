// The headless front end: an in-memory grid, scripted input and recorded
// output. Used by the tests and by batch runs.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "display/window_state.h"
#include "frontend/frontend.h"

namespace quern {

class HeadlessFrontEnd : public FrontEnd {
 public:
  HeadlessFrontEnd(int rows = 25, int cols = 80);

  bool wait_input(int timeout_ms) override;
  int rows() const override { return rows_; }
  int cols() const override { return cols_; }
  void draw_cells(int row, int col, std::span<const Cell> cells) override;
  void erase_to_eol(int row, int col, int color) override;
  void place_caret(int row, int col) override;
  void beep() override { ++beeps; }
  void visible_bell() override { ++flashes; }
  void set_title(std::string_view title) override { this->title = title; }
  int message_box(std::string_view text, std::string_view title, MessageBoxKind kind) override;

  bool clipboard_set(std::string_view text) override;
  bool clipboard_get(std::string& text) override;
  bool has_popup_menu() const override { return true; }
  int popup_menu(const std::vector<std::string>& items, bool rightButton) override;
  bool has_toolbar() const override { return toolbarStrip; }
  void toolbar_show(bool shown, const std::vector<ToolbarButtonView>& buttons) override;
  bool has_menus() const override { return true; }
  void menu_bar_show(int style, const std::vector<MenuView>& menus) override;
  bool has_dialogs() const override { return dialogs; }
  bool choose_file(const FileDialogRequest& request, std::string& path) override;
  bool argument_dialog_open(const ArgumentDialogRequest& request) override;
  void argument_dialog_close() override { argumentOpen = false; }
  bool function_list_open(const std::vector<std::string>& names) override;
  bool toolbar_customize_open(const ToolbarCustomView& view) override;
  void toolbar_customize_fill(const ToolbarCustomView& view) override { customView = view; }
  void toolbar_customize_close() override { customizeOpen = false; }

  void resize(int rows, int cols);
  // Puts `c` into every cell, to tell afterwards which cells were drawn.
  void fill(char c);
  // A desktop window a test pretends to have.
  bool window_geometry(WindowGeometry& out) const override {
    if (!hasWindow) return false;
    out = window;
    return true;
  }

  // What was drawn, as a terminal keeps it: each row's text (the cells'
  // texts one after another: the right half of a wide character adds
  // nothing, so an ASCII row has one byte per column) and one colour code
  // per cell. Half of a wide character that something else overwrote
  // becomes a blank, as on a terminal.
  std::vector<std::string> grid;
  std::vector<std::vector<int>> colors;
  // The cells of a row.
  std::vector<Cell> cells(int row) const;
  int caretRow = 0;
  int caretCol = 0;
  int beeps = 0;
  int flashes = 0;
  int drawCalls = 0;
  std::string title;
  // Message boxes shown, and the scripted answers they take (MB_YES when none).
  std::vector<std::string> boxes;
  std::vector<int> boxAnswers;
  // Set when a reader waited for input that the script never gave.
  bool starved = false;
  bool hasWindow = false;
  WindowGeometry window;
  // The fake desktop clipboard: what was copied last, or what a test put
  // there. `clipboardBroken` makes it refuse both ways.
  std::string clipboard;
  bool clipboardHasText = false;
  bool clipboardBroken = false;
  // Popup menus shown (their items), and the scripted choices they take
  // (-1, none chosen, when no choice is left).
  std::vector<std::vector<std::string>> popups;
  std::vector<int> popupChoices;
  // A toolbar strip a test pretends to have, and what it shows.
  bool toolbarStrip = false;
  bool toolbarShown = false;
  std::vector<ToolbarButtonView> toolbarButtons;
  // The menu bar as last shown (empty: none) and its style.
  std::vector<MenuView> menuBar;
  int menuStyle = 0;
  int menuBuilds = 0;
  // File dialogs a test pretends to have: the requests made, and the scripted
  // choices they take ("" or none left: cancelled).
  bool dialogs = false;
  std::vector<FileDialogRequest> fileRequests;
  std::vector<std::string> fileChoices;
  // The modeless dialogs (only while `dialogs` is set): the argument
  // dialogs asked for and whether one is open, the function list's names,
  // the customisation dialog's lists. A test answers them by calling the
  // core as the window does between commands.
  std::vector<ArgumentDialogRequest> argumentRequests;
  bool argumentOpen = false;
  std::vector<std::string> functionList;
  int functionListOpens = 0;
  bool customizeOpen = false;
  ToolbarCustomView customView;
  // Called by wait_input when no input is queued: may queue more.
  std::function<void()> onIdle;

  // Printing: every job printed, laid out on pages of `printPage`, unless
  // `printAnswer` says the printer dialog was cancelled or found no printer.
  // With `printer` set, jobs go there instead (batch runs use the system's).
  PrintResult print(const PrintJob& job) override;
  struct PrintedJob {
    std::string title;
    bool defaultPrinter = false;
    bool displayFont = false;
    std::vector<PrintPage> pages;
  };
  std::vector<PrintedJob> printed;
  PageSize printPage{66, 80};
  PrintResult printAnswer = PrintResult::Printed;
  std::function<PrintResult(const PrintJob&)> printer;

 private:
  // Writes a row's cells back into `grid` and `colors`.
  void store(int row, std::vector<Cell> line);

  int rows_;
  int cols_;
  // The cells of rows that hold a cell of more or less than one byte; a row
  // of one-byte cells has none here and lives in `grid` and `colors` alone.
  std::vector<std::vector<Cell>> wide_;
};

}  // namespace quern
