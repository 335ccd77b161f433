// Makes the files of bench/compare.sh, the same bytes on every machine:
//   src100.txt  100 MiB of source-like lines (0 to 80 bytes, about 40 on average)
//   src10.txt    10 MiB of the same kind
//   line5.txt     one line of 5 MiB, then LF
//   crlf10.txt   10 MiB of source-like lines ending in CR LF
//   words100.txt 100 MiB of lines of common words for replacing and filtering:
//                one word in twelve an identifier like abc_123, every tenth
//                line ending in "zebra" (the file of bench/replace_bench.cpp)
// Usage: quern_bench_data DIRECTORY   (files already there are kept)
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// A small generator of our own, so that the bytes never depend on a library.
struct Random {
  uint64_t state;
  uint32_t next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(state >> 33);
  }
  uint32_t below(uint32_t n) { return next() % n; }
};

const char* const WORDS[] = {
    "int",   "return", "if",     "for",    "while", "static", "const", "auto",  "std::string", "value",
    "count", "buffer", "line",   "result", "size_t", "nullptr", "else", "void",  "char*",       "bool",
    "i",     "n",      "p",      "x",      "0",      "1",       "==",   "!=",    "=",           "+",
    "->",    "(",      ")",      ";",      ",",      "{",       "}",    "[i]",   "&&",          "||",
    "ed().text.curbp", "line_insert_chars", "echo_message", "TRUE", "FALSE", "// note", "/* ok */", "\"text\"",
};
constexpr uint32_t WORD_COUNT = sizeof WORDS / sizeof WORDS[0];

// One line of 0 to 80 bytes: indentation, then words up to the chosen length.
void source_line(Random& r, std::string& out) {
  size_t length = r.below(81);
  size_t start = out.size();
  size_t indent = std::min<size_t>(length, 2 * r.below(7));
  out.append(indent, ' ');
  while (out.size() - start < length) {
    out += WORDS[r.below(WORD_COUNT)];
    out += ' ';
  }
  out.resize(start + length);
}

bool exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

bool write_file(const std::string& path, uint64_t bytes, uint64_t seed, const char* eol, bool oneLine) {
  if (exists(path)) return true;
  std::string temp = path + ".part";
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  Random r{seed};
  std::string chunk;
  uint64_t written = 0;
  bool ok = true;
  while (ok && written < bytes) {
    chunk.clear();
    while (chunk.size() < (1u << 20) && written + chunk.size() < bytes) {
      source_line(r, chunk);
      if (oneLine) {
        chunk += ' ';
      } else {
        chunk += eol;
      }
    }
    if (oneLine && written + chunk.size() > bytes) chunk.resize(bytes - written);
    ok = std::fwrite(chunk.data(), 1, chunk.size(), f) == chunk.size();
    written += chunk.size();
  }
  if (oneLine) ok = ok && std::fputc('\n', f) != EOF;
  ok = std::fclose(f) == 0 && ok;
  return ok && std::rename(temp.c_str(), path.c_str()) == 0;
}

// Lines of 20 to 100 characters of common words; about one word in twelve is
// an identifier like abc_123, and every tenth line (never the first) ends
// with "zebra". The same bytes as the replace benchmark's file.
bool write_words_file(const std::string& path, uint64_t bytes) {
  if (exists(path)) return true;
  static const char* const kWords[] = {"the",  "a",    "of",    "to",    "in",   "and",  "is",     "for",
                                       "on",   "with", "as",    "by",    "at",   "from", "this",   "that",
                                       "it",   "be",   "are",   "was",   "line", "text", "file",   "word",
                                       "node", "list", "item",  "value", "key",  "data", "buffer", "window"};
  std::string temp = path + ".part";
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  uint32_t seed = 7;
  auto next = [&] { return seed = seed * 1103515245 + 12345, seed >> 8; };
  std::string chunk, line;
  uint64_t written = 0;
  bool ok = true;
  for (int64_t n = 0; ok && written < bytes; ++n) {
    size_t len = 20 + next() % 81;
    line.clear();
    while (line.size() < len) {
      if (!line.empty()) line += ' ';
      if (next() % 12 == 0) {
        int wl = 2 + static_cast<int>(next() % 6);
        for (int i = 0; i < wl; ++i) line += static_cast<char>('a' + next() % 26);
        line += "_" + std::to_string(next() % 1000);
      } else {
        line += kWords[next() % (sizeof kWords / sizeof kWords[0])];
      }
    }
    if (n % 10 == 5) line += " zebra";
    line += '\n';
    chunk += line;
    written += line.size();
    if (chunk.size() >= (1u << 20) || written >= bytes) {
      ok = std::fwrite(chunk.data(), 1, chunk.size(), f) == chunk.size();
      chunk.clear();
    }
  }
  ok = std::fclose(f) == 0 && ok;
  return ok && std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  std::string dir = argv[1];
  mkdir(dir.c_str(), 0755);
  const uint64_t MiB = 1 << 20;
  bool ok = write_file(dir + "/src100.txt", 100 * MiB, 1, "\n", false) &&
            write_file(dir + "/src10.txt", 10 * MiB, 2, "\n", false) &&
            write_file(dir + "/line5.txt", 5 * MiB, 3, "\n", true) &&
            write_file(dir + "/crlf10.txt", 10 * MiB, 4, "\r\n", false) &&
            write_words_file(dir + "/words100.txt", 100 * MiB);
  if (!ok) {
    std::perror("quern_bench_data");
    return 1;
  }
  return 0;
}
