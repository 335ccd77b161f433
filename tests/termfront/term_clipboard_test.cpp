// The terminal's clipboard pieces: the OSC 52 bytes, the choice of helper
// programs and running them with a bounded wait.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "external/spawn.h"
#include "termfront/term_clipboard.h"

namespace quern {
namespace {

TEST(TermClipboard, Base64AndTheOsc52Sequence) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}, {"\xff\xfe\n", "//4K"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(base64_encode(in), out) << in;
  // Whatever the text holds, the sequence carries no control byte of its own
  // but the introducer and the BEL that ends it.
  EXPECT_EQ(osc52_sequence("caf\xC3\xA9\n\x07\x1b]"), "\x1b]52;c;Y2Fmw6kKBxtd\x07");
}

TEST(TermClipboard, HelpersFollowTheDesktopAndWhatIsInstalled) {
  struct Case {
    const char* wayland;
    const char* display;
    std::vector<std::string> installed;
    std::vector<std::string> copy;
    std::vector<std::string> paste;
  };
  const Case cases[] = {
      {"wayland-0", nullptr, {"wl-copy", "wl-paste"},
       {"/bin/wl-copy", "--type", "text/plain"}, {"/bin/wl-paste", "--no-newline", "--type", "text"}},
      // Wayland without its tools falls back to X (XWayland).
      {"wayland-0", ":0", {"xclip"},
       {"/bin/xclip", "-selection", "clipboard", "-in"}, {"/bin/xclip", "-selection", "clipboard", "-out"}},
      {nullptr, ":0", {"xsel"}, {"/bin/xsel", "--clipboard", "--input"}, {"/bin/xsel", "--clipboard", "--output"}},
      {nullptr, ":0", {"xclip", "xsel"},
       {"/bin/xclip", "-selection", "clipboard", "-in"}, {"/bin/xclip", "-selection", "clipboard", "-out"}},
      // Tools without a desktop to talk to, or a desktop without tools.
      {nullptr, nullptr, {"wl-copy", "wl-paste", "xclip"}, {}, {}},
      {"", "", {"wl-copy", "wl-paste", "xclip"}, {}, {}},
      {"wayland-0", nullptr, {"wl-copy"}, {}, {}},
      {nullptr, ":0", {}, {}, {}},
  };
  for (const Case& c : cases) {
    auto find = [&](std::string_view name) {
      for (const std::string& i : c.installed)
        if (i == name) return "/bin/" + i;
      return std::string();
    };
    ClipboardHelpers h = clipboard_helpers(c.wayland, c.display, find);
    EXPECT_EQ(h.copy, c.copy) << (c.wayland ? c.wayland : "-") << " " << (c.display ? c.display : "-");
    EXPECT_EQ(h.paste, c.paste) << (c.wayland ? c.wayland : "-") << " " << (c.display ? c.display : "-");
  }
}

TEST(TermClipboard, ProgramsAreFoundOnlyInAbsoluteDirectories) {
  char dirTemplate[] = "/tmp/quern-clip-XXXXXX";
  ASSERT_TRUE(mkdtemp(dirTemplate));
  const std::string dir = dirTemplate;
  const std::string tool = dir + "/xclip";
  std::ofstream(tool) << "#!/bin/sh\n";
  chmod(tool.c_str(), 0755);
  const std::string plain = dir + "/wl-copy";  // not executable
  std::ofstream(plain) << "";
  chmod(plain.c_str(), 0644);

  EXPECT_EQ(program_path("xclip", ("/nonexistent:" + dir).c_str()), tool);
  EXPECT_EQ(program_path("wl-copy", dir.c_str()), "");
  EXPECT_EQ(program_path("xclip", nullptr), "");
  // A relative or empty PATH entry names the current directory: never searched.
  char was[4096];
  ASSERT_TRUE(getcwd(was, sizeof was));
  ASSERT_EQ(chdir(dir.c_str()), 0);
  EXPECT_EQ(program_path("xclip", ":.:bin"), "");
  EXPECT_EQ(program_path("../xclip", dir.c_str()), "");
  ASSERT_EQ(chdir(was), 0);
  unlink(tool.c_str());
  unlink(plain.c_str());
  rmdir(dir.c_str());
}

TEST(TermClipboard, HelpersRunWithABoundedWait) {
  const char* path = std::getenv("PATH");
  const std::string cat = program_path("cat", path);
  const std::string sleep = program_path("sleep", path);
  const std::string trueProgram = program_path("true", path);
  ASSERT_FALSE(cat.empty());
  ASSERT_FALSE(sleep.empty());
  ASSERT_FALSE(trueProgram.empty());

  // Text in and out, big enough to fill the pipes both ways.
  std::string big;
  for (int i = 0; big.size() < (4u << 20); ++i) big += "line " + std::to_string(i) + "\n";
  std::string out;
  EXPECT_TRUE(run_clipboard_helper({cat}, big, &out, 10000));
  EXPECT_EQ(out, big);
  // A helper that never ends is ended: the editor waits no longer than asked.
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(run_clipboard_helper({sleep, "30"}, "text", &out, 300));
  EXPECT_FALSE(run_clipboard_helper({sleep, "30"}, "", nullptr, 300));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // One that goes away without reading its input fails, and the editor lives on.
  EXPECT_FALSE(run_clipboard_helper({trueProgram}, big, nullptr, 5000));
  // More output than the limit is refused.
  EXPECT_FALSE(run_clipboard_helper({cat}, big, &out, 10000, 1000));
  // A program that is not there.
  EXPECT_FALSE(run_clipboard_helper({"/nonexistent/wl-copy"}, "x", nullptr, 1000));
}

}  // namespace
}  // namespace quern
