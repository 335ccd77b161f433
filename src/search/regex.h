// Regular expressions: the compiler from pattern text to a program, and the
// matchers that run it over one line of bytes in time linear in the line.
//
// Syntax: branches separated by |; pieces of an atom and an optional *, + or
// ?; atoms ( ), ., ^, $, [ ] and [^ ], \c and plain characters. Results are
// leftmost, and among alternatives the first that leads to a whole match;
// repetitions take as much as they can. Matching is case-sensitive.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quern::regex {

constexpr int GROUPS = 10;             // the whole match and groups 1-9
constexpr int PROGRAM_LIMIT = 32767;   // a program this big is refused

// One instruction of the matching program.
enum Op : uint8_t { OP_CHAR, OP_ANY, OP_CLASS, OP_BOL, OP_EOL, OP_SPLIT, OP_JMP, OP_SAVE, OP_MATCH };

struct Inst {
  Op op;
  uint8_t c = 0;  // OP_CHAR: the byte
  int x = 0;      // OP_SPLIT: preferred next; OP_JMP: next; OP_SAVE: slot; OP_CLASS: class index
  int y = 0;      // OP_SPLIT: the other next
};

using ByteSet = std::array<uint64_t, 4>;
inline bool byteset_has(const ByteSet& s, uint8_t b) { return (s[b >> 6] >> (b & 63)) & 1; }

struct Program {
  std::vector<Inst> code;  // starts at 0
  std::vector<ByteSet> classes;
};

class Dfa;  // regex_dfa.cpp

// A compiled expression with what the matchers learned about it.
struct Compiled {
  Compiled();
  ~Compiled();
  Compiled(const Compiled&) = delete;
  Compiled& operator=(const Compiled&) = delete;

  std::string pattern;
  Program forward;            // with the group marks
  Program reverse;            // the expression read right to left, no group marks
  int groups = 1;             // groups used, the whole match counted
  bool anchored = false;      // every match begins at the line start
  std::string prefix;         // every match begins with these bytes
  std::string required;       // every match contains these bytes
  int size = 0;               // measured program size
  // Lazily built automata, one per way of running.
  std::unique_ptr<Dfa> firstMatch;     // forward, leftmost, first alternative first
  std::unique_ptr<Dfa> firstAnchored;  // the same, starting at one position only
  std::unique_ptr<Dfa> startFinder;    // reverse, anchored at a match end, longest
  std::unique_ptr<Dfa> startsBefore;   // reverse, unanchored: where matches can start
};

// Compiles `pattern`; null with `error` set to the message on failure.
std::unique_ptr<Compiled> compile(std::string_view pattern, std::string& error);

struct Span {
  int64_t start = -1;
  int64_t end = -1;
};

// The leftmost match in text[0..len) that begins at or after `from`. ^ holds
// at offset 0 only, $ at len only. True with `m` filled when there is one.
bool search(Compiled& re, const uint8_t* text, int64_t len, int64_t from, Span& m);
// The match that begins exactly at `at`, as search would choose it.
bool match_at(Compiled& re, const uint8_t* text, int64_t len, int64_t at, Span& m);
// The greatest p < before (and >= 0) at which a non-empty match begins.
bool search_backward(Compiled& re, const uint8_t* text, int64_t len, int64_t before, Span& m);
// The same search as `search`, by simulating the program thread by thread,
// with the groups: groups[2i], groups[2i+1] are group i's start and end, -1
// when not set. The DFA answers must equal these (tests compare the two).
bool search_groups(const Compiled& re, const uint8_t* text, int64_t len, int64_t from,
                   std::array<int64_t, 2 * GROUPS>& groups);

// Whether `c` has a meaning of its own in a pattern.
bool is_meta(int c);

}  // namespace quern::regex
