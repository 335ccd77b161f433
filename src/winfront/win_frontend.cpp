// The window front end: waiting pumps Qt's events, drawing goes to the grid
// widget, questions become message boxes.
#include "winfront/win_frontend.h"

#include <QtCore/QSocketNotifier>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/buffer_list_dialog.h"
#include "core/editor.h"
#include "core/line.h"
#include "core/status.h"
#include "display/display.h"
#include "display/window_commands.h"
#include "dispatch/keys.h"
#include "files/visit.h"
#include "frontend/display_probe.h"
#include "frontend/input_queue.h"
#include "minibuffer/echo.h"
#include "frontend/menu_bar.h"
#include "frontend/toolbar.h"
#include "winfront/win_buffer_list.h"
#include "winfront/win_find.h"
#include "winfront/win_print.h"
#include "winfront/win_toolbar.h"
#include "winfront/win_window.h"

namespace quern {
namespace {

// Joins an editor that reads its input from a queue to a Qt window that delivers events. Handlers
// installed here turn events either into queued keys and commands or into entries of waiting
// lists. The hub is wait_input: it draws, runs Qt's event loop until input, a timeout, a resize or
// a wake-up comes, and then serves the waiting lists, but only between commands. Message boxes and
// pop-up menus run event loops of their own, with modalBoxUp set for as long as they last.
constexpr int FOCUSED_TICK_MS = 100;
// The shortest timed wait while the window lacks the focus: a wait of 100 ms becomes 2000, one of
// 5000 stays as it is.
constexpr int UNFOCUSED_TICK_MS = 2000;
// Upper bounds of the grid that rows() and cols() report, however large the window gets, and of
// the sizes that can be asked for.
constexpr int MAX_ROWS = 500;
constexpr int MAX_COLS = 1000;
// While a drag holds the button outside its window, the window scrolls on
// this tick.
constexpr int AUTO_SCROLL_MS = 50;

// True while the command loop waits for the first key of a command: nothing
// half done, so a dropped file can be visited now.
bool between_commands() {
  // Entries held back by a false answer stay in their lists and are tried again at the end of a
  // later wait.
  const Editor& e = ed();
  return e.text.startupFinished && e.dispatch.keySeqCount == 0 && !e.dispatch.promptActive &&
         !e.dispatch.isearchRunning && !e.echo.modalBoxUp && !e.dispatch.pushedBack;
}

}  // namespace

WinFrontEnd::WinFrontEnd() = default;

// Fails, with null and a text in error, only when there is no Qt application yet and no display
// server answers. Otherwise it builds the window, wires its events to this object and shows it.
// The handlers keep the raw pointer self, which stays valid when the unique_ptr is moved, because
// the object itself does not move.
std::unique_ptr<WinFrontEnd> WinFrontEnd::open(std::string& error, int rows, int cols) {
  if (!QApplication::instance()) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // A platform already named in the environment is taken without probing; otherwise X is tried
    // before Wayland.
    if (!platform || !*platform) {
      // Pick the platform whose server answers, so that Qt never gives up on
      // one that is not there.
      if (x_display_answers(std::getenv("DISPLAY")))
        setenv("QT_QPA_PLATFORM", "xcb", 1);
      else if (wayland_answers(std::getenv("WAYLAND_DISPLAY")))
        setenv("QT_QPA_PLATFORM", "wayland", 1);
      else {
        error = "no window system answers";
        return nullptr;
      }
    }
    // The application object lives as long as the program.
    static int argc = 1;
    // QApplication goes on using argc and argv after its constructor returns, so they are static;
    // the name is an array because argv wants writable characters.
    static char name[] = "wqrn";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
  std::unique_ptr<WinFrontEnd> fe(new WinFrontEnd());
  fe->window_ = std::make_unique<MainWindow>();
  MainWindow& w = *fe->window_;
  WinFrontEnd* self = fe.get();
  w.grid()->sink.key = [](const KeyTranslation& t) {
    // A translation may carry keys, a command or both; the keys go into the queue first.
    for (int k : t.keys) queue_key(k);
    if (!t.command.empty()) queue_command(KEXTENDMENU, t.command);
  };
  w.grid()->sink.mouse = [self](const char* event, int row, int col, bool withCell) {
    self->queue_mouse(event, row, col, withCell);
  };
  w.grid()->sink.drop = [self](const std::vector<std::string>& paths) {
    // Paths are only stored here; visit_dropped opens them once no command is half done.
    self->dropped_.insert(self->dropped_.end(), paths.begin(), paths.end());
  };
  QObject::connect(w.vbar(), &QScrollBar::actionTriggered, [self](int action) { self->vbar_action(action); });
  QObject::connect(w.hbar(), &QScrollBar::actionTriggered, [self](int action) { self->hbar_action(action); });
  w.grid()->sink.activating_click = [] {
    if (!has_editor() || ed().window.focusClick) return true;
    queue_command(KEXTEND, "");  // the editor wakes and redisplays
    return false;
  };
  w.on_state_change = [self] {
    self->titleStale_ = true;
    self->woken_ = true;
  };
  fe->autoScroll_ = new QTimer(&w);
  fe->autoScroll_->setInterval(AUTO_SCROLL_MS);
  QObject::connect(fe->autoScroll_, &QTimer::timeout, [self] { self->auto_scroll_tick(); });
  w.toolbar()->on_press = [self](int index) {
    self->toolbarPresses_.push_back(index);
    self->woken_ = true;
  };
  w.on_menu = [self](int id) {
    self->menuChoices_.push_back(id);
    self->woken_ = true;
  };
  w.grid()->sink.menu_mnemonics = [] {
    return has_editor() && ed().window.menuBar == MENU_STYLE_WINDOW && !ed().dispatch.promptActive &&
           !ed().dispatch.isearchRunning;
  };
  w.on_close = [] {
    // A request to close becomes a queued command, so the editor quits by its own path; while a
    // modal box is up the request is dropped.
    if (ed().echo.modalBoxUp) return;
    queue_command(KEXTENDMENU, "save-buffers-kill-velm");
  };
  w.setWindowTitle("wqrn");
  // A request for 0 rows and 2000 columns opens a window of 3 by 1000.
  w.resize(w.size_for_grid(std::clamp(rows, 3, MAX_ROWS), std::clamp(cols, 5, MAX_COLS)));
  w.show();
  w.activateWindow();
  // Lets Qt deliver the events of the first showing now. The marks they leave are cleared below,
  // so the first wait does not take the opening of the window for a resize or an activation.
  QCoreApplication::processEvents();
  w.grid()->resized = false;
  w.grid()->forget_activation();
  return fe;
}

bool WinFrontEnd::buffer_list_dialog_is_open() const { return listDialog_ != nullptr; }

// Keeps at most one list window: when it is open already, a second call only brings it forward,
// and only if raise is set. Without onTop the dialog gets no parent, so the main window would not
// delete it and the destructor has to.
bool WinFrontEnd::buffer_list_dialog_open(bool onTop, bool raise) {
  if (listDialog_) {
    if (raise) {
      listDialog_->show();
      listDialog_->raise();
    }
    return true;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  auto* dialog = new BufferListDialog(onTop ? window_.get() : nullptr);
  dialog->on_goto = [this](const void* buffer) {
    // The first value tells serve_list_actions whether to delete the buffer (true) or go to it
    // (false).
    listActions_.push_back({false, buffer});
    woken_ = true;
  };
  dialog->on_delete = [this](const void* buffer) {
    listActions_.push_back({true, buffer});
    woken_ = true;
  };
  dialog->on_drop = [this](const std::vector<std::string>& paths) {
    dropped_.insert(dropped_.end(), paths.begin(), paths.end());
    woken_ = true;
  };
  dialog->on_closed = [this] { buffer_list_dialog_close(); };
  dialog->place_beside(*window_);
  // The rectangle saved with the settings, when there is one.
  const WindowSettings& ws = ed().window;
  // A corner holds x in its low 16 bits and y in its high 16: 0x02580320 is x 800, y 600. A bottom
  // edge of 0 is taken to mean that nothing was saved.
  if ((ws.listBottom >> 16) != 0) {
    const QRect saved(QPoint(static_cast<int>(ws.listTop & 0xFFFF), static_cast<int>(ws.listTop >> 16)),
                      QPoint(static_cast<int>(ws.listBottom & 0xFFFF), static_cast<int>(ws.listBottom >> 16)));
    if (saved.isValid()) {
      dialog->move(saved.topLeft());
      // Only the height comes back from the saved rectangle, and never less than the minimum; the
      // width stays as the dialog chose it.
      dialog->resize(dialog->width(), std::max(dialog->minimumHeight(), saved.height()));
    }
  }
  const QString title = window_->windowTitle();
  if (!title.isEmpty()) dialog->setWindowTitle(title);
  dialog->show();
  QApplication::restoreOverrideCursor();
  listDialog_ = dialog;
  return true;
}

void WinFrontEnd::buffer_list_dialog_fill(const std::vector<BufferListEntry>& entries, int current,
                                          std::string_view file) {
  if (listDialog_) listDialog_->fill(entries, current, file);
}

bool WinFrontEnd::buffer_list_dialog_rect(uint32_t& topLeft, uint32_t& bottomRight) const {
  if (!listDialog_) return false;
  const QRect r = listDialog_->frameGeometry();
  const auto pack = [](int x, int y) {
    // Packs a corner the way buffer_list_dialog_open unpacks it. Negative coordinates do not fit
    // the 16 bits, so a left edge at -20 is stored as 0.
    return static_cast<uint32_t>(std::clamp(x, 0, 0xFFFF)) | (static_cast<uint32_t>(std::clamp(y, 0, 0xFFFF)) << 16);
  };
  topLeft = pack(r.left(), r.top());
  bottomRight = pack(r.right(), r.bottom());
  return true;
}

// The member is cleared before the dialog is hidden, so a call that comes back here meanwhile
// returns at once, and a later open builds a new dialog. Actions not yet served are dropped.
void WinFrontEnd::buffer_list_dialog_close() {
  if (!listDialog_) return;
  BufferListDialog* dialog = listDialog_;
  listDialog_ = nullptr;
  listActions_.clear();
  dialog->hide();
  dialog->deleteLater();  // a button of it may be what asked
}

// The waiting actions are swapped into a local vector first. Serving one may run an event loop,
// and whatever that appends then waits for the next pass instead of changing the vector being
// walked. serve_toolbar_presses, serve_menu_choices and visit_dropped work the same way.
void WinFrontEnd::serve_list_actions() {
  std::vector<ListAction> actions;
  actions.swap(listActions_);
  for (const ListAction& a : actions) {
    if (a.remove) {
      buffer_list_dialog_delete(a.buffer);
    } else {
      buffer_list_dialog_goto(a.buffer);
      raise_window();
    }
  }
}

void WinFrontEnd::serve_toolbar_presses() {
  std::vector<int> presses;
  presses.swap(toolbarPresses_);
  for (int index : presses) toolbar_press(index);
  // The grid takes the keyboard back, so that typing reaches the editor again.
  window_->grid()->setFocus();
  queue_command(KEXTEND, "");  // a pass of the loop shows the result
}

void WinFrontEnd::serve_menu_choices() {
  std::vector<int> choices;
  choices.swap(menuChoices_);
  std::vector<FindRequest> requests;
  requests.swap(findRequests_);
  // Menu choices run before find requests, whichever came first; within each list the order of
  // arrival is kept.
  for (int id : choices) menu_command(id);
  for (const FindRequest& r : requests) find_dialog_request(r);
  window_->grid()->setFocus();
  // A pass of the loop shows the result; a command queued by the choice
  // brings one anyway, and must find its own keys after it.
  if (!input_pending()) queue_command(KEXTEND, "");
}

void WinFrontEnd::menu_bar_show(int style, const std::vector<MenuView>& menus) {
  window_->set_menu_bar(style, menus);
}

void WinFrontEnd::toolbar_show(bool shown, const std::vector<ToolbarButtonView>& buttons) {
  window_->set_toolbar(shown, buttons);
}

// Blocks until the menu closes and returns an index into items, or -1 when nothing was chosen.
// Empty items become separators but still count: with "Cut", "" and "Paste", choosing the last
// gives 2.
int WinFrontEnd::popup_menu(const std::vector<std::string>& items, bool rightButton) {
  QMenu menu(window_.get());
  std::vector<QAction*> actions;
  for (const std::string& item : items) {
    if (item.empty())
      actions.push_back(menu.addSeparator());
    else
      actions.push_back(menu.addAction(QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size()))));
  }
  // The press that opened the menu never sees its release.
  window_->grid()->forget_buttons();
  const bool hadEditor = has_editor();
  // While this is set between_commands() is false and requests to close are ignored, so the menu's
  // own event loop starts no command underneath it.
  if (hadEditor) ed().echo.modalBoxUp = true;
  QAction* chosen = menu.exec(QCursor::pos());
  if (hadEditor) ed().echo.modalBoxUp = false;
  window_->grid()->setFocus();
  for (size_t i = 0; chosen && i < actions.size(); ++i)
    if (actions[i] == chosen) return static_cast<int>(i);
  return -1;
}

