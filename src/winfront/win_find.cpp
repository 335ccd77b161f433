// The find and replace dialog.
#include "winfront/win_find.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

namespace quern {

// Builds a find and replace dialog that can stay open beside the editor and turns button presses
// into requests. The constructor creates the widgets once, prepare fits them to finding or
// replacing before the dialog is shown, and send packs the fields and passes them to on_request.
// The dialog searches nothing itself, and presses do nothing until its owner has set on_request.
FindDialog::FindDialog(QWidget* parent) : QDialog(parent) {
  setModal(false);
  auto* grid = new QGridLayout(this);
  find_ = new QLineEdit(this);
  replace_ = new QLineEdit(this);
  auto* findLabel = new QLabel("Fi&nd what:", this);
  findLabel->setBuddy(find_);
  auto* replaceLabel = new QLabel("Re&place with:", this);
  replaceLabel->setBuddy(replace_);
  replaceLabel_ = replaceLabel;
  auto* direction = new QGroupBox("Direction", this);
  auto* dirLayout = new QHBoxLayout(direction);
  // Both radio buttons have the group box as parent, which makes them exclusive: checking one
  // unchecks the other.
  up_ = new QRadioButton("&Up", direction);
  down_ = new QRadioButton("&Down", direction);
  dirLayout->addWidget(up_);
  dirLayout->addWidget(down_);
  next_ = new QPushButton("&Find Next", this);
  replaceOne_ = new QPushButton("&Replace", this);
  replaceAll_ = new QPushButton("Replace &All", this);
  auto* cancel = new QPushButton("Cancel", this);
  next_->setDefault(true);
  grid->addWidget(findLabel, 0, 0);
  grid->addWidget(find_, 0, 1);
  grid->addWidget(replaceLabel, 1, 0);
  grid->addWidget(replace_, 1, 1);
  grid->addWidget(direction, 2, 0, 1, 2);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {next_, replaceOne_, replaceAll_, cancel}) buttons->addWidget(b);
  buttons->addStretch();
  grid->addLayout(buttons, 0, 2, 3, 1);
  connect(next_, &QPushButton::clicked, [this] { send(FindRequest::FindNext); });
  connect(replaceOne_, &QPushButton::clicked, [this] { send(FindRequest::Replace); });
  connect(replaceAll_, &QPushButton::clicked, [this] { send(FindRequest::ReplaceAll); });
  // Cancel hides the dialog without destroying it, so the typed texts are still there next time.
  connect(cancel, &QPushButton::clicked, this, &QDialog::hide);
}

void FindDialog::prepare(bool replace, bool backward, const QString& find) {
  setWindowTitle(replace ? "Replace" : "Find");
  replace_->setVisible(replace);
  replaceLabel_->setVisible(replace);
  replaceOne_->setVisible(replace);
  replaceAll_->setVisible(replace);
  (backward ? up_ : down_)->setChecked(true);
  // An empty text leaves the previous search in the field; selecting it all lets typing replace
  // it.
  if (!find.isEmpty()) find_->setText(find);
  find_->selectAll();
  find_->setFocus();
  adjustSize();
}

void FindDialog::send(FindRequest::Kind kind) {
  // An empty search text is never sent, whereas an empty replacement is, since replacing with
  // nothing deletes the match.
  if (find_->text().isEmpty() || !on_request) return;
  FindRequest r;
  r.kind = kind;
  r.find = find_->text().toStdString();
  r.replace = replace_->text().toStdString();
  r.backward = up_->isChecked();
  on_request(r);
}

}  // namespace quern
