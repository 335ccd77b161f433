// Pages on a QPrinter, and the print options dialog.
#include "winfront/win_print.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cstdio>

#include "core/editor.h"
#include "edit/print_layout.h"
#include "winfront/win_frontend.h"
#include "winfront/win_window.h"

namespace quern {
namespace {

// Paints a print job on a QPrinter and edits the stored print settings in a dialog. Printing first
// settles the destination, then starts the painter, sets the font and measures the page in
// character cells; that size goes to the job's layout callback, which fills the pages with rows of
// text to draw. The order matters, because the cell size depends on both the printer's resolution
// and the chosen font. The dialog holds a reference to the editor's settings array and changes it
// only on OK, so a later job sees the new values, not one already running.
void tell(QWidget* owner, const char* text) {
  QMessageBox::warning(owner, "Quern Message", QString::fromUtf8(text));
}

// Serves jobs that do not ask for the displayed font, and is the second try when the displayed
// font gives unusable metrics. The size is in points, so it prints equally large at any printer
// resolution.
QFont printer_default_font() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(10);
  font.setStyleHint(QFont::Monospace);
  return font;
}

// The page in text cells of the painter's font; false when the font gives no
// usable line height or character width.
bool page_cells(QPainter& painter, QPrinter& printer, PageSize& size, int& lineHeight, int& ascent) {
  // The metrics are taken for the printer, not the screen, so that they are in the same device
  // units as the viewport. With a line height of 200 and a page 6500 units high, the page holds 32
  // rows; the partial row is dropped.
  const QFontMetrics fm(painter.font(), &printer);
  lineHeight = fm.lineSpacing();
  const int width = fm.averageCharWidth();
  ascent = fm.ascent();
  // Both values are divisors below, so zero must be turned away here; the caller then tries
  // another font.
  if (lineHeight <= 0 || width <= 0) return false;
  const QRect page = painter.viewport();
  size = {page.height() / lineHeight, page.width() / width};
  return true;
}

}  // namespace

// Cancelled comes only from the printer dialog, Stopped from a font without usable metrics or a
// layout that declines, and Error from the printer or painter.
PrintResult print_on_printer(QWidget* owner, const QFont& displayFont, const PrintJob& job,
                             const std::string& pdfFile) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(QString::fromStdString(job.title));
  if (!pdfFile.empty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdfFile));
  } else if (job.defaultPrinter) {
    if (QPrinterInfo::defaultPrinter().isNull()) return PrintResult::Error;
  } else {
    QPrintDialog dialog(&printer, owner);
    // Every page of the layout is painted below, so choices that would print only a part are
    // switched off.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (dialog.exec() != QDialog::Accepted) return PrintResult::Cancelled;
  }
  if (!printer.isValid()) return PrintResult::Error;

  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // Takes the wait cursor down on every return from here on. Override cursors stack in Qt, so the
  // one set above needs exactly one restore.
  struct CursorBack {
    ~CursorBack() { QGuiApplication::restoreOverrideCursor(); }
  } cursorBack;
  QPainter painter;
  if (!painter.begin(&printer)) return PrintResult::Error;
  painter.setFont(job.displayFont ? displayFont : printer_default_font());
  PageSize size;
  int lineHeight = 0, ascent = 0;
  if (!page_cells(painter, printer, size, lineHeight, ascent)) {
    tell(owner, "Can't compute char width - trying default font info.");
    painter.setFont(printer_default_font());
    if (!page_cells(painter, printer, size, lineHeight, ascent)) {
      tell(owner, "Can't select user requested font, giving up!");
      painter.end();
      return PrintResult::Stopped;
    }
  }
  std::vector<PrintPage> pages;
  // A job without a layout callback counts as stopped. The abort comes before end(), because end()
  // would complete the print run.
  if (!job.layout || !job.layout(size, pages)) {
    printer.abort();
    painter.end();
    return PrintResult::Stopped;
  }
  for (size_t p = 0; p < pages.size(); ++p) {
    // begin() has already opened the first page, so a new one is needed only from the second on.
    if (p > 0 && !printer.newPage()) {
      painter.end();
      return PrintResult::Error;
    }
    // Lets the windows repaint during a long job, while keys and clicks stay queued and cannot
    // start a command in the middle of it.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    for (size_t row = 0; row < pages[p].size(); ++row) {
      if (pages[p][row].empty()) continue;
      // drawText wants the baseline, hence the ascent: row 3 with line height 200 and ascent 150
      // lands at 750. Since y comes from the row index, skipped empty rows still keep their space.
      const int y = static_cast<int>(row) * lineHeight + ascent;
      painter.drawText(QPoint(0, y), QString::fromUtf8(pages[p][row].data(), static_cast<qsizetype>(pages[p][row].size())));
    }
  }
  return painter.end() ? PrintResult::Printed : PrintResult::Error;
}

