// The launcher protocol: frames, request lines as the evaluator reads them,
// the private directory and the message file checks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/buffer.h"
#include "files/file_support.h"
#include "launcher/protocol.h"
#include "startup/eval.h"
#include "support/harness.h"

namespace quern {
namespace {

using namespace launcher;

// Frame f is reused from one parse to the next, so each check reads only the fields that belong to
// the kind just parsed. The last part is a round trip: message_frame ends its text with a line
// feed, while parse_frame takes the bare line, so the line feed is popped first.
TEST(LauncherFrames, ParseWhatIsSentAndNothingElse) {
  Frame f;
  ASSERT_TRUE(parse_frame("kiln ack 0 4711", f));
  EXPECT_EQ(f.kind, Frame::Kind::Ack);
  EXPECT_EQ(f.lparam, 4711);
  ASSERT_TRUE(parse_frame("kiln msg 11 -3", f));
  EXPECT_EQ(f.kind, Frame::Kind::Msg);
  EXPECT_EQ(f.wparam, 11);
  EXPECT_EQ(f.lparam, -3);
  ASSERT_TRUE(parse_frame("return 1", f));
  EXPECT_EQ(f.kind, Frame::Kind::Return);
  EXPECT_EQ(f.value, 1);
  std::string sent = message_frame(Frame::Kind::Msg, REQUEST_CODE, 99);
  ASSERT_EQ(sent.back(), '\n');
  sent.pop_back();
  ASSERT_TRUE(parse_frame(sent, f));
  EXPECT_EQ(f.wparam, REQUEST_CODE);

  // Each line breaks one rule of the format: numbers missing or one too many, letters in or after
  // a number, a doubled or trailing blank, upper case, or a longer keyword. One stray character is
  // enough to refuse the line.
  for (const char* bad : {"", "kiln ack", "kiln ack 0", "kiln ack 0 1 2", "kiln ack x 1", "kiln msg 11 1x",
                          "kiln  msg 11 1", "return", "return 1 ", "KILN ACK 0 1", "kiln ackk 0 1"})
    EXPECT_FALSE(parse_frame(bad, f)) << '"' << bad << '"';
}

TEST(LauncherFrames, ReaderSplitsLinesAndRefusesFloods) {
  FrameReader r;
  std::string line;
  // The 19 bytes are one whole line of 13, line feed included, and 6 bytes of the next. The 7
  // bytes fed later complete that second line, so the reader has to keep the rest between calls.
  ASSERT_TRUE(r.feed("kiln ack 0 1\nkiln a", 19));
  ASSERT_TRUE(r.next(line));
  EXPECT_EQ(line, "kiln ack 0 1");
  EXPECT_FALSE(r.next(line)) << "half a frame waits";
  ASSERT_TRUE(r.feed("ck 0 2\n", 7));
  ASSERT_TRUE(r.next(line));
  EXPECT_EQ(line, "kiln ack 0 2");

  // One byte more than FRAME_MAX without a line feed is refused by feed itself, before anyone asks
  // for a line.
  FrameReader flood;
  const std::string junk(FRAME_MAX + 1, 'x');
  EXPECT_FALSE(flood.feed(junk.data(), junk.size()));
}

// Every request line, read by the evaluator, visits exactly the file named:
// no character of the name changes what the line does.
TEST(LauncherRequests, NamesAreQuotedForTheEvaluator) {
  // The names hold what could end or change a quoted string, a list or a line, and beginnings that
  // could read as a condition, a number or a sign. The literal with 0x7f is split because the hex
  // escape would otherwise take the d and e after it as digits.
  const char* names[] = {
      "plain.txt",     "with blank.txt", "quote\"in.txt", "paren).txt",   "(paren.txt",  "semi;colon.txt",
      "new\nline.txt", "tab\there.txt",  "back\\slash",   "end\\",        "ifDOS.txt",   "if !Unix",
      "IF Win3",       "x\\up",          "'single",       "\\n",          "caf\xc3\xa9", "-5 minus",
      "9 digit",       "\\134",          "a\"b\\\"c;d)e", "\x7f" "del",   "percent %s",
  };
  for (const char* name : names) {
    // A new editor for each name means that the buffer checked below cannot be left over from an
    // earlier one.
    test::FileEditor f;
    const std::string path = f.d / name;
    test::put_file(path, "inside\n");
    std::string line = request_line(RequestKind::Find, path);
    // A request ends in its own line feed and an empty line. With both cut off, no line feed may
    // remain, even for the name that contains one.
    ASSERT_EQ(line.substr(line.size() - 2), "\n\n");
    line.resize(line.size() - 2);
    EXPECT_EQ(line.find('\n'), std::string::npos) << "one line per request: " << line;
    EXPECT_EQ(eval_line(line), TRUE) << line;
    EXPECT_EQ(f.t.buffer()->fileName, path) << line;
    EXPECT_EQ(test::joined_lines(f.t.buffer()), "inside\n") << line;
  }
}

TEST(LauncherRequests, KindsNameTheirCommands) {
  EXPECT_EQ(request_line(RequestKind::Find, "/a"), "(find-file \"/a\")\n\n");
  EXPECT_EQ(request_line(RequestKind::View, "/a"), "(view-file \"/a\")\n\n");
  EXPECT_EQ(request_line(RequestKind::Print, "/a"), "(print-file \"/a\")\n\n");
  EXPECT_EQ(request_line(RequestKind::PrintExit, "/a"), "(print-file-exit \"/a\")\n\n");
}

TEST(LauncherDirectory, OnlyAPrivateDirectoryOfOurOwn) {
  test::ScratchDir d;
  std::string error;
  const std::string made = d / "made";
  ASSERT_TRUE(private_directory(made, true, error)) << error;
  struct stat st {};
  ASSERT_EQ(stat(made.c_str(), &st), 0);
  // The mask keeps the setuid, setgid and sticky bits too, so the mode has to be 0700 exactly.
  EXPECT_EQ(st.st_mode & 07777, 0700u);

  // Only 0700 passes: 0500 fails for lacking the owner's write bit and 01700 for the sticky bit
  // alone.
  struct Case {
    mode_t mode;
    bool ok;
  } cases[] = {{0700, true}, {0777, false}, {0750, false}, {0701, false}, {0500, false}, {01700, false}};
  for (const auto& c : cases) {
    const std::string dir = d / ("m" + std::to_string(c.mode));
    // The umask can take bits away from mkdir's mode but not from chmod's, so chmod sets the one
    // under test.
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    ASSERT_EQ(chmod(dir.c_str(), c.mode), 0);
    EXPECT_EQ(private_directory(dir, true, error), c.ok) << std::oct << c.mode;
    if (!c.ok) {
      EXPECT_NE(error.find("mode"), std::string::npos) << error;
    }
    chmod(dir.c_str(), 0700);
  }
  const std::string link = d / "link";
  ASSERT_EQ(symlink(made.c_str(), link.c_str()), 0);
  EXPECT_FALSE(private_directory(link, true, error)) << "a link to a good directory is still a link";
  const std::string file = d / "file";
  test::put_file(file, "");
  EXPECT_FALSE(private_directory(file, true, error));
  EXPECT_FALSE(private_directory(d / "missing", false, error));
}

TEST(LauncherMessageFile, OnlyAPrivateRegularFileIsRead) {
  test::ScratchDir d;
  std::string text, error;
  const std::string good = d / "good";
  test::put_file(good, "(find-file \"/x\")\n");
  chmod(good.c_str(), 0600);
  ASSERT_TRUE(read_message_file(good, text, error)) << error;
  EXPECT_EQ(text, "(find-file \"/x\")\n");
  // Here text still holds the good file's line, so the empty result proves that a missing file
  // clears it.
  EXPECT_TRUE(read_message_file(d / "missing", text, error));
  EXPECT_EQ(text, "") << "a request without files has no message file";

  // A null why marks a file that must be accepted. Others may read the file, as 0644 shows, but
  // write access for the group or for others refuses it.
  struct Case {
    const char* name;
    mode_t mode;
    const char* why;
  } cases[] = {{"group", 0620, "writable"}, {"others", 0602, "writable"}, {"readable", 0644, nullptr}};
  for (const auto& c : cases) {
    const std::string p = d / c.name;
    test::put_file(p, "x\n");
    chmod(p.c_str(), c.mode);
    EXPECT_EQ(read_message_file(p, text, error), c.why == nullptr) << c.name;
    if (c.why) {
      EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
  }
  const std::string link = d / "link";
  ASSERT_EQ(symlink(good.c_str(), link.c_str()), 0);
  EXPECT_FALSE(read_message_file(link, text, error));
  EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
  const std::string dir = d / "dir";
  mkdir(dir.c_str(), 0700);
  EXPECT_FALSE(read_message_file(dir, text, error));
  // Giving a file away takes root, so other users skip this part. The mode is 0600, which leaves
  // the owner as the only ground for refusal.
  if (geteuid() == 0) {
    const std::string foreign = d / "foreign";
    test::put_file(foreign, "x\n");
    chmod(foreign.c_str(), 0600);
    ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(read_message_file(foreign, text, error));
    EXPECT_NE(error.find("another user"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace quern
