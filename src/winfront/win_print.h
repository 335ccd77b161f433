// Printing in the window front end: the pages painted with a QPrinter in the
// display font or the printer's own, and the print options dialog.
#pragma once
#include <QtWidgets/QDialog>

#include <QtGui/QFont>
#include <array>
#include <string>

#include "frontend/print_job.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace quern {

// Asks for the printer (unless the job wants the default one) and prints.
// With `pdfFile` set, prints into that PDF file without asking.
PrintResult print_on_printer(QWidget* owner, const QFont& displayFont, const PrintJob& job,
                             const std::string& pdfFile);

// "Quern Simple Print Options": the header kind and layout, line numbers,
// the displayed font and the margins. OK stores them in `settings`.
class PrintOptionsDialog : public QDialog {
 public:
  PrintOptionsDialog(std::array<int, 5>& settings, QWidget* owner);

  QComboBox* header() { return header_; }
  QComboBox* layout() { return layout_; }
  QCheckBox* numbers() { return numbers_; }
  QCheckBox* font() { return font_; }
  QLineEdit* margins() { return margins_; }

 private:
  void take_values();

  std::array<int, 5>& settings_;
  QComboBox* header_;
  QComboBox* layout_;
  QCheckBox* numbers_;
  QCheckBox* font_;
  QLineEdit* margins_;
};

}  // namespace quern