// The dialogs go first, while window_ and the lists their handlers use still exist. A deleted
// QObject leaves its parent's list of children, so the main window does not delete a dialog a
// second time, and deleting the null pointer of one that was never opened does nothing.
WinFrontEnd::~WinFrontEnd() {
  delete_command_dialogs();
  delete listDialog_;
  delete findDialog_;
  delete about_;
  if (printOptions_) {
    // Its `destroyed` handler reaches into this object, which is going.
    QObject::disconnect(printOptions_, nullptr, nullptr, nullptr);
    delete printOptions_;
    printOptions_ = nullptr;
  }
  for (auto& [fd, notifier] : watches_) delete notifier;
}

MainWindow& WinFrontEnd::window() { return *window_; }
QWidget* WinFrontEnd::grid_widget() { return window_->grid(); }
bool WinFrontEnd::focused() const { return window_->isActiveWindow(); }

int WinFrontEnd::rows() const { return std::min(window_->grid()->rows(), MAX_ROWS); }
int WinFrontEnd::cols() const { return std::min(window_->grid()->cols(), MAX_COLS); }

void WinFrontEnd::draw_cells(int row, int col, std::span<const Cell> cells) {
  window_->grid()->draw_cells(row, col, cells);
}

void WinFrontEnd::erase_to_eol(int row, int col, int color) { window_->grid()->erase_to_eol(row, col, color); }

