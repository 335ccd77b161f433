// The character grid, painted with QPainter in a monospaced font, and the
// main window around it.
#include "winfront/win_window.h"

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QCloseEvent>
#include <QtGui/QFontDatabase>
#include <QtGui/QKeyEvent>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QToolButton>

#include <algorithm>

#include "frontend/frontend.h"
#include "winfront/win_menu.h"
#include "winfront/win_toolbar.h"

namespace quern {
namespace {

// Escapes of bytes and characters that are not shown as themselves.
const QColor kControlColour(0x80, 0x00, 0x80);

// How long after the window is activated a press counts as the click that
// activated it.
constexpr int ACTIVATION_MS = 500;

// The text a cell shows: its character with any marks that join it.
QString glyph(const Cell& cell) {
  // A one-byte cell is turned straight into the character of that code. The cast to unsigned keeps
  // a byte of 0x80 or above from becoming a negative value, and fromUtf8 would show such a lone
  // byte as a replacement character.
  if (cell.len == 1) return QString(QChar(static_cast<unsigned char>(cell.text[0])));
  return QString::fromUtf8(cell.text, cell.len);
}

}  // namespace

GridWidget::GridWidget(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is painted: no flicker
  setAttribute(Qt::WA_InputMethodEnabled, false);
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(true);
  // Without tracking, Qt sends move events only while a button is held, which is all that
  // mouseMoveEvent has a use for.
  setMouseTracking(false);
  colours_ = {QColor(Qt::black), QColor(Qt::white), QColor(Qt::blue), QColor(Qt::red), QColor(Qt::red)};
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  set_grid_font(font);
  // The model starts at one cell whatever size Qt gave the new widget. The first resizeEvent
  // brings it to its real size.
  resize_model(1, 1);
}

// The pixel size of the widget stays and the number of rows and columns follows the new font. The
// metrics are kept at 1 or more because grid_for, cell_at and paintEvent divide by them.
void GridWidget::set_grid_font(const QFont& font) {
  setFont(font);
  const QFontMetrics fm(font);
  cw_ = std::max(1, fm.horizontalAdvance(QChar('M')));
  lh_ = std::max(1, fm.height());
  ascent_ = fm.ascent();
  descent_ = std::max(1, fm.descent());
  const QSize g = grid_for(size());
  resize_model(g.height(), g.width());
  update();
}

// The result holds columns as its width and rows as its height, so callers pass height() first to
// resize_model. With 8x16 cells, 805x600 pixels give 100 columns and 37 rows. The 5 pixels and 8
// pixels left over are painted as plain window. There is at least one row and one column, which
// the caret clamps rely on.
QSize GridWidget::grid_for(QSize pixels) const {
  return QSize(std::max(1, pixels.width() / cw_), std::max(1, pixels.height() / lh_));
}

// Text in the top left part survives and new cells are blank. All rows are marked, so the next
// flush repaints the grid. The flag `resized` is only ever set here; whoever acts on it has to
// clear it.
void GridWidget::resize_model(int rows, int cols) {
  if (rows == rows_ && cols == cols_) return;
  rows_ = rows;
  cols_ = cols;
  cells_.resize(rows);
  dirty_.assign(rows, true);
  for (int r = 0; r < rows; ++r) cells_[r].resize(cols, Cell(' ', COLOR_TEXT));
  caretRow_ = std::min(caretRow_, rows - 1);
  caretCol_ = std::min(caretCol_, cols - 1);
  resized = true;
}

// Rows outside the grid are ignored on purpose: shownCaretRow_ is -1 before the first caret paint
// and may lie past the end after the grid has shrunk.
void GridWidget::mark_row(int row) {
  if (row >= 0 && row < rows_) dirty_[row] = true;
}

// Stores cells in the model and clips them to the row; nothing reaches the screen until flush.
// Starting at column -3, ten cells lose their first three and the other seven land at column 0. At
// column 75 of 80, only the first five are kept.
void GridWidget::draw_cells(int row, int col, std::span<const Cell> cells) {
  if (row < 0 || row >= rows_) return;
  if (col < 0) {
    // The offset is capped at the span's size because subspan with a larger one is undefined.
    cells = cells.subspan(std::min<size_t>(cells.size(), static_cast<size_t>(-col)));
    col = 0;
  }
  if (col >= cols_) return;
  const size_t n = std::min<size_t>(cells.size(), static_cast<size_t>(cols_ - col));
  std::vector<Cell>& shown = cells_[row];
  bool changed = false;
  for (size_t i = 0; i < n; ++i) {
    Cell c = cells[i];
    if (c.colour >= COLOR_CODE_COUNT) c.colour = COLOR_TEXT;
    Cell& at = shown[static_cast<size_t>(col) + i];
    // Only a real difference marks the row, so an editor that redraws the same text causes no
    // repaint.
    if (!(at == c)) {
      at = c;
      changed = true;
    }
  }
  if (changed) mark_row(row);
}

// The row is not checked here: it must lie between 0 and rows_ - 1.
std::string GridWidget::row_text(int row) const {
  std::string out;
  for (const Cell& c : cells_[row]) out += c.view();
  return out;
}

void GridWidget::erase_to_eol(int row, int col, int colour) {
  // The test on `col` has to come before the subtraction below: a negative count turned into
  // size_t would ask for an enormous vector.
  if (row < 0 || row >= rows_ || col >= cols_) return;
  col = std::max(col, 0);
  const std::vector<Cell> blanks(static_cast<size_t>(cols_ - col), Cell(' ', colour));
  draw_cells(row, col, blanks);
}

// Only records the place. The old and the new caret row are repainted at the next flush.
void GridWidget::place_caret(int row, int col) {
  caretRow_ = std::clamp(row, 0, rows_ - 1);
  caretCol_ = std::clamp(col, 0, cols_ - 1);
}

// Turns the marked rows into update requests. Qt paints later, from the cells as they are then, so
// the marks can be dropped at once. The row where the caret was last painted is included, or its
// old image would stay there.
void GridWidget::flush() {
  if (shownCaretRow_ != caretRow_) {
    mark_row(shownCaretRow_);
    mark_row(caretRow_);
  } else {
    mark_row(caretRow_);  // the caret may have moved along its row
  }
  // Runs of changed rows become one rectangle each.
  for (int r = 0; r < rows_;) {
    if (!dirty_[r]) {
      ++r;
      continue;
    }
    int end = r;
    while (end < rows_ && dirty_[end]) dirty_[end++] = false;
    // With 16-pixel lines and rows 2 to 4 changed, `end` is 5 and the rectangle runs from y 32 to
    // 80, 48 pixels high.
    int bottom = end * lh_;
    if (end == rows_) bottom = height();  // the strip under the last row too
    update(QRect(0, r * lh_, width(), bottom - r * lh_));
    r = end;
  }
}

void GridWidget::set_colour(int which, QColor c) {
  if (which < 0 || which >= WC_COUNT) return;
  colours_[which] = c;
  update();
}

void GridWidget::set_caret_shape(CaretShape s) {
  caretShape_ = s;
  mark_row(caretRow_);
  flush();
}

// Unlike the shape and blink setters, this only marks the row; the change shows at the caller's
// next flush.
void GridWidget::set_caret_shown(bool on) {
  if (on == caretShown_) return;
  caretShown_ = on;
  blinkedOff_ = false;
  if (blink_ && on) blink_->start();  // a fresh wait starts with the caret on
  mark_row(caretRow_);
}

// The timer's existence is the blink setting itself. Both ways the caret is reset to its visible
// phase, so turning blinking off never leaves it hidden.
void GridWidget::set_caret_blink(bool on) {
  if (on == (blink_ != nullptr)) return;
  blinkedOff_ = false;
  if (!on) {
    delete blink_;
    blink_ = nullptr;
  } else {
    blink_ = new QTimer(this);
    const int flash = QApplication::cursorFlashTime();
    // Qt's flash time covers one full on-and-off cycle, so each phase gets half: 1000 ms gives
    // 500. A zero or negative value, by which a system asks for no flashing, falls back to 500 ms
    // here.
    blink_->setInterval(flash > 0 ? flash / 2 : 500);
    connect(blink_, &QTimer::timeout, [this] {
      if (!caretShown_) return;
      blinkedOff_ = !blinkedOff_;
      mark_row(caretRow_);
      flush();
    });
    blink_->start();
  }
  mark_row(caretRow_);
  flush();
}

// Splits the row into runs of one colour code, fills each run's background and then draws its
// characters over it. The fill comes first so that a wide character is not cut by the background
// of its second cell.
void GridWidget::paint_row(QPainter& p, int row) {
  const std::vector<Cell>& cells = cells_[row];
  const int y = row * lh_;
  for (int c = 0; c < cols_;) {
    const int code = cells[c].colour;
    int end = c;
    while (end < cols_ && cells[end].colour == code) ++end;
    QColor fg = colours_[WC_TEXT], bg = colours_[WC_WINDOW];
    switch (code) {
      case COLOR_MODE: fg = colours_[WC_WINDOW]; bg = colours_[WC_TEXT]; break;
      case COLOR_TOUCHED: fg = colours_[WC_TOUCHED]; break;
      case COLOR_SELECT: fg = colours_[WC_WINDOW]; bg = colours_[WC_HIGHLIGHT]; break;
      case COLOR_ECHO: fg = colours_[WC_ECHO]; break;
      case COLOR_CONTROL: fg = kControlColour; break;
      default: break;
    }
    p.fillRect(QRect(c * cw_, y, (end - c) * cw_, lh_), bg);
    p.setPen(fg);
    // One glyph per cell (two for a wide character), so that a font's own
    // spacing never shifts a column.
    for (int i = c; i < end; ++i) {
      const Cell& cell = cells[i];
      // A covered cell is the second half of the wide character before it, which has already drawn
      // there. A space needs no more than the background.
      if (cell.is_covered() || (cell.len == 1 && cell.text[0] == ' ')) continue;
      // drawText takes the baseline, not the top, hence the ascent. In row 2, column 3, with 8x16
      // cells and an ascent of 12, the point is (24, 44).
      p.drawText(i * cw_, y + ascent_, glyph(cell));
    }
    c = end;
  }
  // The strip right of the last whole column.
  p.fillRect(QRect(cols_ * cw_, y, width() - cols_ * cw_, lh_), colours_[WC_WINDOW]);
}

void GridWidget::paint_caret(QPainter& p) {
  // Recorded even when the caret stays undrawn below, so that flush knows which row was last dealt
  // with.
  shownCaretRow_ = caretRow_;
  if (!caretShown_ || blinkedOff_ || !hasFocus()) return;
  const QRect cell(caretCol_ * cw_, caretRow_ * lh_, cw_, lh_);
  QRect r = cell;
  // QRect::bottom() is the last pixel inside, hence the + 1. With a line height of 16 and a
  // descent of 4, row 0 gets a bar over pixels 12 to 15.
  if (caretShape_ == CaretShape::Underbar) r = QRect(cell.left(), cell.bottom() + 1 - descent_, cw_, descent_);
  if (caretShape_ == CaretShape::IBeam) r = QRect(cell.left(), cell.top(), 2, lh_);
  // XOR with white inverts what is beneath, so the character stays readable under a block. This
  // depends on the row having been repainted just before, since a second XOR on the same pixels
  // would remove the caret.
  p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  p.fillRect(r, Qt::white);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void GridWidget::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  const QRect area = e->rect();
  const int first = std::max(0, area.top() / lh_);
  // bottom() is inclusive: an area from y 32, 48 high, ends at 79 and so covers rows 2 to 4 of 16
  // pixels.
  const int last = std::min(rows_ - 1, area.bottom() / lh_);
  for (int r = first; r <= last; ++r) paint_row(p, r);
  if (rows_ * lh_ < height() && area.bottom() >= rows_ * lh_)
    p.fillRect(QRect(0, rows_ * lh_, width(), height() - rows_ * lh_), colours_[WC_WINDOW]);
  if (caretRow_ >= first && caretRow_ <= last) paint_caret(p);
}

void GridWidget::resizeEvent(QResizeEvent* e) {
  const QSize g = grid_for(size());
  resize_model(g.height(), g.width());
  QWidget::resizeEvent(e);
}

void GridWidget::keyPressEvent(QKeyEvent* e) {
  // After a key the window is plainly in use, so the next click is no longer taken for the
  // activating one.
  activationArmed_ = false;
  const KeyTranslation t = translate_key(e->key(), e->modifiers(), e->text(), keyOptions);
  if (t.empty()) {
    QWidget::keyPressEvent(e);
    return;
  }
  if (sink.key) sink.key(t);
  e->accept();
}

bool GridWidget::event(QEvent* e) {
  // Before a key can open a menu through its mnemonic, the grid may claim
  // it: an Alt+key goes to the editor unless menus take mnemonics now.
  if (e->type() == QEvent::ShortcutOverride) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Accepting the override makes Qt deliver the key as an ordinary key press instead of trying
    // shortcuts. With no menu_mnemonics callback set, the grid claims every Alt key.
    if ((k->modifiers() & Qt::AltModifier) && !(sink.menu_mnemonics && sink.menu_mnemonics())) {
      e->accept();
      return true;
    }
  }
  return QWidget::event(e);
}

