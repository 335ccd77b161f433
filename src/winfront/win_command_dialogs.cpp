// The argument dialog, the function list and the toolbar customisation in
// the window, and the front end's side of them.
#include "winfront/win_command_dialogs.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "core/editor.h"
#include "dispatch/keys.h"
#include "frontend/command_dialogs.h"
#include "frontend/input_queue.h"
#include "winfront/win_frontend.h"
#include "winfront/win_window.h"

namespace quern {
namespace {

// What the field takes, unless the command's last text was longer: that one
// is never cut short.
constexpr int ARGUMENT_FIELD_SIZE = 128;

// The length is passed along because a string_view need not end in a NUL.
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

ArgumentDialog::ArgumentDialog(const ArgumentDialogRequest& request, QWidget* owner)
    : QDialog(owner), command_(request.command) {
  setWindowTitle(qs(request.command));
  // Takes effect on close(), not on hide(): a dialog hidden by OK or Cancel still exists until
  // argument_dialog_close() deletes it.
  setAttribute(Qt::WA_DeleteOnClose);
  // The plain dialog keeps the main window waiting until it goes; the one
  // that runs programs leaves it free, to watch what Do Now ran.
  setWindowModality(request.withDirectory ? Qt::NonModal : Qt::ApplicationModal);
  text_ = new QLineEdit(this);
  // Must come before setText(), which cuts the text to the limit. The size counts UTF-8 bytes,
  // never fewer than the UTF-16 units the field counts, so a last text of 200 bytes gives a limit
  // of 200 and fits whole.
  text_->setMaxLength(std::max(ARGUMENT_FIELD_SIZE, static_cast<int>(request.text.size())));
  text_->setText(qs(request.text));
  text_->setMinimumWidth(320);
  auto* grid = new QGridLayout(this);
  grid->addWidget(text_, 0, 0, 1, 2);
  if (request.withDirectory) {
    directory_ = new QLineEdit(this);
    directory_->setText(qs(request.directory));
    auto* label = new QLabel("cwd:", this);
    label->setBuddy(directory_);
    grid->addWidget(label, 1, 0);
    grid->addWidget(directory_, 1, 1);
  }
  auto* buttons = new QHBoxLayout;
  ok_ = new QPushButton("OK", this);
  auto* cancel = new QPushButton("Cancel", this);
  help_ = new QPushButton("Help", this);
  if (request.withDirectory) {
    doNow_ = new QPushButton("&Do Now", this);
    buttons->addWidget(doNow_);
    connect(doNow_, &QPushButton::clicked, this, [this] { answer(ArgumentDialogAnswer::DoNow); });
  }
  for (QPushButton* b : {ok_, cancel, help_}) buttons->addWidget(b);
  (doNow_ ? doNow_ : ok_)->setDefault(true);
  grid->addLayout(buttons, 2, 0, 1, 2);
  // OK hides the dialog before it reports, so it can't be pressed twice while the answer waits. Do
  // Now and Help report without hiding.
  connect(ok_, &QPushButton::clicked, this, [this] {
    hide();
    answer(ArgumentDialogAnswer::Ok);
  });
  connect(cancel, &QPushButton::clicked, this, &ArgumentDialog::reject);
  connect(help_, &QPushButton::clicked, this, [this] { answer(ArgumentDialogAnswer::Help); });
  text_->selectAll();
  text_->setFocus();
  adjustSize();
}

// Gathers the fields as they are at the click into an answer that owns its strings. Only the
// directory is trimmed, since blanks in the command's text may matter; without a directory field
// that member keeps its default.
void ArgumentDialog::answer(ArgumentDialogAnswer::Kind kind) {
  if (!on_answer) return;
  ArgumentDialogAnswer a;
  a.kind = kind;
  a.command = command_;
  a.text = text_->text().toStdString();
  if (directory_) a.directory = directory_->text().trimmed().toStdString();
  on_answer(a);
}

void ArgumentDialog::reject() {
  hide();
  answer(ArgumentDialogAnswer::Cancel);
}

FunctionListDialog::FunctionListDialog(const std::vector<std::string>& names, QWidget* owner) : QDialog(owner) {
  setWindowTitle("Quern Function List");
  setAttribute(Qt::WA_DeleteOnClose);
  list_ = new QListWidget(this);
  for (const std::string& n : names) list_->addItem(qs(n));
  if (list_->count() > 0) list_->setCurrentRow(0);
  auto* note = new QLabel("Select a function from list to see brief help in the main window.", this);
  note->setWordWrap(true);
  ok_ = new QPushButton("OK", this);
  ok_->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  auto* box = new QVBoxLayout(this);
  box->addWidget(list_);
  box->addWidget(note);
  box->addLayout(buttons);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { choose(); });
  connect(ok_, &QPushButton::clicked, this, [this] { choose(); });
  // close() rather than hide(), so WA_DeleteOnClose destroys the dialog; the destroyed handler
  // then clears functionList_ and the next open builds a new one.
  connect(cancel, &QPushButton::clicked, this, &QDialog::close);
  resize(320, 420);
}

// Leaves the dialog open, so several names can be looked up in turn. An empty list has no current
// item and reports nothing.
void FunctionListDialog::choose() {
  if (QListWidgetItem* item = list_->currentItem(); item && on_choose) on_choose(item->text().toStdString());
}

ToolbarCustomizeDialog::ToolbarCustomizeDialog(QWidget* owner) : QDialog(owner) {
  setWindowTitle("Quern Toolbar Customization");
  setAttribute(Qt::WA_DeleteOnClose);
  available_ = new QListWidget(this);
  inToolbar_ = new QListWidget(this);
  struct Button {
    ToolbarCustomAction::Kind kind;
    const char* text;
  };
  static constexpr Button kButtons[] = {
      {ToolbarCustomAction::Add, "&Add ->"},       {ToolbarCustomAction::Remove, "<- &Remove"},
      {ToolbarCustomAction::Space, "S&pace ->"},   {ToolbarCustomAction::Clear, "Clea&r"},
      {ToolbarCustomAction::Default, "&Default "}, {ToolbarCustomAction::Save, "&Save "},
      {ToolbarCustomAction::Close, "&Close"},
  };
  auto* middle = new QVBoxLayout;
  for (const Button& b : kButtons) {
    auto* button = new QPushButton(b.text, this);
    // The kind is the index, so buttons_ has room up to Close, and a kind added after Close would
    // need a larger array.
    buttons_[b.kind] = button;
    middle->addWidget(button);
    const ToolbarCustomAction::Kind kind = b.kind;
    connect(button, &QPushButton::clicked, this, [this, kind] {
      // Close takes the same way as Escape, so it is reported once, by reject().
      if (kind == ToolbarCustomAction::Close) return reject();
      // Remove refers to a row of the toolbar list, every other kind to a row of the available
      // list. With row 3 current there, Space sends {Space, 3}; the row is -1 when nothing is
      // current.
      QListWidget* list = kind == ToolbarCustomAction::Remove ? inToolbar_ : available_;
      if (on_action) on_action({kind, list->currentRow()});
    });
  }
  middle->addStretch();
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("Available choices:", this), 0, 0);
  grid->addWidget(new QLabel("In Toolbar:", this), 0, 2);
  grid->addWidget(available_, 1, 0);
  grid->addLayout(middle, 1, 1);
  grid->addWidget(inToolbar_, 1, 2);
  resize(520, 420);
}