void WinFrontEnd::place_caret(int row, int col) { window_->grid()->place_caret(row, col); }

void WinFrontEnd::flush() {
  // Runs before the drawing, so the pointer and the scroll timer match the state that is about to
  // be shown.
  follow_mouse_state();
  window_->grid()->flush();
  update_scroll_bars();
}

// The pointer and the auto-scroll tick follow the drag that %-mouse keeps.
void WinFrontEnd::follow_mouse_state() {
  if (!has_editor()) return;
  const MouseState& m = ed().mouse;
  GridWidget* grid = window_->grid();
  Qt::CursorShape shape = Qt::ArrowCursor;
  // The first match wins: a mode-line drag keeps its vertical arrows even after the mouse has
  // moved, and the open hand is left for a button held without movement so far.
  if (m.dragging && m.modeLineDrag)
    shape = Qt::SizeVerCursor;
  else if (m.dragging && m.moved)
    shape = Qt::IBeamCursor;
  else if (m.dragging)
    shape = Qt::OpenHandCursor;
  // Remembering the last shape spares Qt a call at each flush that changes nothing.
  if (shape != pointer_) {
    pointer_ = shape;
    if (shape == Qt::ArrowCursor)
      grid->unsetCursor();
    else
      grid->setCursor(shape);
  }
  const bool scrolling = m.dragging && m.autoScroll != 0 && grid->left_held();
  // Starting a running QTimer begins its interval anew, so without the test frequent flushes could
  // keep it from firing.
  if (scrolling && !autoScroll_->isActive()) autoScroll_->start();
  if (!scrolling && autoScroll_->isActive()) autoScroll_->stop();
}

