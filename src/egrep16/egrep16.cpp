// egrep16: the file search the editor's egrep runs. It takes the editor's
// words ("-lm PATTERN FILE..."), expands the file patterns itself (no shell
// is involved) and runs grep -E on them.
//
//   -l  list the names of the matching files instead of the lines
//   -m  end each listed name with ":", the form next-error takes a file in
//   -i -v -w -x -c -n -h -H -s  as for grep
#include <glob.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int usage(const char* why) {
  std::fprintf(stderr, "egrep16: %s\nusage: egrep16 [-lmivwxcnhHs] PATTERN FILE...\n", why);
  return 2;
}

// The files a pattern names; a pattern that matches nothing stays as it is,
// so that grep says the file is missing.
void expand(const char* pattern, std::vector<std::string>& files) {
  glob_t g{};
  if (glob(pattern, GLOB_NOCHECK | GLOB_BRACE | GLOB_TILDE, nullptr, &g) == 0) {
    for (size_t i = 0; i < g.gl_pathc; ++i) files.emplace_back(g.gl_pathv[i]);
  } else {
    files.emplace_back(pattern);
  }
  globfree(&g);
}

// Runs grep with its output read back, each line followed by ":".
int run_marked(std::vector<char*>& argv) {
  int fds[2];
  if (pipe(fds) != 0) return 2;
  const pid_t pid = fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    execvp(argv[0], argv.data());
    std::perror("egrep16: grep");
    _exit(2);
  }
  close(fds[1]);
  FILE* in = fdopen(fds[0], "r");
  char* line = nullptr;
  size_t size = 0;
  ssize_t n;
  while ((n = getline(&line, &size, in)) > 0) {
    if (line[n - 1] == '\n') line[--n] = '\0';
    std::printf("%s:\n", line);
  }
  std::free(line);
  std::fclose(in);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool list = false;
  bool marked = false;
  std::string flags;
  int i = 1;
  for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      ++i;
      break;
    }
    for (const char* c = argv[i] + 1; *c; ++c) {
      if (*c == 'l') list = true;
      else if (*c == 'm') marked = true;
      else if (std::strchr("ivwxcnhHs", *c)) flags += *c;
      else return usage((std::string("unknown option -") + *c).c_str());
    }
  }
  if (i >= argc) return usage("no pattern");
  const char* pattern = argv[i++];
  std::vector<std::string> files;
  for (; i < argc; ++i) expand(argv[i], files);
  if (files.empty()) return usage("no files");

  std::vector<std::string> words = {"grep", "-E", "--directories=skip"};
  if (list) words.emplace_back("-l");
  if (!flags.empty()) words.push_back("-" + flags);
  words.emplace_back("-e");
  words.emplace_back(pattern);
  words.emplace_back("--");
  words.insert(words.end(), files.begin(), files.end());
  std::vector<char*> args;
  for (std::string& w : words) args.push_back(w.data());
  args.push_back(nullptr);

  std::fflush(stdout);
  if (list && marked) return run_marked(args);
  execvp(args[0], args.data());
  std::perror("egrep16: grep");
  return 2;
}
