// The window front end: a Qt main window with the character grid. No Qt type
// shows in this header, so the program's main needs no Qt headers.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/frontend.h"

class QWidget;
class QSocketNotifier;
class QTimer;
class QMessageBox;

namespace quern {

class MainWindow;

class WinFrontEnd : public FrontEnd {
 public:
  // Opens the main window for a grid of `rows` x `cols`; nothing when the
  // window system cannot be reached (then `error` says why). Makes the
  // application object when there is none yet.
  static std::unique_ptr<WinFrontEnd> open(std::string& error, int rows = 25, int cols = 80);
  ~WinFrontEnd() override;
  WinFrontEnd(const WinFrontEnd&) = delete;
  WinFrontEnd& operator=(const WinFrontEnd&) = delete;

  bool wait_input(int timeout_ms) override;
  int rows() const override;
  int cols() const override;
  void draw_cells(int row, int col, std::span<const Cell> cells) override;
  void erase_to_eol(int row, int col, int color) override;
  void place_caret(int row, int col) override;
  void flush() override;
  void beep() override;
  void set_title(std::string_view title) override;
  int message_box(std::string_view text, std::string_view title, MessageBoxKind kind) override;
  bool has_dialogs() const override { return true; }
  bool is_windowed() const override { return true; }
  bool minimize_window(bool restore) override;
  bool move_window(int x, int y) override;
  bool size_window_for_grid(int rows, int cols) override;
  PrintResult print(const PrintJob& job) override;
  bool print_options_dialog() override;
  // The print options dialog while it is open (for tests).
  class PrintOptionsDialog* print_options() { return printOptions_; }
  // Prints into this PDF file without asking for a printer (tests).
  std::string printToPdf;
  bool window_geometry(WindowGeometry& out) const override;
  bool maximize_window() override;
  bool choose_colour(uint32_t& colour) override;
  bool choose_font(std::string& face, int& points) override;
  bool choose_directory(std::string& dir) override;
  void settings_changed() override;
  bool clipboard_set(std::string_view text) override;  // win_clipboard.cpp
  bool clipboard_get(std::string& text) override;
  bool has_buffer_list_dialog() const override { return true; }
  bool buffer_list_dialog_is_open() const override;
  bool buffer_list_dialog_open(bool onTop, bool raise) override;
  void buffer_list_dialog_fill(const std::vector<BufferListEntry>& entries, int current,
                               std::string_view file) override;
  void buffer_list_dialog_close() override;
  bool buffer_list_dialog_rect(uint32_t& topLeft, uint32_t& bottomRight) const override;
  bool has_popup_menu() const override { return true; }
  int popup_menu(const std::vector<std::string>& items, bool rightButton) override;
  bool has_toolbar() const override { return true; }
  void toolbar_show(bool shown, const std::vector<ToolbarButtonView>& buttons) override;
  bool has_menus() const override { return true; }
  void menu_bar_show(int style, const std::vector<MenuView>& menus) override;
  bool choose_file(const FileDialogRequest& request, std::string& path) override;
  bool find_dialog_open(bool replace, bool backward, std::string_view find) override;
  bool about_box() override;
  bool argument_dialog_open(const ArgumentDialogRequest& request) override;  // win_command_dialogs.cpp
  void argument_dialog_close() override;
  bool function_list_open(const std::vector<std::string>& names) override;
  bool toolbar_customize_open(const ToolbarCustomView& view) override;
  void toolbar_customize_fill(const ToolbarCustomView& view) override;
  void toolbar_customize_close() override;
  // Those dialogs while they are open (for tests).
  class ArgumentDialog* argument_dialog() { return argumentDialog_; }
  class FunctionListDialog* function_list() { return functionList_; }
  class ToolbarCustomizeDialog* toolbar_customize_dialog() { return customize_; }
  // The find dialog while it is open (for tests).
  class FindDialog* find_dialog() { return findDialog_; }
  // The dialog, while it is open (for tests).
  class BufferListDialog* buffer_list_dialog() { return listDialog_; }

  // Called from wait_input after the grid changed size.
  std::function<void()> on_resize;
  // SIGHUP or SIGTERM came: the editor saves what it can; then the process
  // ends by the signal.
  std::function<void(int sig)> on_terminate;

  // Calls `handler` from the event loop whenever `fd` is readable; the wait
  // for input then returns, so that the command loop sees what it did.
  void watch_descriptor(int fd, std::function<void()> handler);
  void unwatch_descriptor(int fd);
  // Catches SIGHUP and SIGTERM for on_terminate; false when it cannot.
  bool catch_ending_signals();
  // Brings the window to the front (restored when it was minimised).
  void raise_window();

  MainWindow& window();
  QWidget* grid_widget();
  bool focused() const;

 private:
  WinFrontEnd();
  void update_scroll_bars();
  void queue_mouse(const char* event, int row, int col, bool withCell);
  void visit_dropped();
  void vbar_action(int action);
  void hbar_action(int action);
  void follow_mouse_state();
  void auto_scroll_tick();

  std::unique_ptr<MainWindow> window_;
  bool busy_ = false;        // pumping from inside a long operation
  bool busyCursor_ = false;  // the hourglass is up
  std::vector<std::string> dropped_;  // files dropped, visited between commands
  void serve_list_actions();

  std::map<int, QSocketNotifier*> watches_;
  class BufferListDialog* listDialog_ = nullptr;
  class PrintOptionsDialog* printOptions_ = nullptr;
  struct ListAction {
    bool remove;  // Delete, else Goto
    const void* buffer;
  };
  std::vector<ListAction> listActions_;  // pressed buttons, served between commands
  std::vector<int> toolbarPresses_;  // pressed buttons, served between commands
  void serve_toolbar_presses();
  std::vector<int> menuChoices_;  // chosen menu items, served between commands
  std::vector<FindRequest> findRequests_;  // the find dialog's, likewise
  void serve_menu_choices();
  class FindDialog* findDialog_ = nullptr;
  QMessageBox* about_ = nullptr;
  class ArgumentDialog* argumentDialog_ = nullptr;
  class FunctionListDialog* functionList_ = nullptr;
  class ToolbarCustomizeDialog* customize_ = nullptr;
  // What the user did in those dialogs, served between commands.
  std::vector<std::function<void()>> dialogActions_;
  void post_dialog_action(std::function<void()> action);
  void serve_dialog_actions();
  void delete_command_dialogs();
  bool woken_ = false;  // a watched descriptor was served during the wait
  bool titleStale_ = false;  // minimised or restored since the title was made
  QTimer* autoScroll_ = nullptr;  // owned by the window
  int pointer_ = -1;  // the Qt::CursorShape the grid shows
};

}  // namespace quern