void WinFrontEnd::auto_scroll_tick() {
  // The tick can come before a flush has noticed the end of the drag, so the conditions are tested
  // again here.
  if (!has_editor() || !window_->grid()->left_held() || ed().mouse.autoScroll == 0) {
    autoScroll_->stop();
    return;
  }
  // One tick waits at a time: a slow redisplay must not pile them up.
  if (!input_pending()) queue_mouse("mt", 0, 0, false);
}

void WinFrontEnd::update_scroll_bars() {
  if (!has_editor()) return;
  const DisplayState& ds = ed().display;
  auto set = [](QScrollBar* bar, const ScrollBarState& s) {
    // The editor counts in 64 bits and Qt's bars in int, so values are held between 0 and
    // 1073741824.
    const auto clampi = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, 1 << 30)); };
    // Silences the bar for this scope, so that a change made by the editor is not signalled like
    // one made by the user.
    const QSignalBlocker block(bar);
    bar->setRange(clampi(s.min), clampi(std::max(s.min, s.max)));
    bar->setValue(clampi(s.pos));
  };
  set(window_->vbar(), ds.vbar);
  set(window_->hbar(), ds.hbar);
  // There is one vertical bar for all editor windows; it is placed beside the rows of the current
  // one.
  if (const EditorWindow* wp = ed().text.curwp) window_->place_vbar(wp->topRow, wp->rows);
}