void GridWidget::focusInEvent(QFocusEvent* e) {
  // The window was activated: the click that did it (when one did) comes
  // next, and may be swallowed.
  if (e->reason() == Qt::ActiveWindowFocusReason) {
    activationArmed_ = true;
    activated_.start();
  }
  // paint_caret draws nothing without the focus, so the caret's row is repainted whenever the
  // focus comes or goes.
  mark_row(caretRow_);
  flush();
  QWidget::focusInEvent(e);
}

void GridWidget::focusOutEvent(QFocusEvent* e) {
  mark_row(caretRow_);
  flush();
  QWidget::focusOutEvent(e);
}

// Points outside the grid give the nearest edge cell, so a drag that leaves the widget still
// yields a valid cell.
void GridWidget::cell_at(QPointF p, int& row, int& col) const {
  row = std::clamp(static_cast<int>(p.y()) / lh_, 0, rows_ - 1);
  col = std::clamp(static_cast<int>(p.x()) / cw_, 0, cols_ - 1);
}

// True when this press is the one that activated the window and the editor
// does not want it to act.
bool GridWidget::swallow_activating_click() {
  // Window managers differ in the order: the press may come before the
  // window knows it is active, or just after it became so.
  const bool activating = !isActiveWindow() || (activationArmed_ && activated_.elapsed() < ACTIVATION_MS);
  // One press uses up the arming, so a second click inside the time limit counts as a normal one.
  activationArmed_ = false;
  if (!activating || buttons_ != 0 || !sink.activating_click) return false;
  return !sink.activating_click();
}

