// The profile Quern.ini: settings written and read back, other users' and
// other sections' lines kept, damaged files clamped, and the confirmation
// only after a write that succeeded.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "files/file_support.h"
#include "startup/profile.h"

namespace quern {
namespace {

using test::ScratchDir;
using test::TestEditor;

// Sets USERNAME, or unsets it when value is null, for as long as the object lives, and then puts
// the former state back. Profile keys depend on this variable, so a test that left it to the
// surroundings could meet other key names than it expects.
class Username {
 public:
  explicit Username(const char* value) {
    if (const char* old = getenv("USERNAME")) old_ = old, had_ = true;
    if (value)
      setenv("USERNAME", value, 1);
    else
      unsetenv("USERNAME");
  }
  ~Username() {
    if (had_)
      setenv("USERNAME", old_.c_str(), 1);
    else
      unsetenv("USERNAME");
  }

 private:
  // A copy, because the pointer getenv gave may no longer hold after setenv. had_ tells a variable
  // that was empty from one that was not set.
  std::string old_;
  bool had_ = false;
};

// An editor whose home is a fresh directory.
struct Home {
  // Declared before the editor so that it is destroyed after it: the directory outlives the editor
  // that uses it.
  ScratchDir d;
  TestEditor t;
  Home() { t.editor().startup.homeDir = d.dir(); }
  std::string ini() const { return d / "Quern.ini"; }
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    // Without a last newline nl is npos, and substr cuts the huge count down to what is left.
    // "a\nb" gives a and b; a closing newline adds no empty line.
    out.push_back(text.substr(at, nl - at));
    at = nl == std::string::npos ? text.size() : nl + 1;
  }
  return out;
}

// Compares whole lines, so that cols=1 is not found inside cols=100 or jo.cols=1.
bool has_line(const std::string& text, const std::string& line) {
  std::vector<std::string> lines = lines_of(text);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(Profile, SettingsWrittenFromTheTerminalAreReadBackAndKeepTheWindowPlace) {
  Username user(nullptr);
  // Carries the saved text out of the block: the second editor has a new directory and gets the
  // values only from the file.
  std::string written;
  {
    Home h;
    // The save has to leave alone a cols in another section, another user's jo.cols and an unknown
    // key. With USERNAME unset, the plain cols is the one read.
    test::put_file(h.ini(), "[Other]\ncols=1\n[Quern]\nx=10\ny=20\nrows=30\ncols=100\njo.cols=90\nfuture=7\n");
    load_settings();
    WindowSettings& s = h.t.editor().window;
    EXPECT_EQ(s.cols, 100);
    EXPECT_EQ(s.newUser, 2) << "the greeting counts as seen";
    s.colours[UC_TEXT] = 0x123456;
    s.colours[UC_HIGHLIGHT] = 0x00FF00;
    s.fontFace = "DejaVu Sans Mono";
    s.fontPoints = 12;
    s.caretShape = 3;
    s.print = {2, 4, 1, 1, 10};
    s.recentFiles[0] = "/src/a file.c";
    s.recentFiles[1] = "/src/b.c";
    EXPECT_EQ(save_settings(), TRUE);
    EXPECT_EQ(h.t.fe().boxes.back(), "Settings Saved.") << "no window: its place stays as it was";
    written = test::get_file(h.ini());
    // Colours are written in decimal: 0x123456 is 1193046. 12 points become height=-16, in keeping
    // with 12 * 96 / 72 = 16, and an unused recent file slot is written with an empty value.
    for (const char* line : {"[Other]", "cols=1", "x=10", "y=20", "rows=30", "cols=100", "jo.cols=90", "future=7",
                             "text=1193046", "select=65280", "name=DejaVu Sans Mono", "height=-16", "cursor2=3",
                             "p1=2", "p5=10", "f0=/src/a file.c", "f2=", "newuser=2"})
      EXPECT_TRUE(has_line(written, line)) << line << "\n" << written;
    EXPECT_EQ(written.find("[Other]\ncols=1\n"), 0u);
    EXPECT_EQ(test::dir_names(h.d.dir()), std::vector<std::string>{"Quern.ini"}) << "no temporary file left";
  }
  Home h;
  test::put_file(h.ini(), written);
  load_settings();
  const WindowSettings& s = h.t.editor().window;
  EXPECT_EQ(s.colours[UC_TEXT], 0x123456u);
  EXPECT_EQ(s.colours[UC_HIGHLIGHT], 0x00FF00u);
  EXPECT_EQ(s.fontFace, "DejaVu Sans Mono");
  EXPECT_EQ(s.fontPoints, 12);
  EXPECT_EQ(s.caretShape, 3);
  // The outer parentheses keep the macro from taking the commas in the braces as its own.
  EXPECT_EQ(s.print, (std::array<int, 5>{2, 4, 1, 1, 10}));
  EXPECT_EQ(s.recentFiles[0], "/src/a file.c");
  EXPECT_EQ(s.recentFiles[1], "/src/b.c");
  EXPECT_EQ(s.recentFiles[2], "");
  EXPECT_EQ(s.x, 10);
  EXPECT_EQ(s.rows, 30);
  EXPECT_TRUE(s.placed);
}

TEST(Profile, AWindowWritesItsPlaceUnlessMaximizedOrMinimized) {
  Username user(nullptr);
  struct Case {
    bool maximized, minimized;
    const char* box;
    std::vector<std::string> present, absent;
  };
  // Each file starts with x=5 and maxed=0. A maximized window writes maxed=1 but leaves x alone, a
  // minimized one changes neither, and only a window in its normal state writes its place.
  const Case cases[] = {
      {false, false, "Settings and Window Position Saved.", {"x=11", "y=22", "rows=33", "cols=99", "maxed=0"}, {}},
      {true, false, "Settings Saved.", {"maxed=1", "x=5"}, {"x=11", "rows=33"}},
      {false, true, "Settings Saved.", {"x=5", "maxed=0"}, {"x=11", "maxed=1"}},
  };
  for (const Case& c : cases) {
    Home h;
    test::put_file(h.ini(), "[Quern]\nx=5\nmaxed=0\n");
    h.t.fe().hasWindow = true;
    h.t.fe().window = {11, 22, 33, 99, c.maximized, c.minimized};
    ASSERT_EQ(save_settings(), TRUE);
    EXPECT_EQ(h.t.fe().boxes.back(), c.box);
    const std::string text = test::get_file(h.ini());
    for (const std::string& l : c.present) EXPECT_TRUE(has_line(text, l)) << c.box << ": " << l << "\n" << text;
    for (const std::string& l : c.absent) EXPECT_FALSE(has_line(text, l)) << c.box << ": " << l << "\n" << text;
  }
}

TEST(Profile, EachUserHasKeysOfTheirOwn) {
  Home h;
  {
    Username user("jo");
    EXPECT_EQ(profile_key("cols"), "jo.cols");
    h.t.editor().window.cols = 132;
    ASSERT_EQ(save_settings(), TRUE);
  }
  std::string text = test::get_file(h.ini());
  EXPECT_TRUE(has_line(text, "jo.cursor2=1")) << text;
  EXPECT_FALSE(has_line(text, "cursor2=1")) << text;
  {
    Username user(nullptr);
    // Both saves use the same settings in memory, so only the key prefix keeps jo's 1 apart from
    // the 2 saved here.
    h.t.editor().window.caretShape = 2;
    ASSERT_EQ(save_settings(), TRUE);
  }
  text = test::get_file(h.ini());
  EXPECT_TRUE(has_line(text, "jo.cursor2=1")) << "the other user's line stays";
  EXPECT_TRUE(has_line(text, "cursor2=2"));
  {
    // A name that could start a line or a section of its own is escaped.
    Username user("ev]il\n[Quern]\nx=1");
    // Each special byte becomes % and its two hex digits, as ] is 5D and newline 0A, so the whole
    // key stays on one line.
    EXPECT_EQ(profile_key("x"), "ev%5Dil%0A%5BQuern%5D%0Ax%3D1.x");
  }
}

// A string literal whole, NUL bytes included.
template <size_t N>
std::string with_nuls(const char (&text)[N]) {
  // N counts the literal's closing NUL, which is dropped. Giving the length keeps the NULs inside,
  // where a plain conversion would stop at the first.
  return std::string(text, N - 1);
}

TEST(Profile, DamagedFilesAreClampedOrIgnoredWithAMessage) {
  Username user(nullptr);
  struct Case {
    const char* name;
    std::string text;
    const char* message;  // the start of the message that names the fault; null: none
  };
  const Case cases[] = {
      {"rows too large", "[Quern]\nrows=99999\n", "Quern.ini: rows=99999 is out of range, 500 used."},
      {"negative cols", "[Quern]\ncols=-4\n", "Quern.ini: cols=-4 is out of range, 5 used."},
      {"huge number", "[Quern]\nx=999999999999999999999999\n", "Quern.ini: x=999999999999999999999999 is out"},
      {"colour too large", "[Quern]\ntext=4294967295\n", "Quern.ini: text=4294967295 is out of range"},
      {"no number", "[Quern]\ncursor2=abc\n", "Quern.ini: cursor2=abc is no number, ignored."},
      {"binary value", with_nuls("[Quern]\nname=Mono\x01\x02\n"), "Quern.ini: name holds control characters"},
      {"binary bytes everywhere", with_nuls("\xff\xfe\0[Quern]\n\0\0=\xff\n"), nullptr},
      {"overlong line", "[Quern]\nname=" + std::string(5000, 'x') + "\n", "Quern.ini: line 2 is too long, ignored."},
      {"unknown keys", "[Quern]\nnosuch=1\n=\n[\n", nullptr},
  };
  for (const Case& c : cases) {
    Home h;
    test::put_file(h.ini(), c.text);
    load_settings();
    const WindowSettings& s = h.t.editor().window;
    EXPECT_GE(s.rows, 3) << c.name;
    EXPECT_LE(s.rows, 500) << c.name;
    EXPECT_GE(s.cols, 5) << c.name;
    EXPECT_LE(s.colours[UC_TEXT], 0xFFFFFFu) << c.name;
    EXPECT_GE(s.caretShape, 1) << c.name;
    EXPECT_LE(s.fontFace.size(), 31u) << c.name;
    if (c.message) {
      bool found = false;
      for (const std::string& m : h.t.messages()) found = found || m.starts_with(c.message);
      EXPECT_TRUE(found) << c.name << ": " << h.t.last_message();
    } else {
      EXPECT_TRUE(h.t.messages().empty()) << c.name << ": " << h.t.last_message();
    }
  }
}

TEST(Profile, ConfirmationOnlyAfterASuccessfulWrite) {
  Username user(nullptr);
  Home h;
  test::put_file(h.ini(), "[Quern]\ncols=81\n");
  // The hook makes the step for which it returns true fail. At Sync the old file must still be in
  // place, which the comparison below checks.
  h.t.editor().files.writeFault = [](std::string_view, WriteStep step) { return step == WriteStep::Sync; };
  EXPECT_EQ(save_settings(), FALSE);
  EXPECT_TRUE(h.t.fe().boxes.empty()) << "no confirmation after a failed write";
  EXPECT_EQ(test::get_file(h.ini()), "[Quern]\ncols=81\n") << "the old file is untouched";

  // A profile too large to read is not written over: others' lines would go.
  h.t.editor().files.writeFault = nullptr;
  test::put_file(h.ini(), "[Quern]\n" + std::string(2 << 20, ';'));
  EXPECT_EQ(save_settings(), FALSE);
  EXPECT_TRUE(h.t.fe().boxes.empty());
}

}  // namespace
}  // namespace quern
