// The buffer list dialog.
#include "winfront/win_buffer_list.h"

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace quern {
namespace {

// Shows the editor's buffers in a modeless list and hands the user's choices back through
// callbacks. fill() loads the rows, keeping each buffer's pointer in its item and its file name in
// files_ at the same index, so the two must stay in step. A change of row looks the file name up
// there, while Goto, Delete and a double click pass selected() to their callback. An unset
// callback is skipped.
QString from_utf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

BufferListDialog::BufferListDialog(QWidget* owner) : QDialog(owner) {
  setWindowTitle("Quern Buffers");
  setAttribute(Qt::WA_DeleteOnClose, false);
  setAttribute(Qt::WA_ShowWithoutActivating, true);
  setAcceptDrops(true);
  setModal(false);

  list_ = new QListWidget(this);
  file_ = new QLabel("No File Name", this);
  file_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* go = new QPushButton("&Goto", this);
  auto* del = new QPushButton("&Delete", this);
  auto* cancel = new QPushButton("&Cancel", this);
  go->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(go);
  buttons->addWidget(del);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addWidget(file_);
  layout->addLayout(buttons);

  QObject::connect(go, &QPushButton::clicked, [this] {
    if (on_goto) on_goto(selected());
  });
  QObject::connect(list_, &QListWidget::itemDoubleClicked, [this] {
    if (on_goto) on_goto(selected());
  });
  QObject::connect(del, &QPushButton::clicked, [this] {
    if (on_delete) on_delete(selected());
  });
  QObject::connect(cancel, &QPushButton::clicked, [this] { reject(); });
  // The row is -1 when no entry is current; the label then goes blank instead of reading outside
  // files_.
  QObject::connect(list_, &QListWidget::currentRowChanged, [this](int row) {
    file_->setText(row >= 0 && static_cast<size_t>(row) < files_.size() ? from_utf8(files_[row]) : QString());
  });

  // The width stays as made; the height grows, never below the first one.
  adjustSize();
  setMinimumHeight(height());
  setFixedWidth(std::max(width(), 260));
}

// An item can be current without being selected; that counts as no choice, so the callbacks must
// be ready for null.
const void* BufferListDialog::selected() const {
  QListWidgetItem* item = list_->currentItem();
  if (!item || !item->isSelected()) return nullptr;
  return item->data(Qt::UserRole).value<const void*>();
}

void BufferListDialog::fill(const std::vector<BufferListEntry>& entries, int current, std::string_view file) {
  // With signals blocked, clear() and setCurrentRow() can't run the currentRowChanged handler
  // while files_ is being rebuilt. The label is therefore set by hand at the end, from the
  // caller's file.
  const QSignalBlocker block(list_);
  list_->setUpdatesEnabled(false);
  list_->clear();
  files_.clear();
  for (const BufferListEntry& e : entries) {
    auto* item = new QListWidgetItem(from_utf8(e.text), list_);
    item->setData(Qt::UserRole, QVariant::fromValue(e.buffer));
    files_.push_back(e.file);
  }
  if (current >= 0 && current < list_->count()) {
    list_->setCurrentRow(current);
    list_->item(current)->setSelected(true);
  }
  list_->setUpdatesEnabled(true);
  file_->setText(from_utf8(file));
}

void BufferListDialog::place_beside(const QWidget& main) {
  const QRect m = main.frameGeometry();
  const int border = std::max(1, style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
  const int caption = std::max(1, style()->pixelMetric(QStyle::PM_TitleBarHeight));
  const int w = frameGeometry().width();
  // With the main window's left edge at 600, a border of 1 and a width of 260, x is 338. With the
  // edge at 100 it would be -162, so the dialog goes to the right side, pulled back where the
  // screen ends.
  int x = m.left() - 2 * border - w;
  if (x <= 0) {
    x = m.right() + border;
    const QScreen* screen = main.screen() ? main.screen() : QGuiApplication::primaryScreen();
    if (screen) x = std::min(x, screen->availableGeometry().right() - w);
  }
  move(std::max(0, x), m.top() + caption);
}

void BufferListDialog::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void BufferListDialog::dropEvent(QDropEvent* e) {
  std::vector<std::string> paths;
  for (const QUrl& url : e->mimeData()->urls())
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
  if (!paths.empty() && on_drop) on_drop(paths);
  e->acceptProposedAction();
}

// QDialog's own reject() isn't called, so no finished or rejected signal goes out; on_closed is
// the only notice.
void BufferListDialog::reject() {
  hide();
  if (on_closed) on_closed();
}

}  // namespace quern
