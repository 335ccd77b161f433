// The modeless find and replace dialog: a text to find, a replacement, a
// direction, and buttons that hand requests to the editor.
#pragma once
#include <QtWidgets/QDialog>

#include <functional>

#include "frontend/frontend.h"

class QLineEdit;
class QRadioButton;
class QPushButton;

namespace quern {

class FindDialog : public QDialog {
 public:
  explicit FindDialog(QWidget* parent);
  // Shows the replace fields or not, with the direction and text to start from.
  void prepare(bool replace, bool backward, const QString& find);

  std::function<void(const FindRequest&)> on_request;

  QLineEdit* find_edit() { return find_; }
  QLineEdit* replace_edit() { return replace_; }
  QPushButton* find_next() { return next_; }
  QPushButton* replace_button() { return replaceOne_; }
  QPushButton* replace_all() { return replaceAll_; }

 private:
  void send(FindRequest::Kind kind);

  QLineEdit* find_;
  QLineEdit* replace_;
  QWidget* replaceLabel_;
  QRadioButton* up_;
  QRadioButton* down_;
  QPushButton* next_;
  QPushButton* replaceOne_;
  QPushButton* replaceAll_;
};

}  // namespace quern
