// Running a compiled expression over a line: skipping to where a match can
// be, the automata for the match itself, and a thread-by-thread simulation
// that also reports the groups.
#include <cstring>

#include "search/regex.h"
#include "search/regex_dfa.h"

namespace quern::regex {
namespace {

// The first occurrence of `needle` in text[from..len), or -1.
int64_t find_bytes(const uint8_t* text, int64_t len, int64_t from, const std::string& needle) {
  if (from > len) return -1;
  if (needle.size() == 1) {
    const void* hit = std::memchr(text + from, static_cast<uint8_t>(needle[0]), static_cast<size_t>(len - from));
    return hit ? static_cast<const uint8_t*>(hit) - text : -1;
  }
  const void* hit = memmem(text + from, static_cast<size_t>(len - from), needle.data(), needle.size());
  return hit ? static_cast<const uint8_t*>(hit) - text : -1;
}

}  // namespace

bool search(Compiled& re, const uint8_t* text, int64_t len, int64_t from, Span& m) {
  if (from < 0 || from > len) return false;
  if (re.anchored && from > 0) return false;
  int64_t start = from;
  if (!re.required.empty()) {
    // Lines without the literal every match holds are passed over at memchr speed.
    int64_t hit = find_bytes(text, len, from, re.required);
    if (hit < 0) return false;
    if (!re.prefix.empty()) start = re.prefix == re.required ? hit : find_bytes(text, len, from, re.prefix);
    if (start < 0) return false;
  }
  int64_t end = re.firstMatch->forward(text, len, start);
  if (end < 0) return false;
  int64_t begin = re.startFinder->backward(text, len, end, start);
  if (begin < 0) return false;  // cannot happen: the end came from a match
  m = {begin, end};
  return true;
}

bool match_at(Compiled& re, const uint8_t* text, int64_t len, int64_t at, Span& m) {
  if (at < 0 || at > len) return false;
  if (re.anchored && at > 0) return false;
  if (!re.prefix.empty() &&
      (static_cast<int64_t>(re.prefix.size()) > len - at || std::memcmp(text + at, re.prefix.data(), re.prefix.size()) != 0))
    return false;
  int64_t end = re.firstAnchored->forward(text, len, at);
  if (end < 0) return false;
  m = {at, end};
  return true;
}

bool search_backward(Compiled& re, const uint8_t* text, int64_t len, int64_t before, Span& m) {
  if (before <= 0) return false;
  if (!re.required.empty() && find_bytes(text, len, 0, re.required) < 0) return false;
  if (re.anchored) return match_at(re, text, len, 0, m) && m.end > 0;
  int64_t found = re.startsBefore->starts(text, len, before, [&](int64_t p) {
    Span s;
    if (!match_at(re, text, len, p, s) || s.end == s.start) return false;
    m = s;
    return true;
  });
  return found >= 0;
}

bool search_groups(const Compiled& re, const uint8_t* text, int64_t len, int64_t from,
                   std::array<int64_t, 2 * GROUPS>& groups) {
  using Caps = std::array<int64_t, 2 * GROUPS>;
  struct Thread {
    int pc;
    Caps caps;
  };
  const auto& code = re.forward.code;
  std::vector<Thread> clist, nlist;
  std::vector<int64_t> mark(code.size(), -1);  // position at which a pc was last added
  bool found = false;
  Caps best{};

  // Adds the closure of pc at position p, in priority order.
  auto add = [&](std::vector<Thread>& list, int pc, const Caps& caps, int64_t p) {
    std::vector<Thread> stack{{pc, caps}};
    while (!stack.empty()) {
      Thread t = stack.back();
      stack.pop_back();
      if (mark[t.pc] == p) continue;
      mark[t.pc] = p;
      const Inst& in = code[t.pc];
      switch (in.op) {
        case OP_JMP:
          stack.push_back({in.x, t.caps});
          break;
        case OP_SPLIT:
          stack.push_back({in.y, t.caps});
          stack.push_back({in.x, t.caps});
          break;
        case OP_SAVE:
          t.caps[in.x] = p;
          stack.push_back({t.pc + 1, t.caps});
          break;
        case OP_BOL:
          if (p == 0) stack.push_back({t.pc + 1, t.caps});
          break;
        case OP_EOL:
          if (p == len) stack.push_back({t.pc + 1, t.caps});
          break;
        default:
          list.push_back(t);
          break;
      }
    }
  };

  Caps none;
  none.fill(-1);
  for (int64_t p = from;; ++p) {
    if (!found) add(clist, 0, none, p);
    if (clist.empty() && (found || p >= len)) break;
    nlist.clear();
    for (size_t i = 0; i < clist.size(); ++i) {
      const Thread& t = clist[i];
      const Inst& in = code[t.pc];
      if (in.op == OP_MATCH) {
        found = true;
        best = t.caps;
        break;  // the threads after this one rank lower
      }
      if (p >= len) continue;
      uint8_t b = text[p];
      bool takes = (in.op == OP_CHAR && in.c == b) || in.op == OP_ANY ||
                   (in.op == OP_CLASS && byteset_has(re.forward.classes[in.x], b));
      if (takes) add(nlist, t.pc + 1, t.caps, p + 1);
    }
    if (p >= len) break;
    std::swap(clist, nlist);
  }
  if (found) groups = best;
  return found;
}

}  // namespace quern::regex
