// The modeless buffer list dialog: a list of the buffers with Goto, Delete
// and Cancel, and the file name of the selected one.
#pragma once
#include <QtWidgets/QDialog>

#include <functional>
#include <string>
#include <vector>

#include "frontend/frontend.h"

class QLabel;
class QListWidget;

namespace quern {

class BufferListDialog : public QDialog {
 public:
  // `owner`: the main window, when the dialog stays above it; else null.
  explicit BufferListDialog(QWidget* owner);

  void fill(const std::vector<BufferListEntry>& entries, int current, std::string_view file);
  // Places the dialog beside `main` (left of it, else right of it).
  void place_beside(const QWidget& main);

  // The buttons: the buffer of the selected entry, null when none is.
  std::function<void(const void* buffer)> on_goto;
  std::function<void(const void* buffer)> on_delete;
  std::function<void()> on_closed;
  // Files dropped on the dialog, handled as drops on the main window.
  std::function<void(const std::vector<std::string>& paths)> on_drop;

  QListWidget* list() { return list_; }
  QLabel* file_label() { return file_; }

 protected:
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  // Cancel, Escape and the close button: the dialog goes.
  void reject() override;

 private:
  const void* selected() const;
  std::vector<std::string> files_;
  QListWidget* list_;
  QLabel* file_;
};

}  // namespace quern