// A swallowed press leaves buttons_ at 0, and that is how its release is recognised later. For
// others, buttons_ is updated even without a sink, since left_held reports it. A second button
// pressed while the first is down sends "ma" without a cell. With both modifiers on a left click,
// Shift wins.
void GridWidget::mousePressEvent(QMouseEvent* e) {
  if (swallow_activating_click()) {
    swallowed_ = true;
    lastSwallowed_ = true;
    return;
  }
  lastSwallowed_ = false;
  // The release of an earlier swallowed press may never have arrived; a new accepted press must
  // not have its own release eaten.
  if (swallowed_ && buttons_ == 0) swallowed_ = false;
  int row, col;
  cell_at(e->position(), row, col);
  const bool shift = e->modifiers().testFlag(Qt::ShiftModifier);
  const bool control = e->modifiers().testFlag(Qt::ControlModifier);
  if (e->button() == Qt::LeftButton) {
    const bool other = buttons_ & 2;
    buttons_ |= 1;
    if (!sink.mouse) return;
    if (other)
      sink.mouse("ma", row, col, false);
    else
      sink.mouse(shift ? "sl" : control ? "cl" : "l", row, col, true);
  } else if (e->button() == Qt::RightButton) {
    const bool other = buttons_ & 1;
    buttons_ |= 2;
    if (!sink.mouse) return;
    if (other)
      sink.mouse("ma", row, col, false);
    else
      sink.mouse(control ? "cr" : "r", row, col, true);
  }
}

