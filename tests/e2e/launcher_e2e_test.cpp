// qrnStart against the real terminal editor in tmux: two processes talking
// over the socket. Every test has a socket directory of its own, so no test
// meets an editor the user is running.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <grp.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"
#include "files/file_support.h"
#include "launcher/protocol.h"

namespace quern {
namespace {

using launcher::Frame;

// Drives the launcher as a child process and the editor inside tmux, and checks what the user
// would see and what the launcher reports. Each test makes a LauncherEnv, whose runtime directory
// both sides get through XDG_RUNTIME_DIR, and launchers get the session's home as QNHOME so that
// both use the same quern.msg. Launch collects a launcher's output and exit status. Some tests
// skip the launcher and speak the frame protocol on the socket themselves, to send what it would
// not.
const std::string& launcher_path() {
  static const std::string path = test::build_dir() + "qrnStart";
  return path;
}

std::string first_row(const std::string& screen) { return screen.substr(0, screen.find('\n')); }

template <typename F>
bool eventually(F check, int ms = 5000) {
  // Only the sleeps count towards the limit, so the default is 100 tries. The check after the loop
  // catches a change during the last sleep.
  for (int waited = 0; waited < ms; waited += 50) {
    if (check()) return true;
    usleep(50000);
  }
  return check();
}

// A launcher started by the test: its own socket directory and home, run
// from `cwd`, with no display so that it never looks for a window.
struct Launch {
  pid_t pid = -1;
  int out = -1;
  // Stays -1 until the launcher is reaped, then holds its exit code, or 128 when a signal ended
  // it. The destructor relies on this to know whether a process is left.
  int status = -1;
  std::string output;
  // Waits for the launcher to end; false when it did not within `ms`.
  bool finish(int ms = 10000) {
    // With ms at 0 the body still runs once, so finish(0) is a single look at whether the launcher
    // has ended.
    for (int waited = 0; waited <= ms; waited += 20) {
      char buf[512];
      // The pipe is emptied on each round, or a launcher with much to say would block on a full
      // pipe and never end.
      ssize_t n;
      while ((n = read(out, buf, sizeof buf)) > 0) output.append(buf, static_cast<size_t>(n));
      int st = 0;
      // Once the process is gone, a second read picks up what it wrote between the first read and
      // its exit.
      if (waitpid(pid, &st, WNOHANG) == pid) {
        while ((n = read(out, buf, sizeof buf)) > 0) output.append(buf, static_cast<size_t>(n));
        close(out);
        status = WIFEXITED(st) ? WEXITSTATUS(st) : 128;
        return true;
      }
      usleep(20000);
    }
    return false;
  }
  ~Launch() {
    // A launcher that was never reaped, for example after a failed ASSERT, is killed and waited
    // for, so that it does not outlive its test.
    if (status < 0 && pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

class LauncherEnv {
 public:
  LauncherEnv() { runtime_ = rt_.dir(); }
  const std::string& runtime() const { return runtime_; }
  std::string quern_dir() const { return runtime_ + "/quern"; }
  // The environment prefix for a command run in tmux.
  std::string shell_env() const {
    // Ends in a blank so that a command, or a further assignment for env, can follow directly.
    return "env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR=" + runtime_ + " ";
  }

  // Fills in the caller's Launch instead of returning one, because the ASSERT macros only work in
  // a function that returns void.
  void start(Launch& l, const std::string& home, const std::string& cwd, const std::vector<std::string>& args) const {
    int pipefd[2];
    // Both pipe ends close at exec. The copies dup2 makes on 1 and 2 do not inherit that flag, so
    // the launcher keeps just those.
    ASSERT_EQ(pipe2(pipefd, O_CLOEXEC), 0);
    l.pid = fork();
    ASSERT_GE(l.pid, 0);
    if (l.pid == 0) {
      dup2(pipefd[1], 1);
      dup2(pipefd[1], 2);
      const int null = open("/dev/null", O_RDONLY);
      dup2(null, 0);
      // The child leaves by _exit, so the test program's exit handlers and its copied output
      // buffers do not run twice. 126 tells a bad directory from 127, a failed exec.
      if (chdir(cwd.c_str()) != 0) _exit(126);
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
      setenv("QNHOME", home.c_str(), 1);
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(launcher_path().c_str()));
      // The pointers lead into the caller's strings, which stay alive until execv replaces the
      // process.
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(pipefd[1]);
    l.out = pipefd[0];
    // Without this, read in finish() would block while the launcher is silent, and its time limit
    // would mean nothing.
    fcntl(l.out, F_SETFL, O_NONBLOCK);
  }

  // Runs a launcher to its end.
  Launch run(const std::string& home, const std::string& cwd, const std::vector<std::string>& args) const {
    Launch l;
    start(l, home, cwd, args);
    // A failed EXPECT does not stop here: the Launch goes back with status -1, so the caller's
    // check of the status fails too.
    EXPECT_TRUE(l.finish()) << "the launcher did not end";
    return l;
  }

 private:
  test::ScratchDir rt_;
  std::string runtime_;
};

// A connection to the editor's socket, or -1.
int connect_to(const std::string& socketPath) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The structure is zeroed and one byte is held back, so the path always ends in a null byte.
  std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Sends the request message the way qrnStart does, without writing the
// message file; true when the editor answered it.
bool send_request(const std::string& socketPath) {
  const int fd = connect_to(socketPath);
  if (fd < 0) return false;
  launcher::send_text(fd, launcher::message_frame(Frame::Kind::Msg, launcher::REQUEST_CODE, getpid()));
  std::string got;
  pollfd p{fd, POLLIN, 0};
  char buf[128];
  // Reads on until a whole line has come, since a stream socket may deliver the answer in pieces.
  // It gives up after five seconds of silence or when the editor closes.
  while (got.find('\n') == std::string::npos && poll(&p, 1, 5000) > 0) {
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  // rfind from position 0 can only match at the start, so this is a prefix test.
  return got.rfind("return ", 0) == 0;
}

// Sends one ping; true when the editor echoed it within `ms`.
bool ping_answered(const std::string& socketPath, int ms) {
  const int fd = connect_to(socketPath);
  if (fd < 0) return false;
  launcher::send_text(fd, launcher::message_frame(Frame::Kind::Ack, 0, getpid()));
  pollfd p{fd, POLLIN, 0};
  char buf[128];
  // Any byte back counts as the echo; its content is not compared. Polling first keeps recv from
  // blocking past the limit.
  const bool answered = poll(&p, 1, ms) > 0 && recv(fd, buf, sizeof buf, 0) > 0;
  close(fd);
  return answered;
}

// The skip itself has to stand in each test, because GTEST_SKIP returns from the function it is
// written in.
bool tmux_or_skip() { return test::tmux_available(); }

TEST(LauncherE2E, StartsTheEditorThenHandsItFiles) {
  if (!tmux_or_skip()) GTEST_SKIP() << "tmux is not installed";
  LauncherEnv env;
  test::ScratchDir w;
  test::put_file(w / "a.txt", "alpha\n");
  test::put_file(w / "b.txt", "bravo\n");
  // The exec lets the launcher take the shell's place in the tmux terminal, where the editor is
  // then expected to appear.
  test::TmuxSession s(env.shell_env() + "sh -c 'cd " + w.dir() + " && exec " + launcher_path() + " a.txt'", 80, 24);
  ASSERT_TRUE(s.ok());
  // No editor ran: the launcher started one in its terminal and handed it a.txt.
  ASSERT_TRUE(eventually([&] { return first_row(s.screen()) == "alpha"; })) << s.screen();
  ASSERT_TRUE(s.wait_for("-----a.txt   ")) << s.screen();

  Launch b = env.run(s.home(), w.dir(), {"b.txt"});
  EXPECT_EQ(b.status, 0) << b.output;
  EXPECT_TRUE(eventually([&] { return first_row(s.screen()) == "bravo"; }, 1000)) << s.screen();

  // A buffer already open is switched to, not read again...
  s.send_literal("X");
  // The unsaved X marks this buffer: if a later request for b.txt read the file again, the row
  // would be "bravo" once more.
  ASSERT_TRUE(eventually([&] { return first_row(s.screen()) == "Xbravo"; })) << s.screen();
  EXPECT_EQ(env.run(s.home(), w.dir(), {"a.txt"}).status, 0);
  EXPECT_TRUE(eventually([&] { return first_row(s.screen()) == "alpha"; }, 1000)) << s.screen();
  // The full path this time, where the first request gave the bare name; both must lead to the
  // same buffer.
  EXPECT_EQ(env.run(s.home(), w.dir(), {w / "b.txt"}).status, 0);
  EXPECT_TRUE(eventually([&] { return first_row(s.screen()) == "Xbravo"; }, 1000)) << s.screen();
  // ... unless it changed on disk.
  test::put_file(w / "a.txt", "alpha, changed\n");
  EXPECT_EQ(env.run(s.home(), w.dir(), {"./a.txt"}).status, 0);
  EXPECT_TRUE(eventually([&] { return first_row(s.screen()) == "alpha, changed"; }, 1000)) << s.screen();
  EXPECT_FALSE(std::filesystem::exists(s.home() + "/quern.msg")) << "the editor consumed the message file";

  // Changed on disk and in the editor: the user decides, not the request.
  s.send_literal("Y");
  ASSERT_TRUE(eventually([&] { return first_row(s.screen()) == "Yalpha, changed"; })) << s.screen();
  test::put_file(w / "a.txt", "alpha, third\n");
  Launch ask;
  // Started without waiting, because the launcher cannot end before the question below is
  // answered.
  env.start(ask, s.home(), w.dir(), {"a.txt"});
  ASSERT_TRUE(s.wait_for("File changed on disk; reread? (yes or no)")) << s.screen();
  s.send_literal("no");
  s.send("Enter");
  ASSERT_TRUE(ask.finish());
  // Declining to reread is still a served request, so the launcher reports success.
  EXPECT_EQ(ask.status, 0) << ask.output;
  EXPECT_TRUE(eventually([&] { return first_row(s.screen()) == "Yalpha, changed"; })) << s.screen();
}

TEST(LauncherE2E, PatternGivesOneRequestPerFileAndANewFileOneBuffer) {
  if (!tmux_or_skip()) GTEST_SKIP() << "tmux is not installed";
  LauncherEnv env;
  test::ScratchDir w;
  for (const char* n : {"x1.c", "x2.c", "x3.c"}) test::put_file(w / n, std::string("file ") + n + "\n");
  test::put_file(w / "other.h", "other\n");
  // A directory whose name fits the pattern too; it must not turn up among the buffers.
  std::filesystem::create_directory(w / "x4.c");
  std::filesystem::create_directory(w / "sub");
  test::TmuxSession s(env.shell_env() + test::wqrn_path() + " -nw", 100, 30);
  ASSERT_TRUE(s.ok());
  ASSERT_TRUE(s.wait_for("*scratch*")) << s.screen();

  // The arguments go straight to execv and no shell sees them, so the launcher has to expand the
  // pattern itself.
  Launch l = env.run(s.home(), w.dir(), {"*.c"});
  EXPECT_EQ(l.status, 0) << l.output;
  // Any of the three may end up on top, so only the start they share is checked.
  EXPECT_TRUE(eventually([&] { return first_row(s.screen()).rfind("file x", 0) == 0; })) << s.screen();
  Launch n = env.run(s.home(), w.dir(), {"sub/new.txt"});
  EXPECT_EQ(n.status, 0) << n.output;
  ASSERT_TRUE(s.wait_for("-----new.txt   ")) << s.screen();
  EXPECT_NE(s.screen().find("/sub/new.txt"), std::string::npos) << s.screen();

  s.send("C-x C-b");
  ASSERT_TRUE(s.wait_for(" MR Buffer")) << s.screen();
  // One copy serves all checks on the list, including the one for x4.c at the end, when the screen
  // has long changed.
  std::string screen = s.screen();
  for (const char* name : {"x1.c", "x2.c", "x3.c", "new.txt"}) {
    // Listed rows: two marks, two blanks, the name.
    int listed = 0;
    std::istringstream rows(screen);
    // The blank after the name keeps a longer name from matching. The length test comes first
    // because compare throws when its start lies past the end of the row.
    for (std::string row; std::getline(rows, row);)
      if (row.size() > 4 && row.compare(4, std::strlen(name) + 1, std::string(name) + " ") == 0) ++listed;
    EXPECT_EQ(listed, 1) << "one buffer for " << name << "\n" << screen;
  }
  EXPECT_EQ(screen.find("other.h"), std::string::npos) << screen;
  s.send("C-x 1");

  // Without files the launcher only makes sure the editor runs; a message
  // file left over from a failed exchange is not run.
  test::put_file(s.home() + "/quern.msg", launcher::request_line(launcher::RequestKind::Find, w / "other.h"));
  // Mode 0600 is what the editor accepts, so the file's permissions cannot be the reason it is not
  // run.
  chmod((s.home() + "/quern.msg").c_str(), 0600);
  Launch none = env.run(s.home(), w.dir(), {});
  EXPECT_EQ(none.status, 0) << none.output;
  EXPECT_FALSE(s.wait_for("other.h ", 700)) << s.screen();

  // /v visits read-only.
  Launch v = env.run(s.home(), w.dir(), {"/v", "other.h"});
  EXPECT_EQ(v.status, 0) << v.output;
  EXPECT_TRUE(s.wait_for("-%---other.h ")) << s.screen();
  EXPECT_EQ(screen.find("x4.c"), std::string::npos) << "directories are not listed\n" << screen;
}

TEST(LauncherE2E, RequestDuringAPromptWaitsAndASecondLauncherIsRefused) {
  if (!tmux_or_skip()) GTEST_SKIP() << "tmux is not installed";
  LauncherEnv env;
  test::ScratchDir w;
  test::put_file(w / "c.txt", "charlie\n");
  test::put_file(w / "d.txt", "delta\n");
  test::TmuxSession s(env.shell_env() + test::wqrn_path() + " -nw", 80, 24);
  ASSERT_TRUE(s.ok());
  ASSERT_TRUE(s.wait_for("*scratch*")) << s.screen();
  s.send("C-x C-f");
  ASSERT_TRUE(s.wait_for("Find file:")) << s.screen();

  Launch first;
  env.start(first, s.home(), w.dir(), {"c.txt"});
  // Gives the request time to reach the editor; checked at once, the undisturbed prompt would
  // prove nothing.
  usleep(1500000);
  EXPECT_NE(s.screen().find("Find file:"), std::string::npos) << "the prompt is not disturbed\n" << s.screen();
  EXPECT_EQ(s.screen().find("charlie"), std::string::npos) << s.screen();
  EXPECT_FALSE(first.finish(0)) << "the first launcher waits for its request to be served";

  Launch second = env.run(s.home(), w.dir(), {"d.txt"});
  // Refused although the editor is alive: the first launcher is still waiting for its answer.
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.output.find("qrnStart is running already!"), std::string::npos) << second.output;

  // Cancelling the prompt lets the editor serve the request it held back.
  s.send("C-g");
  ASSERT_TRUE(first.finish());
  EXPECT_EQ(first.status, 0) << first.output;
  EXPECT_TRUE(eventually([&] { return first_row(s.screen()) == "charlie"; })) << s.screen();
  // The refused request was dropped, not queued behind the first.
  EXPECT_EQ(s.screen().find("delta"), std::string::npos) << s.screen();
}

TEST(LauncherE2E, FileNamesAreTakenLiterally) {
  if (!tmux_or_skip()) GTEST_SKIP() << "tmux is not installed";
  LauncherEnv env;
  test::ScratchDir w;
  // Cut at its quote, the first name would leave "say "; the third would leave "new" and the last
  // "semi". Those are the decoys below.
  const std::vector<std::string> names = {"say \"hi\".txt", "paren).txt", "new\nline.txt", "semi;colon (if Unix).txt"};
  for (size_t i = 0; i < names.size(); ++i) test::put_file(w / names[i], "content " + std::to_string(i) + "\n");
  // Decoys: what a name would open if a quote, parenthesis, newline or
  // semicolon ended it early.
  test::put_file(w / "say ", "decoy\n");
  test::put_file(w / "new", "decoy\n");
  test::put_file(w / "semi", "decoy\n");
  test::TmuxSession s(env.shell_env() + test::wqrn_path() + " -nw", 100, 24);
  ASSERT_TRUE(s.ok());
  ASSERT_TRUE(s.wait_for("*scratch*")) << s.screen();
  for (size_t i = 0; i < names.size(); ++i) {
    Launch l = env.run(s.home(), w.dir(), {names[i]});
    EXPECT_EQ(l.status, 0) << l.output;
    // Each file holds its own index, so the first row tells exactly which file was opened.
    const std::string want = "content " + std::to_string(i);
    EXPECT_TRUE(eventually([&] { return first_row(s.screen()) == want; })) << names[i] << "\n" << s.screen();
  }
  EXPECT_EQ(s.screen().find("*eval error*"), std::string::npos) << s.screen();
}

TEST(LauncherE2E, UnsafeMessageFilesAreRefused) {
  if (!tmux_or_skip()) GTEST_SKIP() << "tmux is not installed";
  LauncherEnv env;
  test::ScratchDir w;
  test::put_file(w / "secret.txt", "secret\n");
  test::TmuxSession s(env.shell_env() + test::wqrn_path() + " -nw", 100, 24);
  ASSERT_TRUE(s.ok());
  ASSERT_TRUE(s.wait_for("*scratch*")) << s.screen();
  const std::string msg = s.home() + "/quern.msg";
  // A valid request for secret.txt: had the editor run it, the word "secret" would be on the
  // screen.
  const std::string request = launcher::request_line(launcher::RequestKind::Find, w / "secret.txt");

  // The makers capture nothing, so plain function pointers can hold them. Each spoils one property
  // of an otherwise good message file, and shown is the reason the editor must give.
  struct Case {
    const char* what;
    bool rootOnly;
    void (*make)(const std::string& msg, const std::string& request, const std::string& aside);
    const char* shown;
  } cases[] = {
      {"a symbolic link", false,
       [](const std::string& m, const std::string& r, const std::string& aside) {
         test::put_file(aside, r);
         // The link's target has the right owner and mode, which leaves the link itself as the
         // only ground for refusal.
         chmod(aside.c_str(), 0600);
         ASSERT_EQ(symlink(aside.c_str(), m.c_str()), 0);
       },
       "is a symbolic link"},
      {"writable by the group", false,
       [](const std::string& m, const std::string& r, const std::string&) {
         test::put_file(m, r);
         chmod(m.c_str(), 0620);
       },
       "writable by others"},
      {"writable by others", false,
       [](const std::string& m, const std::string& r, const std::string&) {
         test::put_file(m, r);
         chmod(m.c_str(), 0606);
       },
       "writable by others"},
      {"another user's", true,
       [](const std::string& m, const std::string& r, const std::string&) {
         test::put_file(m, r);
         chmod(m.c_str(), 0600);
         // The mode stays 0600, so only the owner is wrong. Giving a file away takes root, hence
         // rootOnly.
         ASSERT_EQ(chown(m.c_str(), 65534, 65534), 0);
       },
       "belongs to another user"},
  };
  for (const Case& c : cases) {
    if (c.rootOnly && geteuid() != 0) {
      std::printf("skipped: %s message file needs root to make\n", c.what);
      continue;
    }
    // A refused file stays in place, so the last case's must go first. Otherwise put_file would
    // write through the old symbolic link. remove deletes the link, not its target.
    std::filesystem::remove(msg);
    c.make(msg, request, w / "aside.msg");
    // Sent by hand, since a real launcher would write a message file of its own. The editor
    // answers even when it refuses the file.
    ASSERT_TRUE(send_request(env.quern_dir() + "/kiln-editor")) << c.what;
    EXPECT_TRUE(s.wait_for(c.shown)) << c.what << "\n" << s.screen();
    EXPECT_EQ(s.screen().find("secret"), std::string::npos) << c.what << "\n" << s.screen();
    // symlink_status looks at the link itself and does not follow it to its target.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(msg))) << "a refused file stays: " << c.what;
  }
}

TEST(LauncherE2E, WideSocketDirectoryIsRefusedOnBothSides) {
  if (!tmux_or_skip()) GTEST_SKIP() << "tmux is not installed";
  LauncherEnv env;
  test::ScratchDir w;
  ASSERT_EQ(mkdir(env.quern_dir().c_str(), 0777), 0);
  // The umask may take bits from mkdir's mode, for example 0777 to 0755 with a umask of 022. chmod
  // sets exactly the mode the messages name.
  ASSERT_EQ(chmod(env.quern_dir().c_str(), 0777), 0);
  Launch l = env.run(w.dir(), w.dir(), {"a.txt"});
  EXPECT_EQ(l.status, 1);
  EXPECT_NE(l.output.find("has mode 0777, not 0700"), std::string::npos) << l.output;

  // The wide screen leaves room for a long warning on one row.
  test::TmuxSession s(env.shell_env() + test::wqrn_path() + " -nw", 250, 24);
  ASSERT_TRUE(s.ok());
  EXPECT_TRUE(s.wait_for("has mode 0777, not 0700; qrnStart will be unreachable")) << s.screen();
  struct stat st {};
  // The editor runs on, but it must not have made a socket in that directory.
  EXPECT_NE(lstat((env.quern_dir() + "/kiln-editor").c_str(), &st), 0);
}

TEST(LauncherE2E, BatchRunsOpenNoSocket) {
  LauncherEnv env;
  test::ScratchDir w;
  const std::string cmd = "cd " + w.dir() + " && " + env.shell_env() + "QNHOME=" + w.dir() + " " +
                          test::wqrn_path() + " --batch >/dev/null 2>&1";
  // No terminal is needed here. system gives 0 only when the shell command ran and ended with
  // status 0.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // A batch run never opens the socket, so it never even makes its directory.
  EXPECT_FALSE(std::filesystem::exists(env.quern_dir()));
}

// Drops to `nobody` but keeps the right to pass file permissions, so that
// only the editor's own check stands in the way.
bool become_nobody_past_permissions() {
  // Without this flag, giving up user 0 would clear the permitted capabilities, and nothing could
  // be raised again below.
  if (prctl(PR_SET_KEEPCAPS, 1) != 0) return false;
  // Groups first and the user last: once the user is changed, the process no longer has the right
  // to change its groups.
  if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)
    return false;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  // The change of user empties the effective set even with the flag, so this one capability is
  // raised again. The rest of data is zero, which drops all others.
  data[0].effective = data[0].permitted = 1u << CAP_DAC_OVERRIDE;
  return syscall(SYS_capset, &header, data) == 0;
}

TEST(LauncherE2E, AnotherUsersConnectionIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a client as another user";
  if (!tmux_or_skip()) GTEST_SKIP() << "tmux is not installed";
  LauncherEnv env;
  test::ScratchDir w;
  test::put_file(w / "secret.txt", "secret\n");
  test::TmuxSession s(env.shell_env() + test::wqrn_path() + " -nw", 100, 24);
  ASSERT_TRUE(s.ok());
  ASSERT_TRUE(s.wait_for("*scratch*")) << s.screen();
  const std::string msg = s.home() + "/quern.msg";
  // A message file the editor would accept, so only the check on who connects keeps it from being
  // run.
  test::put_file(msg, launcher::request_line(launcher::RequestKind::Find, w / "secret.txt"));
  chmod(msg.c_str(), 0600);

  const std::string socketPath = env.quern_dir() + "/kiln-editor";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child reports through its exit code: 2 for no change of user, 3 for no connection, 4 for
    // five seconds of silence, 5 for an answer, and 0 for the wanted close.
    if (!become_nobody_past_permissions()) _exit(2);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) _exit(3);
    launcher::send_text(fd, launcher::message_frame(Frame::Kind::Ack, 0, 1));
    launcher::send_text(fd, launcher::message_frame(Frame::Kind::Msg, launcher::REQUEST_CODE, 1));
    char buf[64];
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) _exit(4);
    _exit(recv(fd, buf, sizeof buf, 0) <= 0 ? 0 : 5);  // closed without a word
  }
  int st = 0;
  ASSERT_EQ(waitpid(child, &st, 0), child);
  ASSERT_TRUE(WIFEXITED(st));
  // Failing to change user says something about the machine, not the editor, so the test is
  // skipped.
  if (WEXITSTATUS(st) == 2) GTEST_SKIP() << "cannot change user here";
  EXPECT_EQ(WEXITSTATUS(st), 0) << "1-5: see the child's exits";
  EXPECT_TRUE(s.wait_for("Refused a launcher connection from another user")) << s.screen();
  // Leaves time for a request served by mistake to show on the screen.
  usleep(300000);
  EXPECT_EQ(s.screen().find("secret"), std::string::npos) << s.screen();
  EXPECT_TRUE(std::filesystem::exists(msg)) << "nothing was evaluated";

