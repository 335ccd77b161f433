// The grid as painted: rows repainted, pixels, scroll bars and the grid size.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPaintEvent>
#include <QtTest/QTest>

#include <vector>

#include "dispatch/keys.h"
#include "winfront/win_support.h"

namespace quern {
namespace {

// Records the rectangles of the paint events a widget gets.
class PaintSpy : public QObject {
 public:
  explicit PaintSpy(QWidget* w) { w->installEventFilter(this); }
  std::vector<QRect> rects;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint) rects.push_back(static_cast<QPaintEvent*>(e)->rect());
    return false;
  }
};

QImage picture(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The pixel rows (in device pixels) where two pictures differ.
std::vector<int> changed_pixel_rows(const QImage& a, const QImage& b) {
  std::vector<int> rows;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y)
    for (int x = 0; x < std::min(a.width(), b.width()); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) {
        rows.push_back(y);
        break;
      }
  return rows;
}

TEST(WinGrid, ATypedCharacterRepaintsOnlyItsRow) {
  test::WinEditor w;
  w.type("first\rsecond\rthird");
  w.type("\x10\x05");  // C-p C-e: the end of the middle line
  test::WinEditor::pump();
  GridWidget& g = w.grid();
  const QImage before = picture(g);
  PaintSpy spy(&g);

  w.type("X");
  test::WinEditor::pump();
  ASSERT_NE(g.row_text(1).find("secondX"), std::string::npos) << g.row_text(1);

  // The rows repainted are the row typed in and the mode line (its changed
  // flag), nothing else.
  const int lh = g.line_height();
  ASSERT_FALSE(spy.rects.empty());
  const int modeRow = w.editor().text.curwp->topRow + w.editor().text.curwp->rows;
  for (const QRect& r : spy.rects) {
    const bool textRow = r.top() == 1 * lh && r.bottom() < 2 * lh;
    const bool modeLine = r.top() == modeRow * lh && r.bottom() < (modeRow + 1) * lh;
    EXPECT_TRUE(textRow || modeLine) << "repainted " << r.top() << ".." << r.bottom();
  }

  // And in the pixels, only that row of the text changed.
  const QImage after = picture(g);
  const double ratio = g.devicePixelRatioF();
  for (int y : changed_pixel_rows(before, after)) {
    const int row = static_cast<int>(y / ratio) / lh;
    EXPECT_TRUE(row == 1 || row == modeRow) << "pixels changed on grid row " << row;
  }
  EXPECT_FALSE(changed_pixel_rows(before, after).empty());
}

TEST(WinGrid, CellsAreDrawnInTheirColours) {
  test::WinEditor w;
  w.type("abc");
  test::WinEditor::pump();
  GridWidget& g = w.grid();
  const QImage img = picture(g);
  const int lh = g.line_height(), cw = g.cell_width();
  // A touched line is drawn in the touched-text colour on the window colour.
  // (Glyph edges are smoothed: look for a clearly blue pixel.)
  ASSERT_EQ(w.editor().display.pscreen[0].colour, COLOR_TOUCHED);
  bool blue = false;
  for (int y = 0; y < lh; ++y)
    for (int x = 0; x < 3 * cw; ++x) {
      const QColor c(img.pixel(x, y));
      if (c.blue() > 128 && c.red() < 100 && c.green() < 100) blue = true;
    }
  EXPECT_TRUE(blue);
  // The mode line is the text colour as background.
  const int modeRow = w.editor().text.curwp->topRow + w.editor().text.curwp->rows;
  const QColor mode(img.pixel(g.width() / 2, modeRow * lh + 1));
  EXPECT_EQ(mode, g.colour(WC_TEXT));
}

TEST(WinGrid, ScrollBarsFollowTheDot) {
  test::WinEditor w;
  std::string text;
  for (int i = 0; i < 49; ++i) text += "line\r";
  w.type(text);
  w.type("\x1b<");  // M-<: to line 1
  for (int i = 0; i < 24; ++i) w.type("\x0e");  // C-n to line 25
  w.fe().flush();
  QScrollBar* v = w.fe().window().vbar();
  EXPECT_EQ(v->minimum(), 1);
  EXPECT_EQ(v->maximum(), 50);
  EXPECT_EQ(v->value(), 25);
  // The bar stands beside the current window only.
  w.type("\x18" "2");  // C-x 2
  w.fe().flush();
  test::WinEditor::pump();
  const EditorWindow* cur = w.editor().text.curwp;
  EXPECT_EQ(v->geometry().top(), cur->topRow * w.grid().line_height());
  EXPECT_EQ(v->geometry().height(), cur->rows * w.grid().line_height());
}