// Passes a mouse event on as if typed after the %-mouse command, with a space closing each part: a
// move at row 4, column 10 is queued as "mv 4,10 ". Events that arrive while wait_input pumps Qt
// for a busy editor are dropped.
void WinFrontEnd::queue_mouse(const char* event, int row, int col, bool withCell) {
  if (busy_) return;
  // Only one move is kept waiting: a fast drag must not flood the queue.
  const bool move = std::strcmp(event, "mv") == 0 || std::strcmp(event, "mt") == 0;
  queue_command(move ? KEXTEND : KEXTENDMENU, "%-mouse");
  queue_text(event);
  queue_key(' ');
  if (withCell) {
    queue_text(std::to_string(row) + "," + std::to_string(col));
    queue_key(' ');
  }
}

// Scroll-bar actions run the scrolling commands, queued like any menu choice.
void WinFrontEnd::vbar_action(int action) {
  if (!has_editor() || !ed().text.startupFinished) return;
  window_->grid()->set_caret_shown(false);
  switch (action) {
    // The command names follow the text, not the slider: stepping toward the top moves the text
    // down.
    case QAbstractSlider::SliderSingleStepSub: queue_command(KEXTENDMENU, "scroll-one-line-down"); break;
    case QAbstractSlider::SliderSingleStepAdd: queue_command(KEXTENDMENU, "scroll-one-line-up"); break;
    case QAbstractSlider::SliderPageStepSub: queue_command(KEXTENDMENU, "scroll-down"); break;
    case QAbstractSlider::SliderPageStepAdd: queue_command(KEXTENDMENU, "scroll-up"); break;
    case QAbstractSlider::SliderToMinimum: queue_command(KEXTENDMENU, "beginning-of-buffer"); break;
    case QAbstractSlider::SliderToMaximum: queue_command(KEXTENDMENU, "end-of-buffer"); break;
    case QAbstractSlider::SliderMove: {
      // The bar counts lines in a short buffer, else hundredths of it.
      QScrollBar* bar = window_->vbar();
      // When actionTriggered is emitted, Qt has updated sliderPosition() but not yet value(),
      // which would still give the old place.
      const int64_t p = bar->sliderPosition();
      int64_t line = p;
      if (bar->maximum() >= 100 && ed().text.curwp)
        line = p * std::max<int64_t>(line_count(ed().text.curwp->buffer), 1) / 100;
      if (input_pending()) return;  // a drag sends many: the latest wins
      queue_command(KEXTENDMENU, "goto-line");
      queue_text(std::to_string(std::max<int64_t>(line, 0)));
      queue_key('\r');
      break;
    }
    default: break;
  }
}