  // The user's own launcher still gets through afterwards.
  Launch l = env.run(s.home(), w.dir(), {"secret.txt"});
  EXPECT_EQ(l.status, 0) << l.output;
  EXPECT_TRUE(eventually([&] { return first_row(s.screen()) == "secret"; })) << s.screen();
}

// A message box in the terminal holds the command loop, not the socket:
// pings are still answered, so a launcher never takes the editor for dead.
TEST(LauncherE2E, PingsAreAnsweredWhileAMessageBoxIsUp) {
  if (!tmux_or_skip()) GTEST_SKIP() << "tmux is not installed";
  LauncherEnv env;
  std::string tooMany;
  // Counting from 0 up to and including 50 gives 51 commands, enough to bring up the box about the
  // maximum.
  for (int i = 0; i <= 50; ++i) tooMany += " -x forward-char";
  test::TmuxSession s(env.shell_env() + test::wqrn_path() + " -nw" + tooMany, 100, 24);
  ASSERT_TRUE(s.ok());
  ASSERT_TRUE(s.wait_for("Max -x/f commands reached")) << s.screen();
  EXPECT_TRUE(ping_answered(env.quern_dir() + "/kiln-editor", 3000)) << s.screen();
  // Closes the box, after which startup must go on to the normal screen.
  s.send("Enter");
  EXPECT_TRUE(s.wait_for("*scratch*")) << s.screen();
}

}  // namespace
}  // namespace quern
