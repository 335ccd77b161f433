// The small dialogs of the toolbar and the menus: the argument dialog of a
// command, the function list and the toolbar customisation. They only show
// and report; the editor decides what a button does, between commands.
#pragma once
#include <QtWidgets/QDialog>

#include <functional>
#include <string>
#include <vector>

#include "frontend/frontend.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace quern {

// One field for the command's text; for the commands that run programs also
// the directory to run in and "Do Now", which runs without closing.
class ArgumentDialog : public QDialog {
 public:
  ArgumentDialog(const ArgumentDialogRequest& request, QWidget* owner);

  std::function<void(const ArgumentDialogAnswer&)> on_answer;

  QLineEdit* text() { return text_; }
  QLineEdit* directory() { return directory_; }  // null without one
  QPushButton* ok() { return ok_; }
  QPushButton* do_now() { return doNow_; }       // null without one
  QPushButton* help() { return help_; }

 protected:
  // Cancel, Escape and the close button.
  void reject() override;

 private:
  void answer(ArgumentDialogAnswer::Kind kind);
  std::string command_;
  QLineEdit* text_;
  QLineEdit* directory_ = nullptr;
  QPushButton* ok_;
  QPushButton* doNow_ = nullptr;
  QPushButton* help_;
};

// "Quern Function List": every command name; a double click or OK asks for
// the chosen one's description.
class FunctionListDialog : public QDialog {
 public:
  FunctionListDialog(const std::vector<std::string>& names, QWidget* owner);

  std::function<void(const std::string& name)> on_choose;

  QListWidget* list() { return list_; }
  QPushButton* ok() { return ok_; }

 private:
  void choose();
  QListWidget* list_;
  QPushButton* ok_;
};

// "Quern Toolbar Customization": the catalogue buttons not chosen, the
// chosen ones, and the buttons that change them.
class ToolbarCustomizeDialog : public QDialog {
 public:
  explicit ToolbarCustomizeDialog(QWidget* owner);

  // Fills both lists, keeping the selected rows where they still exist.
  void fill(const ToolbarCustomView& view);
  std::function<void(const ToolbarCustomAction&)> on_action;

  QListWidget* available() { return available_; }
  QListWidget* in_toolbar() { return inToolbar_; }
  // The button of `kind`.
  QPushButton* button(ToolbarCustomAction::Kind kind) { return buttons_[kind]; }

 protected:
  void reject() override;

 private:
  QListWidget* available_;
  QListWidget* inToolbar_;
  QPushButton* buttons_[ToolbarCustomAction::Close + 1] = {};
};

}  // namespace quern
