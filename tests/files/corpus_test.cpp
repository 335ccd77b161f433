// Real files of this machine, text and binary, read, edited back and saved:
// every one must come back byte for byte.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/editor.h"
#include "files/file_support.h"
#include "support/harness.h"

namespace quern {
namespace {

namespace fs = std::filesystem;

constexpr size_t PER_ROOT = 70;
constexpr uintmax_t LARGEST = 512 * 1024;

// Up to `count` regular files of at most LARGEST bytes under `root`, spread
// evenly over the sorted list of all of them, so that each run takes the same.
std::vector<fs::path> pick_files(const fs::path& root, size_t count) {
  std::vector<fs::path> all;
  std::error_code ec;
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const fs::directory_entry& e = *it;
    std::error_code ec2;
    if (e.is_symlink(ec2) || !e.is_regular_file(ec2)) continue;
    uintmax_t size = e.file_size(ec2);
    if (!ec2 && size <= LARGEST) all.push_back(e.path());
  }
  std::sort(all.begin(), all.end());
  std::vector<fs::path> picked;
  if (all.empty()) return picked;
  size_t step = std::max<size_t>(1, all.size() / count);
  for (size_t i = 0; i < all.size() && picked.size() < count; i += step) picked.push_back(all[i]);
  return picked;
}

// A private directory in memory when the machine has one: two hundred saves,
// each with its flush to disk, would otherwise take seconds.
class FastDir {
 public:
  FastDir() {
    std::string base = fs::is_directory("/dev/shm") ? "/dev/shm" : testing::TempDir();
    std::string templ = (fs::path(base) / "quern-corpus-XXXXXX").string();
    if (mkdtemp(templ.data())) path_ = templ;
  }
  ~FastDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  bool ok() const { return !path_.empty(); }
  std::string dir() const { return path_.string(); }
  std::string operator/(std::string_view name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

TEST(FileCorpus, RealFilesEditedBackAreSavedByteForByte) {
  std::vector<fs::path> files;
  for (const char* root : {"/usr/include", "/usr/share/doc", "/usr/lib/python3"}) {
    auto some = pick_files(root, PER_ROOT);
    files.insert(files.end(), some.begin(), some.end());
  }
  if (files.size() < 20) GTEST_SKIP() << "too few system files to read here";

  FastDir d;
  ASSERT_TRUE(d.ok());
  size_t compared = 0;
  size_t withCr = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    std::string bytes = test::get_file(files[i].string());
    if (bytes.size() != fs::file_size(files[i])) continue;  // not readable by us
    SCOPED_TRACE(files[i].string());
    std::string name = "f" + std::to_string(i);
    test::put_file(d / name, bytes);
    test::TestEditor t;
    t.editor().files.currentDirectory = d.dir();
    t.queue("C-x C-f");
    t.type(name + "\r");
    ASSERT_EQ(t.buffer()->fileName, d / name);
    t.keys("M-< x DEL M->");
    t.type("y");
    t.keys("DEL C-x C-s");
    EXPECT_EQ(t.last_message(), "Wrote " + d / name);
    EXPECT_TRUE(test::get_file(d / name) == bytes) << "the file changed on save";
    ++compared;
    if (bytes.find('\r') != std::string::npos) ++withCr;
  }
  EXPECT_GE(compared, 20u);
  RecordProperty("files", static_cast<int>(compared));
  RecordProperty("files_with_cr", static_cast<int>(withCr));
}

}  // namespace
}  // namespace quern
