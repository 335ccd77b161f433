// File-name expansion and the questions the file commands ask about paths.
#include "files/filename.h"

#include <glob.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "core/editor.h"
#include "startup/startup.h"

namespace quern {
namespace {

// The directory in the startup state wins, and home_directory() is asked only when that is empty.
// The result is looked up again on each call, so a change to the startup state takes effect at
// once.
std::string home_for_expansion() {
  const std::string& home = ed().startup.homeDir;
  return home.empty() ? home_directory() : home;
}

// "~" or "~user" at the start; nullopt-like empty result when it does not apply.
bool expand_tilde(std::string_view text, std::string& out) {
  size_t slash = text.find('/');
  // The caller has checked that text starts with '~', so substr(1) is in range. For "~ann/x" the
  // slash is at 4 and the user is the 3 characters "ann"; for "~/x" it is at 1, which leaves an
  // empty user and means the own home directory.
  std::string_view user = text.substr(1, slash == std::string_view::npos ? std::string_view::npos : slash - 1);
  std::string rest(slash == std::string_view::npos ? std::string_view() : text.substr(slash));
  if (user.empty()) {
    std::string home = home_for_expansion();
    if (home.empty()) return false;
    out = home + rest;
    return true;
  }
  std::string name(user);
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  // An unknown user gives a return of 0 with found left null, so both are tested. The strings of
  // the entry lie in buf, which is why the directory is copied into out before returning.
  if (getpwnam_r(name.c_str(), &pw, buf.data(), buf.size(), &found) != 0 || !found || !found->pw_dir) return false;
  out = std::string(found->pw_dir) + rest;
  return true;
}

// The name runs up to the first slash, whatever it holds: "$SRC/a.c" looks up SRC, "$SRC.old/a.c"
// looks up "SRC.old". An unset and an empty variable both fail, and the caller then keeps the text
// as typed.
bool expand_variable(std::string_view text, std::string& out) {
  size_t slash = text.find('/');
  std::string name(text.substr(1, slash == std::string_view::npos ? std::string_view::npos : slash - 1));
  if (name.empty()) return false;
  const char* value = std::getenv(name.c_str());
  if (!value || !*value) return false;
  out = std::string(value) + std::string(slash == std::string_view::npos ? std::string_view() : text.substr(slash));
  return true;
}

// Collapses "//", "." and ".." of an absolute path; ".." never climbs above "/".
std::string normalise(std::string_view path) {
  // The parts are views into path, which must stay alive until out is built. "/a//b/../c/" pushes
  // a and b, drops b at "..", pushes c and gives "/a/c".
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && path[i] == '/') ++i;
    size_t end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(i, end - i);
    i = end;
    // An empty part comes from slashes at the end of the path, since the inner loop has skipped
    // all others.
    if (part.empty() || part == ".") continue;
    // This works on the text alone: "/link/.." becomes "/" even when link is a symbolic link to a
    // directory elsewhere.
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  if (parts.empty()) return "/";
  std::string out;
  for (std::string_view p : parts) {
    out += '/';
    out += p;
  }
  return out;
}

bool stat_path(std::string_view path, struct stat& st) {
  if (path.empty()) return false;
  // A string_view need not end in a null byte, hence the copy. stat follows symbolic links, so a
  // link whose target is gone counts as missing.
  return ::stat(std::string(path).c_str(), &st) == 0;
}

}  // namespace

const std::string& current_directory() {
  std::string& dir = ed().files.currentDirectory;
  // Asked of the process once and then kept, so a later chdir would not show here. Callers get a
  // reference to the stored string and see what set_current_directory puts there.
  if (dir.empty()) {
    std::vector<char> buf(PATH_MAX + 1);
    const char* got = ::getcwd(buf.data(), buf.size());
    // normalise turns an empty string into "/", so the directory is never left empty, even when
    // neither getcwd nor the home directory gives a path.
    dir = got ? normalise(got) : normalise(home_for_expansion());
  }
  return dir;
}

// A relative dir is expanded against the old current directory before the assignment replaces it.
// Nothing here checks that the new directory exists.
void set_current_directory(std::string_view dir) { ed().files.currentDirectory = expand_file_name(dir); }

std::string current_directory_prefix() {
  const std::string& dir = current_directory();
  return dir == "/" ? dir : dir + "/";
}

std::string expand_file_name(std::string_view text) {
  std::string name(text);
  std::string expanded;
  // Expansion happens once and only at the start: a variable whose value begins with '~' is not
  // expanded again. When it fails, the name stays as typed and counts as a relative one.
  if (!name.empty() && name[0] == '~' && expand_tilde(name, expanded)) name = expanded;
  else if (!name.empty() && name[0] == '$' && expand_variable(name, expanded)) name = expanded;
  // Also catches a variable with a relative value. With "/home/u" as current directory, "src"
  // becomes "/home/u/src" and an empty name becomes "/home/u".
  if (name.empty() || name[0] != '/') name = current_directory_prefix() + name;
  return normalise(name);
}

std::string_view file_base_name(std::string_view path) {
  size_t slash = path.rfind('/');
  // The result is a view into path and lives no longer than it. A path that ends in a slash has an
  // empty base name.
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view file_directory_part(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

bool file_exists(std::string_view path) {
  struct stat st {};
  return stat_path(path, st);
}

bool is_directory(std::string_view path) {
  struct stat st {};
  return stat_path(path, st) && S_ISDIR(st.st_mode);
}

bool is_read_only_file(std::string_view path) {
  // Without this test a missing file would count as read-only, because access fails for it too.
  if (!file_exists(path)) return false;
  return ::access(std::string(path).c_str(), W_OK) != 0;
}

bool has_wildcards(std::string_view path) { return path.find_first_of("*?[") != std::string_view::npos; }

std::vector<std::string> match_files(std::string_view pattern) {
  std::string p(pattern);
  if (file_base_name(p) == "*.*") p.resize(p.size() - 2);
  std::vector<std::string> matches;
  glob_t g{};
  if (::glob(p.c_str(), 0, nullptr, &g) == 0)
    for (size_t i = 0; i < g.gl_pathc; ++i)
      if (!is_directory(g.gl_pathv[i])) matches.emplace_back(g.gl_pathv[i]);
  ::globfree(&g);
  return matches;
}

std::string canonical_path(std::string_view path) {
  std::string p(path);
  std::vector<char> buf(PATH_MAX + 1);
  // realpath needs the whole path to exist, so a file still to be created falls through to
  // resolving its directory alone.
  if (::realpath(p.c_str(), buf.data())) return buf.data();
  std::string dir(file_directory_part(p));
  if (!dir.empty() && ::realpath(dir.c_str(), buf.data())) {
    std::string resolved = buf.data();
    // The root already ends in a slash; adding another would give "//name".
    if (resolved != "/") resolved += '/';
    return resolved + std::string(file_base_name(p));
  }
  return p;
}

bool same_file(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return false;
  if (a == b) return true;
  struct stat sa {}, sb {};
  bool ha = stat_path(a, sa);
  bool hb = stat_path(b, sb);
  // Device and inode together identify a file, so hard links and symbolic links to it match as
  // well.
  if (ha && hb) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  // One path exists and the other does not, so they cannot name the same file.
  if (ha != hb) return false;
  return canonical_path(a) == canonical_path(b);
}

}  // namespace quern
