// The window front end: a Qt main window with the character grid. No Qt type
// shows in this header, so the program's main needs no Qt headers.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/frontend.h"

class QWidget;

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
  void draw_text(int row, int col, std::string_view text, int color) override;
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
  bool window_geometry(WindowGeometry& out) const override;
  bool maximize_window() override;
  bool choose_colour(uint32_t& colour) override;
  bool choose_font(std::string& face, int& points) override;
  bool choose_directory(std::string& dir) override;
  void settings_changed() override;

  // Called from wait_input after the grid changed size.
  std::function<void()> on_resize;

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

  std::unique_ptr<MainWindow> window_;
  bool busy_ = false;        // pumping from inside a long operation
  bool busyCursor_ = false;  // the hourglass is up
  std::vector<std::string> dropped_;  // files dropped, visited between commands
};

// True when a window system is there to open a window on.
bool display_available();

}  // namespace quern