void GridWidget::mouseMoveEvent(QMouseEvent* e) {
  // Only the left button alone counts as a drag; with both held buttons_ is 3 and moves are
  // dropped.
  if (buttons_ != 1 || !sink.mouse) return;
  int row, col;
  cell_at(e->position(), row, col);
  if (e->position().y() < 0) row = -1;  // above the grid: the window scrolls up
  sink.mouse("mv", row, col, true);
}

void GridWidget::mouseReleaseEvent(QMouseEvent* e) {
  if (swallowed_ && buttons_ == 0) {
    swallowed_ = false;
    return;
  }
  int row, col;
  cell_at(e->position(), row, col);
  // "lu" is sent only for a press that was recorded, so after forget_buttons, or after a double
  // click, a release stays silent.
  if (e->button() == Qt::LeftButton && (buttons_ & 1)) {
    buttons_ &= ~1;
    if (sink.mouse) sink.mouse("lu", row, col, true);
  } else if (e->button() == Qt::RightButton) {
    buttons_ &= ~2;
  }
}

void GridWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  // A quick click after the swallowed activating one is a first click.
  if (lastSwallowed_ && !swallowed_) {
    mousePressEvent(e);
    return;
  }
  // Qt sends this event in place of the second press. buttons_ is left alone, so moves and the
  // release after a double click report nothing.
  if (e->button() != Qt::LeftButton || !sink.mouse || swallowed_) return;
  int row, col;
  cell_at(e->position(), row, col);
  if (buttons_ & 2)
    sink.mouse("ma", row, col, false);
  else
    sink.mouse("dl", row, col, true);
}

