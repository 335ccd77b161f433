// Printing in the window front end into a PDF file, and the print options
// dialog.
#include <gtest/gtest.h>

#include <cstdio>

#include <QtGui/QFont>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "files/file_support.h"
#include "winfront/win_print.h"
#include "winfront/win_support.h"

namespace quern {
namespace {

// Pages of a PDF file as Qt writes them: one "/Type /Page" object each.
int pdf_pages(const std::string& pdf) {
  int pages = 0;
  // The search text also matches the page tree's "/Type /Pages", so the 12 characters at each hit
  // are compared to leave that one out.
  for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
    if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
  return pages;
}

// Visits a scratch file in an editor that prints to a PDF beside it. The directory is declared
// before the editor, so it is destroyed after it.
struct PdfPrint {
  test::ScratchDir d;
  test::WinEditor w;
  explicit PdfPrint(std::string_view text) {
    w.editor().files.currentDirectory = d.dir();
    w.fe().printToPdf = d / "out.pdf";
    w.editor().window.print[0] = 2;  // the buffer's name: short on any page
    // The file must be written before C-x C-f visits it on the next line.
    test::put_file(d / "a.txt", text);
    w.type("\x18\x06" "a.txt\r");
  }
  std::string print() {
    // The old PDF is removed first, so a print that writes nothing cannot pass off the previous
    // result as its own.
    std::remove((d / "out.pdf").c_str());
    w.type("\x1bxprint-buffer\r");
    return test::get_file(d / "out.pdf");
  }
};

TEST(WinPrint, PagesGoIntoThePdf) {
  PdfPrint p("page one\n\fpage two\n");
  const std::string pdf = p.print();
  ASSERT_EQ(pdf.compare(0, 5, "%PDF-"), 0);
  EXPECT_EQ(pdf_pages(pdf), 2) << "the form feed starts a page";
}

TEST(WinPrint, TheDisplayedFontSetsHowMuchGoesOnAPage) {
  std::string text;
  for (int i = 0; i < 120; ++i) text += "line " + std::to_string(i) + "\n";
  PdfPrint p(text);
  const int small = pdf_pages(p.print());
  EXPECT_GE(small, 2);

  QFont big = p.w.grid().font();
  big.setPointSize(40);
  // Only the grid's font changes here. The page count must stay the same until print[3] is set,
  // and then more than double.
  p.w.grid().set_grid_font(big);
  EXPECT_EQ(pdf_pages(p.print()), small) << "the printer's own font while the setting is off";
  p.w.editor().window.print[3] = 1;
  EXPECT_GT(pdf_pages(p.print()), small * 2);
}

TEST(WinPrint, OptionsDialogStoresTheChoices) {
  test::WinEditor w;
  // The slots are, in order, header, layout, line numbers, displayed font and margin, as the
  // values stored below show.
  w.editor().window.print = {1, 0, 0, 0, 5};
  ASSERT_TRUE(w.fe().print_options_dialog());
  PrintOptionsDialog* dialog = w.fe().print_options();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Quern Simple Print Options");
  EXPECT_EQ(dialog->margins()->text(), "5");
  EXPECT_EQ(dialog->layout()->count(), 5);
  EXPECT_EQ(dialog->layout()->itemText(4), "Pg                Name");
  dialog->header()->setCurrentIndex(2);
  dialog->layout()->setCurrentIndex(3);
  dialog->numbers()->setChecked(true);
  dialog->font()->setChecked(true);
  // The leading number counts and the unit is dropped: "12pt" is stored as 12.
  dialog->margins()->setText("12pt");
  dialog->findChild<QPushButton*>()->click();
  // Qt holds back deferred deletes until control returns to the event loop, so they are delivered
  // by hand before the pointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(w.fe().print_options(), nullptr) << "OK closes it";
  EXPECT_EQ(w.editor().window.print, (std::array<int, 5>{2, 3, 1, 1, 12}));

  // A margin that is no number leaves the margin as it was.
  w.fe().print_options_dialog();
  w.fe().print_options()->margins()->setText("wide");
  w.fe().print_options()->findChild<QPushButton*>()->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(w.editor().window.print[4], 12);
}

}  // namespace
}  // namespace quern
