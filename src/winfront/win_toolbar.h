// The toolbar strip: a painted row of picture buttons above the grid. It
// only shows the buttons the editor gives it and reports which was pressed.
#pragma once
#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

#include "frontend/frontend.h"

namespace quern {

class ToolbarStrip : public QWidget {
 public:
  explicit ToolbarStrip(QWidget* parent = nullptr);

  void set_buttons(const std::vector<ToolbarButtonView>& buttons);
  const std::vector<ToolbarButtonView>& buttons() const { return buttons_; }
  void set_colours(QColor window, QColor text);
  // The button rectangle of button `i`, and the button under a point (-1:
  // none). A button that does not fit in the strip has no place.
  QRect button_rect(int i) const;
  int button_at(QPoint p) const;

  // A button was released over itself, or pressed when it acts on press.
  std::function<void(int index)> on_press;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  bool event(QEvent* e) override;

 private:
  void paint_picture(class QPainter& p, const ToolbarButtonView& b, QRect r);

  std::vector<ToolbarButtonView> buttons_;
  QColor window_ = Qt::white;
  QColor text_ = Qt::black;
  int captured_ = -1;   // the button held down
  bool down_ = false;   // ... and drawn pressed (the pointer is inside it)
};

}  // namespace quern