void GridWidget::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void GridWidget::dropEvent(QDropEvent* e) {
  std::vector<std::string> paths;
  for (const QUrl& url : e->mimeData()->urls())
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
  // dragEnterEvent lets in any URLs, but only local files can be opened; a drop of web links alone
  // ends here unaccepted.
  if (paths.empty()) return;
  e->acceptProposedAction();
  if (sink.drop) sink.drop(paths);
}

MainWindow::MainWindow() {
  grid_ = new GridWidget(this);
  vbar_ = new QScrollBar(Qt::Vertical, this);
  hbar_ = new QScrollBar(Qt::Horizontal, this);
  toolbar_ = new ToolbarStrip(this);
  toolbar_->hide();
  menuBar_ = new QMenuBar(this);
  // The bar is kept inside the window even where the platform has a shared one, because
  // menu_height and layout_children count on its room.
  menuBar_->setNativeMenuBar(false);
  menuBar_->hide();
  windowMenu_ = new QMenu(this);
  menuBar_->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(menuBar_, &QWidget::customContextMenuRequested,
                   [this](QPoint p) { open_window_menu(menuBar_->mapToGlobal(p)); });
  corner_ = new QToolButton(this);
  corner_->setText(QString::fromUtf8("\u2261"));
  corner_->setToolTip("Window menu");
  corner_->setFocusPolicy(Qt::NoFocus);
  corner_->setAutoRaise(true);
  QObject::connect(corner_, &QToolButton::clicked,
                   [this] { open_window_menu(corner_->mapToGlobal(QPoint(0, corner_->height()))); });
  vbar_->setFocusPolicy(Qt::NoFocus);
  hbar_->setFocusPolicy(Qt::NoFocus);
  // Focus given to the window goes on to the grid, and the bars and the corner button refuse it,
  // so typing keeps reaching the editor.
  setFocusProxy(grid_);
  grid_->setFocus();
}

// The inverse of layout_children: 80 columns of 8 pixels and a 16-pixel bar give 656, from which
// the layout takes off 16 and the grid again finds 80 columns.
QSize MainWindow::size_for_grid(int rows, int cols) const {
  return QSize(cols * grid_->cell_width() + vbar_width(),
               rows * grid_->line_height() + hbar_height() + toolbar_height() + menu_height());
}

// isHidden tells the bar's own setting. isVisible would also be false while the main window has
// not been shown, and sizes worked out before then would lack the bars.
int MainWindow::vbar_width() const { return vbar_->isHidden() ? 0 : vbar_->sizeHint().width(); }
int MainWindow::hbar_height() const { return hbar_->isHidden() ? 0 : hbar_->sizeHint().height(); }

bool MainWindow::menu_bar_shown() const { return !menuBar_->isHidden(); }

int MainWindow::menu_height() const { return menu_bar_shown() ? menuBar_->sizeHint().height() : 0; }

// The caller must read rows and cols before it shows or hides a strip. The layout is also run
// directly, since resize brings no resize event when the size is unchanged, and is skipped for a
// maximised or full-screen window.
void MainWindow::keep_grid(int rows, int cols) {
  if (!isMaximized() && !isFullScreen()) resize(size_for_grid(rows, cols));
  layout_children();
  update();
}