namespace {

// Queues scroll-left with a digit argument: the left column becomes `column`.
void queue_left_column(int64_t column) {
  queue_key(CTRL('U'));
  // Column 40 is queued as C-u, 4, 0 and then the command, so the digits must come before it.
  queue_text(std::to_string(std::clamp<int64_t>(column, 0, INT32_MAX)));
  queue_command(KEXTENDMENU, "scroll-left");
}

// Repeats the command instead of giving it an argument: a page step of the horizontal bar queues
// five commands.
void queue_times(const char* command, int times) {
  for (int i = 0; i < times; ++i) queue_command(KEXTENDMENU, command);
}

// Columns of the line the point is on.
int64_t dot_line_columns() {
  const EditorWindow* wp = ed().text.curwp;
  // Without a current window, or with the point on the buffer's header line, the width counts as
  // 0.
  if (!wp || wp->dotLine == wp->buffer->headerLine) return 0;
  return display_column(wp->dotLine, wp->dotLine->used);
}

}  // namespace

void WinFrontEnd::hbar_action(int action) {
  if (!has_editor() || !ed().text.startupFinished) return;
  window_->grid()->set_caret_shown(false);
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: queue_times("scroll-right", 1); break;
    case QAbstractSlider::SliderSingleStepAdd: queue_times("scroll-left", 1); break;
    case QAbstractSlider::SliderPageStepSub: queue_times("scroll-right", 5); break;
    case QAbstractSlider::SliderPageStepAdd: queue_times("scroll-left", 5); break;
    case QAbstractSlider::SliderToMinimum: queue_left_column(0); break;
    // The far right keeps the last five columns of the line in sight: 120 columns scroll to 115,
    // and a line of 3 stays at 0.
    case QAbstractSlider::SliderToMaximum: queue_left_column(std::max<int64_t>(dot_line_columns() - 5, 0)); break;
    case QAbstractSlider::SliderMove: {
      // The bar counts columns on a short line, else hundredths of it.
      QScrollBar* bar = window_->hbar();
      const int64_t p = bar->sliderPosition();
      // On a line of 250 columns, position 40 gives 40 * 250 / 100 = column 100.
      const int64_t column = bar->maximum() >= 100 ? p * dot_line_columns() / 100 : p;
      if (input_pending()) return;  // a drag sends many: the latest wins
      queue_left_column(column);
      break;
    }
    default: break;
  }
}