void ToolbarCustomizeDialog::fill(const ToolbarCustomView& view) {
  auto refill = [](QListWidget* list, const std::vector<std::string>& items) {
    // Read before clear(), which loses the current row.
    const int row = list->currentRow();
    list->clear();
    for (const std::string& s : items) list->addItem(qs(s));
    // If row 4 was current and 3 items remain, row 2 becomes current; a first fill, with -1, picks
    // row 0. The count check keeps clamp's upper bound from falling below its lower one.
    if (list->count() > 0) list->setCurrentRow(std::clamp(row, 0, list->count() - 1));
  };
  refill(available_, view.available);
  refill(inToolbar_, view.inToolbar);
}

void ToolbarCustomizeDialog::reject() {
  hide();
  if (on_action) on_action({ToolbarCustomAction::Close, -1});
}

// The dialogs' answers wait for the editor to be between commands.
void WinFrontEnd::post_dialog_action(std::function<void()> action) {
  // Called from the dialogs' callbacks, in the middle of Qt's event handling; the action is only
  // stored here and runs in serve_dialog_actions().
  dialogActions_.push_back(std::move(action));
  woken_ = true;
}

void WinFrontEnd::serve_dialog_actions() {
  std::vector<std::function<void()>> actions;
  // The queue is emptied before anything runs, so an action may post another without upsetting the
  // loop. The new one waits for the next call.
  actions.swap(dialogActions_);
  for (const auto& action : actions) action();
  if (!input_pending()) queue_command(KEXTEND, "");  // a pass of the loop shows the result
}