PrintOptionsDialog::PrintOptionsDialog(std::array<int, 5>& settings, QWidget* owner)
    : QDialog(owner), settings_(settings) {
  setWindowTitle("Quern Simple Print Options");
  // Closing destroys the dialog, so its owner must drop its pointer then; print_options_dialog
  // does this through the destroyed signal.
  setAttribute(Qt::WA_DeleteOnClose);
  // Modeless, but the main window waits until the dialog is closed.
  setWindowModality(Qt::ApplicationModal);

  header_ = new QComboBox(this);
  for (std::string_view s : kPrintHeaderNames) header_->addItem(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())));
  layout_ = new QComboBox(this);
  for (std::string_view s : kPrintLayoutNames) layout_->addItem(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())));
  numbers_ = new QCheckBox("Line Numbers", this);
  font_ = new QCheckBox("Print With Displayed Font", this);
  margins_ = new QLineEdit(this);
  auto* ok = new QPushButton("&OK", this);
  ok->setDefault(true);
  auto* note = new QLabel("Settings are preserved across sessions via from Properties/Save Settings menu choice.", this);
  note->setWordWrap(true);

  const PrintOptions o = print_options_from(settings_);
  header_->setCurrentIndex(o.header);
  layout_->setCurrentIndex(o.layout);
  numbers_->setChecked(o.lineNumbers);
  font_->setChecked(o.displayFont);
  margins_->setText(QString::number(settings_[4]));

  auto* form = new QFormLayout;
  form->addRow("Header", header_);
  form->addRow("Layout", layout_);
  form->addRow(numbers_);
  form->addRow(font_);
  form->addRow("Margins (pts)", margins_);
  auto* box = new QVBoxLayout(this);
  box->addLayout(form);
  box->addWidget(note);
  box->addWidget(ok);
  connect(ok, &QPushButton::clicked, this, [this] {
    // Closing the dialog in another way skips this call and leaves the settings as they were.
    take_values();
    close();
  });
  adjustSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

// The list positions are stored as they stand, so the order of kPrintHeaderNames and
// kPrintLayoutNames is part of the meaning of saved values.
void PrintOptionsDialog::take_values() {
  settings_[0] = header_->currentIndex();
  settings_[1] = layout_->currentIndex();
  settings_[2] = numbers_->isChecked() ? 1 : 0;
  settings_[3] = font_->isChecked() ? 1 : 0;
  // The margin as "%d" reads it: a leading number; anything else keeps it.
  int margin = 0;
  const QByteArray text = margins_->text().toUtf8();
  // "36pt" gives 36, "-5" gives 0 and "40000" gives 32767, while "abc" or an empty field leaves
  // the old margin.
  if (std::sscanf(text.constData(), "%d", &margin) == 1) settings_[4] = std::clamp(margin, 0, 32767);
}

PrintResult WinFrontEnd::print(const PrintJob& job) {
  return print_on_printer(window_.get(), window_->grid()->font(), job, printToPdf);
}

// Returns at once with the dialog showing; a second call while it is open brings the same one up.
bool WinFrontEnd::print_options_dialog() {
  if (!printOptions_) {
    printOptions_ = new PrintOptionsDialog(ed().window.print, window_.get());
    // Without this reset the next call would show a deleted dialog instead of making a new one.
    QObject::connect(printOptions_, &QObject::destroyed, [this] {
      printOptions_ = nullptr;
      window_->activateWindow();
    });
  }
  printOptions_->show();
  printOptions_->raise();
  return true;
}

}  // namespace quern