// A timeout of 0 only handles the events already there, a positive one limits the wait, and a
// negative one waits until something comes. Title changes, resizes and the waiting lists are
// served only after a real wait; a call with 0 leaves them for later. The result is true even when
// the time ran out, so it does not tell whether there is input.
bool WinFrontEnd::wait_input(int timeout_ms) {
  flush();
  GridWidget* grid = window_->grid();
  if (timeout_ms == 0) {
    // A long operation lets the window live: the hourglass shows, and mouse
    // actions wait (C-g and typed keys still arrive).
    if (!busyCursor_) {
      // Override cursors form a stack, so busyCursor_ makes sure that repeated calls push just
      // one, which the next real wait takes off again.
      QApplication::setOverrideCursor(Qt::WaitCursor);
      busyCursor_ = true;
    }
    busy_ = true;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    busy_ = false;
  } else {
    if (busyCursor_) {
      QApplication::restoreOverrideCursor();
      busyCursor_ = false;
    }
    // Without the focus the editor ticks every two seconds.
    if (timeout_ms > 0 && !focused()) timeout_ms = std::max(timeout_ms, UNFOCUSED_TICK_MS);
    bool fired = false;
    // Cleared here and set again below from the lists themselves, so an entry that an earlier wait
    // could not serve is not forgotten.
    woken_ = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&fired] { fired = true; });
    if (timeout_ms > 0) timer.start(timeout_ms);
    // The caret shows while the editor waits, and never while it works.
    if (!input_pending() && !window_->isMinimized()) {
      grid->set_caret_shown(true);
      grid->flush();
    }
    // Whatever came from the window before the wait began is served at once.
    woken_ = !dialogActions_.empty() || !menuChoices_.empty() || !findRequests_.empty() || !toolbarPresses_.empty() ||
             !listActions_.empty() || !dropped_.empty();
    // Each pass sleeps until Qt has an event and then looks at what the handlers left behind. The
    // timer's timeout is such an event too, which is how a timed wait ends.
    while (!input_pending() && !fired && !grid->resized && !woken_)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    grid->set_caret_shown(false);
  }
  if (titleStale_ && timeout_ms != 0 && has_editor()) {
    titleStale_ = false;
    update_title();
  }
  if (grid->resized && timeout_ms != 0) {
    // Cleared before the callback, so a resize that happens during it is noticed by the next wait.
    grid->resized = false;
    if (on_resize) on_resize();
  }
  // The state is asked again for each list, because serving one may leave a prompt or a key
  // sequence open, and then the rest must wait.
  if (!dropped_.empty() && timeout_ms != 0 && has_editor() && between_commands()) visit_dropped();
  if (!listActions_.empty() && timeout_ms != 0 && has_editor() && between_commands()) serve_list_actions();
  if (!toolbarPresses_.empty() && timeout_ms != 0 && has_editor() && between_commands()) serve_toolbar_presses();
  if ((!menuChoices_.empty() || !findRequests_.empty()) && timeout_ms != 0 && has_editor() && between_commands())
    serve_menu_choices();
  if (!dialogActions_.empty() && timeout_ms != 0 && has_editor() && between_commands()) serve_dialog_actions();
  return true;
}

// Dropped files are visited, never inserted as keys: a name is only ever a
// file name.
void WinFrontEnd::visit_dropped() {
  std::vector<std::string> paths;
  paths.swap(dropped_);
  for (const std::string& path : paths) {
    echo_message("Reading file %s", {path});
    // The second message appears only on success; with several files each one overwrites the
    // message of the one before.
    if (visit_file(path, FF_MENU) == TRUE) echo_message("Done.");
  }
  queue_command(KEXTEND, "");  // a pass of the loop shows the result
}

void WinFrontEnd::beep() { QApplication::beep(); }