bool WinFrontEnd::argument_dialog_open(const ArgumentDialogRequest& request) {
  // At most one argument dialog is current: a new request drops the earlier one without an answer.
  argument_dialog_close();
  auto* dialog = new ArgumentDialog(request, window_.get());
  dialog->on_answer = [this](const ArgumentDialogAnswer& a) {
    // The answer is copied into the action, because the reference is gone by the time the action
    // runs.
    post_dialog_action([a] { argument_dialog_answer(a); });
  };
  QObject::connect(dialog, &QObject::destroyed, window_.get(), [this, dialog] {
    // The old dialog is destroyed later, through deleteLater(), when argumentDialog_ may already
    // point to its successor. The comparison keeps the old one from clearing the new pointer.
    if (argumentDialog_ == dialog) argumentDialog_ = nullptr;
  });
  argumentDialog_ = dialog;
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
  return true;
}

void WinFrontEnd::argument_dialog_close() {
  if (!argumentDialog_) return;
  ArgumentDialog* dialog = argumentDialog_;
  argumentDialog_ = nullptr;
  // From here on its buttons report nothing, but an answer already posted stays in the queue and
  // is still served.
  dialog->on_answer = nullptr;
  dialog->hide();
  dialog->deleteLater();  // its button may be what asked
  window_->activateWindow();
  window_->grid()->setFocus();
}

bool WinFrontEnd::function_list_open(const std::vector<std::string>& names) {
  // The names are read only when the dialog is built; one that still exists is just brought to the
  // front with the list it has.
  if (!functionList_) {
    functionList_ = new FunctionListDialog(names, window_.get());
    functionList_->on_choose = [this](const std::string& name) {
      post_dialog_action([name] { function_list_choose(name); });
    };
    FunctionListDialog* d = functionList_;
    QObject::connect(functionList_, &QObject::destroyed, window_.get(), [this, d] {
      if (functionList_ == d) functionList_ = nullptr;
    });
  }
  functionList_->show();
  functionList_->raise();
  functionList_->activateWindow();
  return true;
}

bool WinFrontEnd::toolbar_customize_open(const ToolbarCustomView& view) {
  if (!customize_) {
    customize_ = new ToolbarCustomizeDialog(window_.get());
    customize_->on_action = [this](const ToolbarCustomAction& a) {
      post_dialog_action([a] { toolbar_customize_action(a); });
    };
    ToolbarCustomizeDialog* d = customize_;
    QObject::connect(customize_, &QObject::destroyed, window_.get(), [this, d] {
      if (customize_ == d) customize_ = nullptr;
    });
  }
  // Filled on each open, also when the dialog was merely hidden, so it shows the current view.
  customize_->fill(view);
  customize_->show();
  customize_->raise();
  customize_->activateWindow();
  return true;
}

void WinFrontEnd::toolbar_customize_fill(const ToolbarCustomView& view) {
  if (customize_) customize_->fill(view);
}

void WinFrontEnd::toolbar_customize_close() {
  if (!customize_) return;
  ToolbarCustomizeDialog* dialog = customize_;
  // Cleared first, so a toolbar_customize_fill() before the deferred deletion finds no dialog and
  // does nothing.
  customize_ = nullptr;
  dialog->on_action = nullptr;
  dialog->hide();
  dialog->deleteLater();
}

// At the end of the front end: the dialogs go before the window they
// belong to, and tell nobody.
void WinFrontEnd::delete_command_dialogs() {
  for (QDialog* d : std::initializer_list<QDialog*>{argumentDialog_, functionList_, customize_}) {
    if (!d) continue;
    // The destroyed handlers would write to this front end's pointers, which are reset below
    // instead. The delete is immediate, since a deferred one could come after the window has gone.
    QObject::disconnect(d, &QObject::destroyed, nullptr, nullptr);
    delete d;
  }
  argumentDialog_ = nullptr;
  functionList_ = nullptr;
  customize_ = nullptr;
  // Actions posted but not yet served are dropped without running.
  dialogActions_.clear();
}

}  // namespace quern
