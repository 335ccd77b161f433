// The toolbar strip. Pictures come from the style's standard icons where one
// fits, else a short painted label.
#include "winfront/win_toolbar.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolTip>

#include <string_view>

#include "frontend/toolbar.h"

namespace quern {
namespace {

// Draws the row of toolbar buttons and turns mouse clicks into button indexes for the on_press
// callback. Painting, hit testing and tool tips all take their geometry from button_rect, so a
// button that does not fit the strip is neither drawn nor clickable. A press is remembered in
// captured_ and down_ until the release decides whether it counts. Pictures are found by name in a
// fixed table, which gives a standard icon of the style or a short label.
constexpr int NO_ICON = -1;

struct Picture {
  std::string_view name;
  int icon;               // a QStyle::StandardPixmap, or NO_ICON
  const char* label;      // drawn when there is no icon
};

constexpr Picture kPictures[] = {
    {"fopen", QStyle::SP_DialogOpenButton, "Op"},
    {"fwrite", NO_ICON, "Wr"},
    {"fsave", QStyle::SP_DialogSaveButton, "Sv"},
    {"reread", QStyle::SP_BrowserReload, "Rr"},
    {"print", NO_ICON, "Pr"},
    {"markbuf", NO_ICON, "All"},
    {"cut", NO_ICON, "Cut"},
    {"copy", NO_ICON, "Cp"},
    {"paste", NO_ICON, "Pa"},
    {"undo", QStyle::SP_ArrowBack, "Un"},
    {"cmd", NO_ICON, "$"},
    {"wexec", NO_ICON, "Ex"},
    {"wcompile", NO_ICON, "Mk"},
    {"shell", QStyle::SP_ComputerIcon, "Sh"},
    {"search", NO_ICON, "S"},
    {"replace", NO_ICON, "R"},
    {"searchb", NO_ICON, "<S"},
    {"searchf", NO_ICON, "S>"},
    {"egrep", NO_ICON, "Gr"},
    {"dired", QStyle::SP_DirOpenIcon, "Dir"},
    {"dir2", QStyle::SP_FileDialogDetailedView, "Lst"},
    {"onewin", NO_ICON, "1"},
    {"splitwin", NO_ICON, "2"},
    {"dir", QStyle::SP_FileDialogListView, "Buf"},
    {"goto", NO_ICON, "#"},
    {"top", QStyle::SP_ArrowUp, "Top"},
    {"bottom", QStyle::SP_ArrowDown, "Bot"},
    {"start", NO_ICON, "Rec"},
    {"stop", QStyle::SP_MediaStop, "End"},
    {"play", QStyle::SP_MediaPlay, "Run"},
    {"macros", NO_ICON, "M"},
    {"right", QStyle::SP_ArrowRight, ">>"},
    {"left", QStyle::SP_ArrowLeft, "<<"},
    {"fillreg", NO_ICON, "FR"},
    {"fillpar", NO_ICON, "FP"},
    {"setbk", NO_ICON, "B+"},
    {"gotobk", NO_ICON, "B"},
    {"mail", NO_ICON, "@"},
    {"fsave2", NO_ICON, "SA"},
    {"menu", QStyle::SP_TitleBarMenuButton, "="},
    {"stripreg", NO_ICON, "Tr"},
    {"help", QStyle::SP_DialogHelpButton, "?"},
};
// Stops the build when a picture is added to the catalogue without a row here, or the reverse. It
// compares only the counts, not the names.
static_assert(std::size(kPictures) == TOOLBAR_CATALOGUE_SIZE);

const Picture* picture(std::string_view name) {
  for (const Picture& p : kPictures)
    if (p.name == name) return &p;
  return nullptr;
}

}  // namespace

ToolbarStrip::ToolbarStrip(QWidget* parent) : QWidget(parent) {
  // paintEvent fills the whole strip itself, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Clicking a button leaves the keyboard focus where it was.
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(true);
  setFixedHeight(TOOLBAR_HEIGHT);
}

// captured_ is an index into the old list, so a press in progress is dropped; its release then
// does nothing.
void ToolbarStrip::set_buttons(const std::vector<ToolbarButtonView>& buttons) {
  buttons_ = buttons;
  captured_ = -1;
  down_ = false;
  update();
}

// The text colour also draws the strip's border; the button faces come from the palette instead.
void ToolbarStrip::set_colours(QColor window, QColor text) {
  window_ = window;
  text_ = text;
  update();
}

// Gives an empty rectangle for an index out of range or a button that would be cut off at the
// right. As right() is the last pixel inside, a button 24 wide at 100 ends at 123 and needs a
// strip at least 124 wide.
QRect ToolbarStrip::button_rect(int i) const {
  if (i < 0 || i >= static_cast<int>(buttons_.size())) return {};
  const QRect r(buttons_[static_cast<size_t>(i)].left, TOOLBAR_BUTTON_TOP, TOOLBAR_BUTTON_WIDTH, TOOLBAR_BUTTON_HEIGHT);
  return r.right() < width() ? r : QRect();
}

// Gives -1 between buttons; an empty rectangle contains no point, so hidden buttons are never hit.
int ToolbarStrip::button_at(QPoint p) const {
  for (int i = 0; i < static_cast<int>(buttons_.size()); ++i)
    if (button_rect(i).contains(p)) return i;
  return -1;
}

void ToolbarStrip::paint_picture(QPainter& p, const ToolbarButtonView& b, QRect r) {
  const Picture* pic = picture(b.picture);
  if (pic && pic->icon != NO_ICON) {
    const QIcon icon = style()->standardIcon(static_cast<QStyle::StandardPixmap>(pic->icon), nullptr, this);
    // A style may have no icon for this pixmap; the label is then painted as for NO_ICON.
    if (!icon.isNull()) {
      icon.paint(&p, r.adjusted(3, 2, -3, -2));
      return;
    }
  }
  QFont f = font();
  f.setPixelSize(9);
  f.setBold(true);
  p.setFont(f);
  p.setPen(text_);
  p.drawText(r, Qt::AlignCenter, QString::fromLatin1(pic ? pic->label : "?"));
}

void ToolbarStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), window_);
  p.setPen(text_);
  // An outline reaches one pixel past the rectangle's width and height, so it is shrunk to keep
  // the right and bottom edges visible.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  const QPalette pal = palette();
  for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) {
    QRect r = button_rect(i);
    if (r.isNull()) continue;
    if (i == captured_ && down_) {
      // Pressed: one pixel right and down, one smaller, in a black frame.
      p.setPen(Qt::black);
      p.drawRect(r.adjusted(0, 0, -1, -1));
      // With r spanning 10 to 33, it becomes 11 to 32 and the face fills 12 to 31, so the frame at
      // 10 and 33 is not painted over.
      r = r.adjusted(1, 1, 0, 0).adjusted(0, 0, -1, -1);
      p.fillRect(r.adjusted(1, 1, -1, -1), pal.button());
    } else {
      p.fillRect(r, pal.button());
      p.setPen(pal.light().color());
      p.drawLine(r.topLeft(), r.topRight());
      p.drawLine(r.topLeft(), r.bottomLeft());
      // The dark edges are drawn after the light ones and so take the two corners they share.
      p.setPen(pal.dark().color());
      p.drawLine(r.bottomLeft(), r.bottomRight());
      p.drawLine(r.topRight(), r.bottomRight());
    }
    paint_picture(p, buttons_[static_cast<size_t>(i)], r);
  }
}