// The line number of the dot.
int64_t dot_line_number(test::WinEditor& w) {
  const EditorWindow* wp = w.editor().text.curwp;
  int64_t n = 1;
  for (const Line* lp = wp->buffer->headerLine->next; lp != wp->dotLine; lp = lp->next) ++n;
  return n;
}

TEST(WinGrid, ScrollBarActionsRunTheScrollingCommands) {
  test::WinEditor w;
  w.editor().text.startupFinished = true;
  std::string text;
  for (int i = 0; i < 59; ++i) text += "line\r";
  w.type(text);
  QScrollBar* v = w.fe().window().vbar();
  v->triggerAction(QAbstractSlider::SliderToMinimum);
  w.run();
  EXPECT_EQ(dot_line_number(w), 1);
  v->triggerAction(QAbstractSlider::SliderToMaximum);
  w.run();
  EXPECT_EQ(dot_line_number(w), 60);
  // Dragging the thumb: the bar counts lines in a buffer this short.
  w.fe().flush();
  v->setSliderPosition(17);
  v->triggerAction(QAbstractSlider::SliderMove);
  w.run();
  EXPECT_EQ(dot_line_number(w), 17);
  w.clear_queue();
  v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(w.queued().size(), std::string("scroll-one-line-up").size() + 2);
}

TEST(WinGrid, ResizingTheWindowResizesTheGrid) {
  test::WinEditor w;
  EXPECT_EQ(w.fe().rows(), 25);
  EXPECT_EQ(w.fe().cols(), 80);
  bool told = false;
  w.fe().on_resize = [&told] {
    told = true;
    screen_resize();
  };
  MainWindow& win = w.fe().window();
  win.resize(win.size_for_grid(30, 100));
  test::WinEditor::pump();
  w.fe().wait_input(10);
  EXPECT_TRUE(told);
  EXPECT_EQ(w.fe().rows(), 30);
  EXPECT_EQ(w.fe().cols(), 100);
  EXPECT_EQ(w.editor().display.rows, 30);
  EXPECT_EQ(w.editor().display.cols, 100);
}

TEST(WinGrid, HorizontalScrollBarActionsMoveTheLeftColumn) {
  test::WinEditor w;
  w.editor().text.startupFinished = true;
  // A long line with the point at its end, so that every left column below
  // keeps the point in sight and redisplay leaves it.
  w.type(std::string(300, 'x'));
  QScrollBar* h = w.fe().window().hbar();
  auto left = [&] { return w.editor().text.curwp->leftColumn; };
  struct Step {
    QAbstractSlider::SliderAction action;
    int64_t left;
  };
  const Step steps[] = {
      {QAbstractSlider::SliderToMaximum, 295},   {QAbstractSlider::SliderSingleStepSub, 294},
      {QAbstractSlider::SliderPageStepSub, 289}, {QAbstractSlider::SliderSingleStepAdd, 290},
      {QAbstractSlider::SliderPageStepAdd, 295}, {QAbstractSlider::SliderPageStepAdd, 300},
  };
  for (const Step& st : steps) {
    h->triggerAction(st.action);
    w.run();
    EXPECT_EQ(left(), st.left) << "action " << st.action;
  }
  // The thumb: the bar counts hundredths of a line this long.
  w.fe().flush();
  h->setSliderPosition(90);
  h->triggerAction(QAbstractSlider::SliderMove);
  w.run();
  EXPECT_EQ(left(), 270);
  // To the left edge: the left column goes to 0, and redisplay then brings
  // the point back into sight.
  w.clear_queue();
  h->triggerAction(QAbstractSlider::SliderToMinimum);
  const std::vector<int> queued = w.queued();
  ASSERT_GE(queued.size(), 2u);
  EXPECT_EQ(queued[0], CTRL('U'));
  EXPECT_EQ(queued[1], '0');
}

}  // namespace
}  // namespace quern
