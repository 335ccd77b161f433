// Helpers for the file tests: a private directory per test and whole-file
// reads and writes of raw bytes.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/editor.h"
#include "core/text.h"
#include "support/harness.h"

namespace quern::test {

// A fresh directory of its own under the test temporary directory, removed at
// the end. The name is made by mkdtemp, so two test runs on one machine never
// share a directory.
class ScratchDir {
 public:
  ScratchDir() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string base = std::string("quern-") + (info ? info->name() : "test");
    for (char& c : base)
      if (c == '/') c = '-';
    std::string templ = (std::filesystem::path(testing::TempDir()) / (base + "-XXXXXX")).string();
    if (mkdtemp(templ.data()) == nullptr) ADD_FAILURE() << "cannot make a directory from " << templ;
    path_ = templ;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::string dir() const { return path_.string(); }
  std::string operator/(std::string_view name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline void put_file(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string get_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names in a directory, sorted (to see that no temporary file was left).
inline std::vector<std::string> dir_names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The buffer's text as lines joined by LF: what a save with LF line ends writes.
inline std::string joined_lines(Buffer* bp) {
  std::string out;
  for (Line* lp = bp->headerLine->next; lp != bp->headerLine; lp = lp->next) {
    if (lp != bp->headerLine->next) out += '\n';
    out.append(reinterpret_cast<const char*>(lp->text()), static_cast<size_t>(lp->used));
  }
  return out;
}

// A test editor whose current directory is a fresh directory.
struct FileEditor {
  TestEditor t;
  ScratchDir d;
  FileEditor() { t.editor().files.currentDirectory = d.dir(); }
  void run(std::string_view keys, std::string_view typed) {
    t.queue(keys);
    t.type(typed);
  }
  // A command by name through M-x, then the answers to its prompts.
  void command(std::string_view name, std::string_view typed = {}) {
    t.queue("M-x");
    t.type(std::string(name) + "\r" + std::string(typed));
  }
  // Visits `name` holding `bytes` and types `typed` at its start.
  Buffer* visit_and_change(std::string_view name, std::string_view bytes, std::string_view typed) {
    put_file(d / name, bytes);
    run("C-x C-f", std::string(name) + "\r");
    t.type(typed);
    return t.buffer();
  }
  bool saw(std::string_view message) {
    for (const auto& m : t.messages())
      if (m == message) return true;
    return false;
  }
};

}  // namespace quern::test
