// The real editor in a window on a real X server (Xvfb), typed into and
// clicked with xdotool; a screenshot stays in the build directory.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "files/file_support.h"
#include "support/paths.h"

namespace quern {
namespace {

bool have_program(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Starts `argv` with extra environment settings (an empty value removes the
// variable); -1 when it cannot.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env,
            int keepFd = -1) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  for (const auto& [k, v] : env) {
    if (v.empty())
      unsetenv(k.c_str());
    else
      setenv(k.c_str(), v.c_str(), 1);
  }
  const int null = open("/dev/null", O_RDWR);
  dup2(null, STDIN_FILENO);
  dup2(null, STDOUT_FILENO);
  dup2(null, STDERR_FILENO);
  if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

// Waits up to `ms` for the child to end; true when it did.
bool wait_child(pid_t pid, int ms) {
  for (int waited = 0; waited <= ms; waited += 50) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

void stop_child(pid_t pid) {
  if (pid <= 0) return;
  if (wait_child(pid, 0)) return;
  kill(pid, SIGTERM);
  if (!wait_child(pid, 3000)) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

// An X server on a display number it picks itself.
class XServer {
 public:
  XServer() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    pid_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                 {}, fds[1]);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 10000) > 0) {
      char c;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~XServer() { stop_child(pid_); }
  bool ok() const { return !display_.empty(); }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

class Window {
 public:
  explicit Window(const std::string& display) : display_(display) {}

  // Runs an xdotool command on the display; its output.
  std::string xdotool(const std::string& args) {
    const std::string cmd = "DISPLAY=" + display_ + " timeout 10 xdotool " + args + " 2>/dev/null";
    std::string out;
    if (FILE* f = popen(cmd.c_str(), "r")) {
      char buf[256];
      while (fgets(buf, sizeof buf, f)) out += buf;
      pclose(f);
    }
    return out;
  }
  bool find(pid_t pid) {
    // A search may also end at once with nothing, while the server is still
    // busy with the new client: it is tried again for a while.
    for (int tries = 0; tries < 20 && id_.empty(); ++tries) {
      id_ = xdotool("search --sync --onlyvisible --pid " + std::to_string(pid));
      id_ = id_.substr(0, id_.find('\n'));
      if (id_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    if (id_.empty()) return false;
    xdotool("windowfocus --sync " + id_);
    return true;
  }
  void type(const std::string& text) { xdotool("type --delay 30 --window " + id_ + " '" + text + "'"); }
  void key(const std::string& keys) { xdotool("key --delay 30 " + keys); }
  // Width and height of the window in pixels.
  bool size(int& w, int& h) {
    const std::string out = xdotool("getwindowgeometry --shell " + id_);
    const size_t wi = out.find("WIDTH="), hi = out.find("HEIGHT=");
    if (wi == std::string::npos || hi == std::string::npos) return false;
    w = std::atoi(out.c_str() + wi + 6);
    h = std::atoi(out.c_str() + hi + 7);
    return w > 0 && h > 0;
  }
  void click(int x, int y) {
    xdotool("mousemove --window " + id_ + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
  }
  const std::string& id() const { return id_; }

 private:
  std::string display_;
  std::string id_;
};

bool wait_until(const std::function<bool()>& check, int ms = 5000) {
  for (int waited = 0; waited <= ms; waited += 50) {
    if (check()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// A profile without the menu bar, so that the grid starts right below the
// toolbar strip (the menu bar's height is the toolkit's).
void without_menu_bar(const test::ScratchDir& dir) { test::put_file(dir / "Quern.ini", "[Quern]\nmenubar=-1\n"); }

// The middle of grid row `row` in a window `height` pixels high at `scale`:
// the toolbar strip (shown at the first start) takes the top 26 pixels of
// each scale step, the grid's 25 rows the rest, less a bit for the scroll bar.
int row_y(int height, int row, int scale = 1) {
  const int strip = 26 * scale;
  return strip + (height - strip) * (2 * row + 1) / 52;
}

TEST(WindowE2E, TypeSplitSaveClickUnderXvfb) {
  for (const char* program : {"Xvfb", "xdotool", "import"})
    if (!have_program(program)) GTEST_SKIP() << program << " is not installed (scripts/deps.sh installs it)";
  XServer x;
  if (!x.ok()) GTEST_SKIP() << "Xvfb could not start: no window test";

  test::ScratchDir dir;
  const std::string file = dir / "e2e.txt";
  test::put_file(file, "aaaa\nbb\n");
  without_menu_bar(dir);
  const pid_t editor = spawn({QUERN_WQRN, file}, {{"DISPLAY", x.display()}, {"QNHOME", dir.dir()}, {"QT_QPA_PLATFORM", ""}, {"WAYLAND_DISPLAY", ""}, {"USERNAME", ""}});
  ASSERT_GT(editor, 0);
  Window w(x.display());
  ASSERT_TRUE(w.find(editor)) << "no window of the editor appeared";

  // Typed text, a second window, the other window, and a save.
  w.type("hello");
  w.key("ctrl+x 2 ctrl+x o ctrl+e");
  w.type("Z");
  w.key("ctrl+x ctrl+s");
  EXPECT_TRUE(wait_until([&] { return test::get_file(file) == "helloaaaaZ\nbb\n"; }))
      << "saved: " << test::get_file(file);

  // A click far right on the second row puts the dot at the end of "bb".
  int width = 0, height = 0;
  ASSERT_TRUE(w.size(width, height));
  w.click(width / 2, row_y(height, 1));
  w.type("Q");
  w.key("ctrl+x ctrl+s");
  EXPECT_TRUE(wait_until([&] { return test::get_file(file) == "helloaaaaZ\nbbQ\n"; }))
      << "saved: " << test::get_file(file);

  const std::string shot = test::build_dir() + "window-e2e.png";
  std::remove(shot.c_str());
  std::system(("DISPLAY=" + x.display() + " import -window root " + shot + " 2>/dev/null").c_str());
  EXPECT_FALSE(test::get_file(shot).empty()) << "no screenshot at " << shot;

  w.key("ctrl+x ctrl+c");
  EXPECT_TRUE(wait_child(editor, 5000)) << "the editor did not end after C-x C-c";
  stop_child(editor);
}

// The launcher hands a file to the editor in the window, which visits it at
// once; a SIGTERM saves the changed buffer to its incremental copy and
// leaves the journal for the next start.
TEST(WindowE2E, LauncherAndTerminationUnderXvfb) {
  for (const char* program : {"Xvfb", "xdotool"})
    if (!have_program(program)) GTEST_SKIP() << program << " is not installed (scripts/deps.sh installs it)";
  XServer x;
  if (!x.ok()) GTEST_SKIP() << "Xvfb could not start: no window test";

  test::ScratchDir dir;
  test::ScratchDir runtime;
  const std::string first = dir / "first.txt";
  const std::string second = dir / "second.txt";
  test::put_file(first, "one\n");
  test::put_file(second, "two\n");
  const std::vector<std::pair<std::string, std::string>> env = {
      {"DISPLAY", x.display()}, {"QNHOME", dir.dir()}, {"XDG_RUNTIME_DIR", runtime.dir()},
      {"QT_QPA_PLATFORM", ""},  {"WAYLAND_DISPLAY", ""}};
  const pid_t editor = spawn({QUERN_WQRN, first}, env);
  ASSERT_GT(editor, 0);
  Window w(x.display());
  ASSERT_TRUE(w.find(editor)) << "no window of the editor appeared";

  const std::string launcher = test::build_dir() + "qrnStart";
  const pid_t launch = spawn({launcher, second}, env);
  ASSERT_GT(launch, 0);
  int status = -1;
  ASSERT_TRUE(wait_until([&] { return waitpid(launch, &status, WNOHANG) == launch; }, 10000))
      << "the launcher did not end";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "launcher status " << status;

  // The typing lands in the file the launcher handed over.
  w.type("X");
  w.key("ctrl+x ctrl+s");
  EXPECT_TRUE(wait_until([&] { return test::get_file(second) == "Xtwo\n"; })) << "saved: " << test::get_file(second);
  EXPECT_EQ(test::get_file(first), "one\n");

  w.type("Y");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the key reaches the editor
  kill(editor, SIGTERM);
  EXPECT_TRUE(wait_child(editor, 5000)) << "the editor did not end on SIGTERM";
  stop_child(editor);
  EXPECT_EQ(test::get_file(dir / "second.%%txt"), "XYtwo\n");
  EXPECT_FALSE(test::get_file(dir / "quern.inc").empty()) << "the journal should stay after SIGTERM";
}

// A binary PPM (P6) picture as `import` writes it.
struct Picture {
  int width = 0, height = 0;
  std::string rgb;
  bool load(const std::string& path) {
    const std::string data = test::get_file(path);
    int maxval = 0, used = 0;
    if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &width, &height, &maxval, &used) != 3 || maxval != 255)
      return false;
    rgb = data.substr(static_cast<size_t>(used) + 1);
    return rgb.size() >= static_cast<size_t>(width) * height * 3;
  }
  // Brightness 0..765 of a pixel.
  int at(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return static_cast<unsigned char>(rgb[i]) + static_cast<unsigned char>(rgb[i + 1]) +
           static_cast<unsigned char>(rgb[i + 2]);
  }
};

// Under a window manager that gives the focus on a click, the click that
// activates the editor's window does not move the dot, unless destructive
// focus is on.
TEST(WindowE2E, ActivatingClickUnderAWindowManager) {
  for (const char* program : {"Xvfb", "xdotool", "openbox", "display"})
    if (!have_program(program)) GTEST_SKIP() << program << " is not installed (scripts/deps.sh installs it)";
  XServer x;
  if (!x.ok()) GTEST_SKIP() << "Xvfb could not start: no window test";
  const pid_t wm = spawn({"openbox"}, {{"DISPLAY", x.display()}});
  ASSERT_GT(wm, 0);
  Window root(x.display());
  ASSERT_TRUE(wait_until([&] { return !root.xdotool("get_desktop").empty(); }, 10000)) << "openbox did not start";
  std::this_thread::sleep_for(std::chrono::seconds(1));  // and is ready to manage windows

  test::ScratchDir dir;
  const std::string file = dir / "focus.txt";
  test::put_file(file, "abc\ndef\n");
  without_menu_bar(dir);
  const pid_t editor = spawn({QUERN_WQRN, file}, {{"DISPLAY", x.display()}, {"QNHOME", dir.dir()}, {"QT_QPA_PLATFORM", ""}, {"WAYLAND_DISPLAY", ""}, {"USERNAME", ""}});
  ASSERT_GT(editor, 0);
  Window w(x.display());
  ASSERT_TRUE(w.find(editor)) << "no window of the editor appeared";
  int width = 0, height = 0;
  ASSERT_TRUE(w.size(width, height));
  // Far right on the second of the grid's 25 rows.
  const int secondRowX = width / 2, secondRowY = row_y(height, 1);

  // Another program's window takes the focus; the click that brings the
  // editor back is swallowed.
  const pid_t other = spawn({"display", "-geometry", "200x200+0+0", "-size", "200x200", "xc:gray"}, {{"DISPLAY", x.display()}});
  ASSERT_GT(other, 0);
  const auto otherActive = [&] {
    const std::string active = w.xdotool("getactivewindow");
    return !active.empty() && active == w.xdotool("search --name gray");
  };
  ASSERT_TRUE(wait_until(otherActive)) << "the other window never took the focus";
  std::this_thread::sleep_for(std::chrono::seconds(1));
  w.click(secondRowX, secondRowY);
  EXPECT_TRUE(wait_until([&] { return w.xdotool("getactivewindow") == w.id() + "\n"; }))
      << "the click did not activate the editor";
  w.type("X");
  w.key("ctrl+x ctrl+s");
  EXPECT_TRUE(wait_until([&] { return test::get_file(file) == "Xabc\ndef\n"; })) << "saved: " << test::get_file(file);

  // With the focus, the same click moves the dot.
  w.click(secondRowX, secondRowY);
  w.type("Y");
  w.key("ctrl+x ctrl+s");
  EXPECT_TRUE(wait_until([&] { return test::get_file(file) == "Xabc\ndefY\n"; })) << "saved: " << test::get_file(file);

  // Destructive focus on: the activating click acts too.
  w.key("Escape x");
  w.type("set-focus-click");
  w.key("Return 1 Return");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  w.xdotool("search --name gray windowactivate --sync");
  ASSERT_TRUE(wait_until(otherActive));
  std::this_thread::sleep_for(std::chrono::seconds(1));  // the editor has seen it lose the focus
  w.click(width / 2, row_y(height, 0));
  w.type("Z");
  w.key("ctrl+x ctrl+s");
  EXPECT_TRUE(wait_until([&] { return test::get_file(file) == "XabcZ\ndefY\n"; })) << "saved: " << test::get_file(file);

  w.key("ctrl+x ctrl+c");
  EXPECT_TRUE(wait_child(editor, 5000)) << "the editor did not end after C-x C-c";
  stop_child(editor);
  stop_child(other);
  stop_child(wm);
}

// At twice the scale the window has twice the pixels, the text is drawn at
// full resolution (not each pixel doubled) and a click still finds its cell.
TEST(WindowE2E, CrispTextAtTwiceTheScale) {
  for (const char* program : {"Xvfb", "xdotool", "import"})
    if (!have_program(program)) GTEST_SKIP() << program << " is not installed (scripts/deps.sh installs it)";
  XServer x;
  if (!x.ok()) GTEST_SKIP() << "Xvfb could not start: no window test";

  test::ScratchDir dir;
  const std::string file = dir / "scale.txt";
  test::put_file(file, "Quick brown fox WWW @@@\nsecond\n");
  without_menu_bar(dir);
  const pid_t editor = spawn({QUERN_WQRN, file}, {{"DISPLAY", x.display()}, {"QNHOME", dir.dir()}, {"QT_QPA_PLATFORM", ""},
                                                  {"WAYLAND_DISPLAY", ""}, {"QT_SCALE_FACTOR", "2"}, {"USERNAME", ""}});
  ASSERT_GT(editor, 0);
  Window w(x.display());
  ASSERT_TRUE(w.find(editor)) << "no window of the editor appeared";
  int width = 0, height = 0;
  ASSERT_TRUE(w.size(width, height));
  EXPECT_GT(width, 900) << "the window should have twice the pixels";

  const std::string shot = dir / "scale.ppm";
  // In the first text row: 2x2 blocks at even places that are not one colour.
  // A picture drawn at half the size and doubled has none. The window may
  // still be painting when it first shows: a few tries.
  int inked = 0, mixed = 0;
  const int rowHeight = (height - 52) / 25;
  wait_until([&] {
    std::system(("DISPLAY=" + x.display() + " import -depth 8 -window " + w.id() + " " + shot + " 2>/dev/null").c_str());
    Picture pic;
    if (!pic.load(shot)) return false;
    inked = mixed = 0;
    for (int y = 52; y + 1 < std::min(pic.height, 52 + rowHeight); y += 2)
      for (int x0 = 0; x0 + 1 < pic.width / 3; x0 += 2) {
        const int a = pic.at(x0, y), b = pic.at(x0 + 1, y), c = pic.at(x0, y + 1), d = pic.at(x0 + 1, y + 1);
        if (std::min({a, b, c, d}) > 700) continue;  // white paper
        ++inked;
        if (a != b || a != c || a != d) ++mixed;
      }
    return inked > 50;
  });
  EXPECT_GT(inked, 50) << "no text in the first row";
  EXPECT_GT(mixed, inked / 4) << "the text looks like a doubled small picture";

  // A click far right on the second row, in the window's own pixels.
  w.click(width / 2, row_y(height, 1, 2));
  w.type("Q");
  w.key("ctrl+x ctrl+s");
  EXPECT_TRUE(wait_until([&] { return test::get_file(file) == "Quick brown fox WWW @@@\nsecondQ\n"; }))
      << "saved: " << test::get_file(file);

  w.key("ctrl+x ctrl+c");
  EXPECT_TRUE(wait_child(editor, 5000));
  stop_child(editor);
}

TEST(WindowE2E, TheMenuBarOfTheFirstStartRunsItsItems) {
  for (const char* program : {"Xvfb", "xdotool", "import"})
    if (!have_program(program)) GTEST_SKIP() << program << " is not installed (scripts/deps.sh installs it)";
  XServer x;
  if (!x.ok()) GTEST_SKIP() << "Xvfb could not start: no window test";

  test::ScratchDir dir;
  const std::string file = dir / "menu.txt";
  test::put_file(file, "abc\n");
  const pid_t editor = spawn({QUERN_WQRN, file}, {{"DISPLAY", x.display()}, {"QNHOME", dir.dir()}, {"QT_QPA_PLATFORM", ""}, {"WAYLAND_DISPLAY", ""}});
  ASSERT_GT(editor, 0);
  Window w(x.display());
  ASSERT_TRUE(w.find(editor)) << "no window of the editor appeared";

  w.type("menu ");
  // Alt+F opens File; its fourth item is save-buffer.
  w.key("alt+f");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::string shot = test::build_dir() + "window-menu.png";
  std::remove(shot.c_str());
  std::system(("DISPLAY=" + x.display() + " import -window root " + shot + " 2>/dev/null").c_str());
  w.key("Down Down Down Return");
  EXPECT_TRUE(wait_until([&] { return test::get_file(file) == "menu abc\n"; })) << "saved: " << test::get_file(file);
  // Alt+B is no mnemonic: it stays M-b, a word back.
  w.key("alt+b");
  w.type("X");
  w.key("ctrl+x ctrl+s");
  EXPECT_TRUE(wait_until([&] { return test::get_file(file) == "Xmenu abc\n"; })) << "saved: " << test::get_file(file);

  w.key("ctrl+x ctrl+c");
  EXPECT_TRUE(wait_child(editor, 5000)) << "the editor did not end after C-x C-c";
}

// The toolbar's shell-command button asks in a dialog; Do Now (the default
// button) runs what was typed there, in the directory given.
TEST(WindowE2E, TheShellButtonsDialogRunsTheCommandTypedInIt) {
  for (const char* program : {"Xvfb", "xdotool", "import"})
    if (!have_program(program)) GTEST_SKIP() << program << " is not installed (scripts/deps.sh installs it)";
  XServer x;
  if (!x.ok()) GTEST_SKIP() << "Xvfb could not start: no window test";

  test::ScratchDir dir;
  const std::string file = dir / "dialog.txt";
  test::put_file(file, "abc\n");
  without_menu_bar(dir);
  const pid_t editor = spawn({QUERN_WQRN, file}, {{"DISPLAY", x.display()}, {"QNHOME", dir.dir()}, {"QT_QPA_PLATFORM", ""}, {"WAYLAND_DISPLAY", ""}});
  ASSERT_GT(editor, 0);
  Window w(x.display());
  ASSERT_TRUE(w.find(editor)) << "no window of the editor appeared";

  // The eleventh button, shell-command, starts the third group.
  w.click(2 * 10 + 24 * 10 + 2 + 12, 13);
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  w.xdotool("type --delay 30 'echo made > made.txt'");
  // The directory field starts with the editor's directory: it runs here.
  w.key("Tab ctrl+a BackSpace");
  w.xdotool("type --delay 10 '" + dir.dir() + "'");
  const std::string shot = test::build_dir() + "window-argument-dialog.png";
  std::remove(shot.c_str());
  std::system(("DISPLAY=" + x.display() + " import -window root " + shot + " 2>/dev/null").c_str());
  w.key("Return");
  EXPECT_TRUE(wait_until([&] { return test::get_file(dir / "made.txt") == "made\n"; }))
      << "the command did not run in " << dir.dir();
  stop_child(editor);
}

}  // namespace
}  // namespace quern