void MainWindow::set_menu_bar(int style, const std::vector<MenuView>& menus) {
  menuStyle_ = style;
  // on_menu is looked up when an item is chosen, so it may be set or replaced after the menus are
  // built.
  auto choose = [this](int id) {
    if (on_menu) on_menu(id);
  };
  fill_menu_bar(*menuBar_, menus, choose);
  fill_window_menu(*windowMenu_, style, choose);
  const bool shown = !menus.empty();
  if (shown == menu_bar_shown()) {
    layout_children();
    return;
  }
  const int rows = grid_->rows(), cols = grid_->cols();
  menuBar_->setVisible(shown);
  keep_grid(rows, cols);
}

void MainWindow::open_window_menu(QPoint global) { windowMenu_->popup(global); }

void MainWindow::set_scroll_bars(bool vertical, bool horizontal) {
  if (vertical == !vbar_->isHidden() && horizontal == !hbar_->isHidden()) return;
  const int rows = grid_->rows(), cols = grid_->cols();
  vbar_->setVisible(vertical);
  hbar_->setVisible(horizontal);
  keep_grid(rows, cols);
}

bool MainWindow::toolbar_shown() const { return !toolbar_->isHidden(); }

int MainWindow::toolbar_height() const { return toolbar_shown() ? toolbar_->height() : 0; }

void MainWindow::set_toolbar(bool shown, const std::vector<ToolbarButtonView>& buttons) {
  toolbar_->set_buttons(buttons);
  // Passed on at each call, even when visibility does not change, so the strip picks up colours
  // changed on the grid.
  toolbar_->set_colours(grid_->colour(WC_WINDOW), grid_->colour(WC_TEXT));
  if (shown == toolbar_shown()) return;
  const int rows = grid_->rows(), cols = grid_->cols();
  toolbar_->setVisible(shown);
  keep_grid(rows, cols);
}

void MainWindow::place_vbar(int topRow, int rows) {
  if (topRow == vbarTop_ && rows == vbarRows_) return;
  vbarTop_ = topRow;
  vbarRows_ = rows;
  layout_children();
}

// Stacks menu bar, toolbar and grid from the top, with the scroll bars at the right and the foot.
// Giving the grid its geometry triggers its resizeEvent, which refits the cell model.
void MainWindow::layout_children() {
  const int vw = vbar_width();
  const int hh = hbar_height();
  const int mh = menu_height();
  menuBar_->setGeometry(0, 0, width(), mh);
  toolbar_->setGeometry(0, mh, width(), toolbar_->height());
  const int th = mh + toolbar_height();  // the grid's top
  const int gw = std::max(1, width() - vw);
  const int gh = std::max(1, height() - hh - th);
  grid_->setGeometry(0, th, gw, gh);
  const int lh = grid_->line_height();
  int top = th + vbarTop_ * lh;
  int h = vbarRows_ * lh;
  // No rows set yet, or rows that no longer fit after the window shrank: the bar then spans the
  // whole grid. Otherwise, with the grid's top at 40 and 16-pixel lines, top row 5 and 10 rows
  // give a bar from y 120, 160 high.
  if (vbarRows_ <= 0 || top + h > th + gh) {
    top = th;
    h = gh;
  }
  vbar_->setGeometry(gw, top, vw, h);
  hbar_->setGeometry(0, th + gh, gw, hh);
  // The window menu's button sits in the corner the two bars leave, or at
  // the foot of the one that shows.
  const int side = std::max(vw, hh);
  corner_->setVisible(side > 0);
  corner_->setGeometry(width() - side, height() - side, side, side);
  // With a single bar showing, that bar gives up room for the button. In a window 400 high with a
  // side of 16, a bar from y 40 is cut from 360 to 344.
  if (vw > 0 && hh == 0) vbar_->setGeometry(gw, top, vw, std::max(1, std::min(h, height() - side - top)));
  if (hh > 0 && vw == 0) hbar_->setGeometry(0, th + gh, std::max(1, width() - side), hh);
}

void MainWindow::resizeEvent(QResizeEvent* e) {
  layout_children();
  QWidget::resizeEvent(e);
}

void MainWindow::changeEvent(QEvent* e) {
  // This event comes for maximising and full screen as well as for minimising, so the handler must
  // look up the state itself.
  if (e->type() == QEvent::WindowStateChange && on_state_change) on_state_change();
  QWidget::changeEvent(e);
}

void MainWindow::closeEvent(QCloseEvent* e) {
  // The editor decides: it offers to save and ends the program itself.
  e->ignore();
  if (on_close) on_close();
}

}  // namespace quern
