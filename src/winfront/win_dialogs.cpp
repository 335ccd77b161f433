// The file chooser, the find dialog and the about box of the menus.
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>

#include "core/editor.h"
#include "startup/cmdline.h"
#include "winfront/win_find.h"
#include "winfront/win_frontend.h"
#include "winfront/win_window.h"

namespace quern {

// Gives the menus their three dialogs. The file chooser blocks until the user answers and hands
// back a path, while the find dialog and the about box are built on first use, kept, and shown
// again later without blocking. What the find dialog asks for is only stored here; wait_input has
// it served between two commands.
bool WinFrontEnd::choose_file(const FileDialogRequest& request, std::string& path) {
  QStringList filters;
  for (const std::string& f : request.filters) filters << QString::fromStdString(f);
  QString start = QString::fromStdString(request.directory);
  // Adds a slash only where the directory lacks one: "/tmp" and "/tmp/" with "a.txt" both give
  // "/tmp/a.txt", and with no directory the name stands alone.
  if (!request.name.empty()) start += (start.isEmpty() || start.endsWith('/') ? "" : "/") + QString::fromStdString(request.name);
  const QString title = QString::fromStdString(request.title);
  const QString filter = filters.join(";;");
  // The command itself asks before it writes over a file, so the chooser
  // does not ask as well.
  const QString chosen = request.save
      ? QFileDialog::getSaveFileName(&window(), title, start, filter, nullptr, QFileDialog::DontConfirmOverwrite)
      : QFileDialog::getOpenFileName(&window(), title, start, filter);
  window().grid()->setFocus();
  // Qt gives an empty string on cancel; path then keeps what the caller put there.
  if (chosen.isEmpty()) return false;
  path = chosen.toStdString();
  return true;
}

bool WinFrontEnd::find_dialog_open(bool replace, bool backward, std::string_view find) {
  if (!findDialog_) {
    findDialog_ = new FindDialog(&window());
    findDialog_->on_request = [this](const FindRequest& r) {
      // This runs inside Qt's event handling, so the request is only queued, and woken_ ends the
      // loop in wait_input.
      findRequests_.push_back(r);
      woken_ = true;
    };
  }
  findDialog_->prepare(replace, backward, QString::fromUtf8(find.data(), static_cast<qsizetype>(find.size())));
  findDialog_->show();
  findDialog_->raise();
  findDialog_->activateWindow();
  return true;
}

bool WinFrontEnd::about_box() {
  if (!about_) {
    about_ = new QMessageBox(QMessageBox::Information, "About Quern",
                             QString::fromUtf8(kVersionText) + "\nA keyboard-driven text editor.", QMessageBox::Ok,
                             &window());
    about_->setModal(false);
  }
  about_->show();
  about_->raise();
  return true;
}

}  // namespace quern
