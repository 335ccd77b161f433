// The widgets of the window front end: the character grid and the main
// window that holds it with its two scroll bars. Only winfront and its tests
// see this header.
#pragma once
#include <QtCore/QElapsedTimer>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QWidget>

#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "frontend/frontend.h"
#include "winfront/win_keys.h"

class QMenu;
class QMenuBar;
class QToolButton;

namespace quern {

// The five colours: text, window, touched text, echo, highlight.
enum WinColour { WC_TEXT = 0, WC_WINDOW, WC_TOUCHED, WC_ECHO, WC_HIGHLIGHT, WC_COUNT };

enum class CaretShape { Block = 1, Underbar = 2, IBeam = 3 };

// What the grid hands to its owner: key codes and queued commands go to the
// editor's input queue through these.
struct GridSink {
  std::function<void(const KeyTranslation&)> key;
  // A mouse event word and its cell, for the %-mouse command.
  std::function<void(const char* event, int row, int col, bool withCell)> mouse;
  std::function<void(const std::vector<std::string>& paths)> drop;
  // A click that gives the window the focus: true when it also acts as a
  // click, else it is swallowed (the handler wakes the editor).
  std::function<bool()> activating_click;
  // True while Alt and a menu's mnemonic open that menu; otherwise every
  // Alt+key is a meta key for the editor.
  std::function<bool()> menu_mnemonics;
};

class GridWidget : public QWidget {
 public:
  explicit GridWidget(QWidget* parent = nullptr);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  int cell_width() const { return cw_; }
  int line_height() const { return lh_; }

  void set_grid_font(const QFont& font);
  // Grid size that fits `size` pixels.
  QSize grid_for(QSize pixels) const;

  void draw_cells(int row, int col, std::span<const Cell> cells);
  void erase_to_eol(int row, int col, int colour);
  void place_caret(int row, int col);
  // Repaints the rows changed since the last flush, and the caret.
  void flush();

  void set_colour(int which, QColor c);
  QColor colour(int which) const { return colours_[which]; }
  void set_caret_shape(CaretShape s);
  // The caret shows only while the editor waits for a key.
  void set_caret_shown(bool on);
  bool caret_shown() const { return caretShown_; }
  // The caret blinks (the system caret) or stays (the drawn cursor).
  void set_caret_blink(bool on);
  bool caret_blinks() const { return blink_ != nullptr; }
  bool left_held() const { return buttons_ & 1; }
  // A popup menu took the release of the buttons held.
  void forget_buttons() { buttons_ = 0; }
  // The window was activated without a click (at start-up).
  void forget_activation() { activationArmed_ = false; }

  // The text of a row as drawn (for tests).
  std::string row_text(int row) const;

  KeyOptions keyOptions;
  GridSink sink;
  bool resized = false;  // the grid size changed since the flag was cleared

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool focusNextPrevChild(bool next) override { return false; }  // Tab is a key
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  bool event(QEvent* e) override;

 private:
  void resize_model(int rows, int cols);
  void mark_row(int row);
  void cell_at(QPointF p, int& row, int& col) const;
  bool swallow_activating_click();
  void paint_row(class QPainter& p, int row);
  void paint_caret(class QPainter& p);
  QRect row_rect(int row) const { return QRect(0, row * lh_, width(), lh_); }

  int rows_ = 0;
  int cols_ = 0;
  int cw_ = 8;
  int lh_ = 16;
  int ascent_ = 12;
  int descent_ = 4;
  std::vector<std::vector<Cell>> cells_;
  std::vector<bool> dirty_;
  std::array<QColor, WC_COUNT> colours_;
  int caretRow_ = 0;
  int caretCol_ = 0;
  int shownCaretRow_ = -1;
  CaretShape caretShape_ = CaretShape::Block;
  int buttons_ = 0;  // 1 left held, 2 right held
  bool caretShown_ = false;
  class QTimer* blink_ = nullptr;  // while the caret blinks
  bool blinkedOff_ = false;         // ... and is hidden for now
  bool activationArmed_ = false;    // the window was just activated
  QElapsedTimer activated_;
  bool swallowed_ = false;          // the buttons of a swallowed click
  bool lastSwallowed_ = false;      // the last press was a swallowed one
};

class ToolbarStrip;

class MainWindow : public QWidget {
 public:
  MainWindow();
  GridWidget* grid() { return grid_; }
  ToolbarStrip* toolbar() { return toolbar_; }
  // Shows the toolbar strip with these buttons above the grid, or hides it.
  // The window grows or shrinks with it, so that the grid keeps its size,
  // unless it fills the screen: then the grid gives up the room.
  void set_toolbar(bool shown, const std::vector<ToolbarButtonView>& buttons);
  bool toolbar_shown() const;
  QScrollBar* vbar() { return vbar_; }
  QScrollBar* hbar() { return hbar_; }
  // Places the vertical bar beside the rows of the current editor window.
  void place_vbar(int topRow, int rows);
  // The window size that gives a grid of exactly rows x cols.
  QSize size_for_grid(int rows, int cols) const;

  std::function<void()> on_close;
  // Minimised or restored: the title changes with it.
  std::function<void()> on_state_change;

  // The menu bar of `style` with `menus` (none when empty), above the
  // toolbar; the window grows or shrinks with it as with the toolbar. A
  // chosen item, and an entry of the window menu, calls `on_menu`.
  void set_menu_bar(int style, const std::vector<MenuView>& menus);
  QMenuBar* menu_bar() { return menuBar_; }
  bool menu_bar_shown() const;
  // The window menu: the bar's context menu, and the corner button's.
  QMenu* window_menu() { return windowMenu_; }
  QToolButton* corner() { return corner_; }
  std::function<void(int id)> on_menu;
  // Shows or hides each scroll bar; the grid takes the room.
  void set_scroll_bars(bool vertical, bool horizontal);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void layout_children();
  int toolbar_height() const;
  int menu_height() const;
  int vbar_width() const;
  int hbar_height() const;
  // Resizes so that the grid keeps `rows` x `cols` after a strip changed.
  void keep_grid(int rows, int cols);
  void open_window_menu(QPoint global);
  GridWidget* grid_;
  QMenuBar* menuBar_;
  QMenu* windowMenu_;
  QToolButton* corner_;
  int menuStyle_ = 0;
  ToolbarStrip* toolbar_;
  QScrollBar* vbar_;
  QScrollBar* hbar_;
  int vbarTop_ = 0;
  int vbarRows_ = 0;
};

}  // namespace quern