void WinFrontEnd::set_title(std::string_view title) {
  window_->setWindowTitle(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
}

int WinFrontEnd::message_box(std::string_view text, std::string_view title, MessageBoxKind kind) {
  QMessageBox box(window_.get());
  box.setWindowTitle(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
  box.setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  switch (kind) {
    case MessageBoxKind::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MessageBoxKind::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MessageBoxKind::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
  }
  box.setIcon(kind == MessageBoxKind::Ok ? QMessageBox::Information : QMessageBox::Question);
  // Asked once, before the box runs its event loop, so that the flag is cleared in just the cases
  // where it was set.
  const bool hadEditor = has_editor();
  if (hadEditor) ed().echo.modalBoxUp = true;
  const int answer = box.exec();
  if (hadEditor) ed().echo.modalBoxUp = false;
  window_->grid()->setFocus();
  switch (answer) {
    case QMessageBox::Yes: return MB_YES;
    case QMessageBox::No: return MB_NO;
    case QMessageBox::Ok: return MB_OK;
    // Any other answer counts as cancel, except that a box with nothing but an OK button reports
    // MB_OK however it was closed.
    default: return kind == MessageBoxKind::Ok ? MB_OK : MB_CANCEL;
  }
}

bool WinFrontEnd::minimize_window(bool restore) {
  if (restore)
    window_->showNormal();
  else
    window_->showMinimized();
  return true;
}

bool WinFrontEnd::move_window(int x, int y) {
  const QRect screen = window_->screen() ? window_->screen()->virtualGeometry() : QRect();
  // Compares with the size of all screens together: on two screens of 1920 side by side, x 3840
  // passes and 4000 is refused with the window left in place. If no screen is known, the move is
  // made untested.
  if (screen.isValid() && (x > screen.width() || y > screen.height())) return false;
  window_->move(x, y);
  return true;
}

bool WinFrontEnd::size_window_for_grid(int rows, int cols) {
  window_->resize(window_->size_for_grid(std::min(rows, MAX_ROWS), std::min(cols, MAX_COLS)));
  return true;
}

bool WinFrontEnd::window_geometry(WindowGeometry& out) const {
  const QPoint at = window_->pos();
  out.x = at.x();
  out.y = at.y();
  // The grid's own size, not cut to MAX_ROWS and MAX_COLS as in rows() and cols().
  out.rows = window_->grid()->rows();
  out.cols = window_->grid()->cols();
  out.maximized = window_->isMaximized();
  out.minimized = window_->isMinimized();
  return true;
}

bool WinFrontEnd::maximize_window() {
  window_->showMaximized();
  return true;
}

namespace {
// Red sits in the lowest byte, unlike the usual RRGGBB order: 0x0000FF is red and 0xFF0000 is
// blue. to_colorref is the inverse.
QColor from_colorref(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
uint32_t to_colorref(QColor c) {
  return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 | static_cast<uint32_t>(c.blue()) << 16;
}
}  // namespace

bool WinFrontEnd::choose_colour(uint32_t& colour) {
  const QColor chosen = QColorDialog::getColor(from_colorref(colour), window_.get(), "Colour");
  window_->grid()->setFocus();
  // An invalid colour is how Qt reports a cancel; the caller's value then stays as it was.
  if (!chosen.isValid()) return false;
  colour = to_colorref(chosen);
  return true;
}

bool WinFrontEnd::choose_font(std::string& face, int& points) {
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, window_->grid()->font(), window_.get(), "Font",
                                            QFontDialog::MonospacedFonts);
  window_->grid()->setFocus();
  if (!ok) return false;
  face = chosen.family().toStdString();
  // Qt gives -1 here for a font sized in pixels; settings_changed sets a size only when it is
  // above 0.
  points = chosen.pointSize();
  return true;
}

bool WinFrontEnd::choose_directory(std::string& dir) {
  const QString chosen = QFileDialog::getExistingDirectory(window_.get(), "Directory", QString::fromStdString(dir));
  window_->grid()->setFocus();
  if (chosen.isEmpty()) return false;
  dir = chosen.toStdString();
  return true;
}

// Colours, font, caret and keypad as the editor's settings say now.
void WinFrontEnd::settings_changed() {
  if (!has_editor()) return;
  const WindowSettings& s = ed().window;
  GridWidget* grid = window_->grid();
  for (int i = 0; i < UC_COUNT; ++i) grid->set_colour(i, from_colorref(s.colours[i]));
  // The toolbar borrows its colours from the grid, so this has to follow the loop that sets them.
  window_->toolbar()->set_colours(grid->colour(WC_WINDOW), grid->colour(WC_TEXT));
  // The two low bits switch one bar each: 3 shows both, 0 neither.
  window_->set_scroll_bars(s.scrollBars & 1, s.scrollBars & 2);
  grid->keyOptions.keypadMapped = s.keypadMapped;
  grid->set_caret_shape(static_cast<CaretShape>(std::clamp(s.caretShape, 1, 3)));
  grid->set_caret_blink(s.caretBlink == 1);
  if (!s.fontFace.empty()) {
    QFont font(QString::fromStdString(s.fontFace));
    if (s.fontPoints > 0) font.setPointSize(s.fontPoints);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    // Without this test a change of colour alone would also resize the window, even a maximized
    // one.
    if (font != grid->font()) {
      // The window keeps its grid size in cells.
      const int rows = grid->rows(), cols = grid->cols();
      // The rows and columns had to be read before this call, since the new font changes the size
      // of a cell and with it how many fit.
      grid->set_grid_font(font);
      window_->resize(window_->size_for_grid(rows, cols));
    }
  }
}

}  // namespace quern