void ToolbarStrip::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  QToolTip::hideText();
  const int i = button_at(e->position().toPoint());
  if (i < 0) return;
  if (buttons_[static_cast<size_t>(i)].actOnPress) {
    // Its command opens a menu at the pointer: it runs now and comes up.
    if (on_press) on_press(i);
    // Nothing was captured, so the release that follows is ignored and the command does not run
    // twice.
    return;
  }
  // The command waits for the release, so the user can still back out by moving off the button.
  captured_ = i;
  down_ = true;
  update(button_rect(i));
}

// Qt keeps sending moves here while the mouse button is held, even outside the strip. The button
// springs up when the pointer leaves it and goes down again when it returns.
void ToolbarStrip::mouseMoveEvent(QMouseEvent* e) {
  if (captured_ < 0) return;
  const bool inside = button_rect(captured_).contains(e->position().toPoint());
  if (inside != down_) {
    down_ = inside;
    update(button_rect(captured_));
  }
}

void ToolbarStrip::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || captured_ < 0) return;
  const int i = captured_;
  const bool inside = button_rect(i).contains(e->position().toPoint());
  // The press is cleared before the callback runs, so a callback that replaces the buttons finds
  // none pending; i keeps the index for the call.
  captured_ = -1;
  down_ = false;
  update(button_rect(i));
  if (inside && on_press) on_press(i);
}

bool ToolbarStrip::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    const int i = button_at(help->pos());
    if (i >= 0) {
      // The command's name, just below the button.
      const QRect r = button_rect(i);
      // Passing r makes the tip vanish once the pointer leaves this button, so a neighbour does
      // not keep showing the wrong name.
      QToolTip::showText(mapToGlobal(QPoint(r.left() + 2, r.bottom() + 2)),
                         QString::fromStdString(buttons_[static_cast<size_t>(i)].command), this, r);
    } else {
      QToolTip::hideText();
      e->ignore();
    }
    return true;
  }
  return QWidget::event(e);
}

}  // namespace quern
