// A lazily built deterministic automaton over a regex program: each state is
// the ordered list of program threads alive at a position (higher priority
// first), so that one table lookup per byte gives what a thread-by-thread
// simulation would. States are made as the text needs them and the table is
// dropped and rebuilt when it grows past a bound, so memory stays bounded and
// time stays linear in the text.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "search/regex.h"

namespace quern::regex {

enum class DfaKind {
  FirstUnanchored,    // forward: the end of the leftmost, first-alternative match
  FirstAnchored,      // forward: the same for a match that begins at the start
  ReverseAnchored,    // backward from a match end: the smallest start (longest)
  ReverseUnanchored,  // backward: every position at which some match begins
};

class Dfa {
 public:
  Dfa(const Program& program, DfaKind kind);

  // Forward kinds: scans text[from..len); the end of the chosen match, or -1.
  int64_t forward(const uint8_t* text, int64_t len, int64_t from);
  // ReverseAnchored: scans back from `end` down to `limit`; the smallest start
  // of a match that ends at `end`, or -1.
  int64_t backward(const uint8_t* text, int64_t len, int64_t end, int64_t limit);
  // ReverseUnanchored: visits, from the greatest down, each p < before at
  // which a match (perhaps empty) begins, until `accept(p)` is true; the
  // accepted p or -1.
  template <typename Accept>
  int64_t starts(const uint8_t* text, int64_t len, int64_t before, Accept accept);

  size_t states() const { return states_.size(); }

 private:
  enum Tri : uint8_t { NO, YES, PENDING };
  static constexpr int LOOP = -1;     // the thread that starts a new match at each position
  static constexpr int MAX_STATES = 4096;
  static constexpr uint8_t S_MATCH = 1, S_DEAD = 2;

  struct State {
    std::vector<int> threads;
    uint8_t flags = 0;
    int8_t endMatch[2] = {-1, -1};  // at the scan end: not at / at the far boundary
  };

  const Program& prog_;
  DfaKind kind_;
  bool first_;       // cut lower-priority threads at a match
  bool unanchored_;
  bool reverse_;
  std::vector<State> states_;
  std::vector<int> trans_;  // states * 256, -1 when not yet made
  std::vector<uint8_t> flags_;
  std::unordered_map<std::string, int> index_;
  int initial_[2] = {-1, -1};
  std::vector<uint8_t> seen_;
  std::vector<int> stack_;

  void reset();
  int intern(std::vector<int>& threads, bool match);
  // Adds the closure of pc; true when a match cut the list here.
  bool add(std::vector<int>& out, int pc, Tri bol, Tri eol, bool& matched);
  int initial(bool atBoundary);
  int step(int s, uint8_t b);
  bool end_match(int s, bool atFarBoundary);

  friend bool search(Compiled&, const uint8_t*, int64_t, int64_t, Span&);
};

template <typename Accept>
int64_t Dfa::starts(const uint8_t* text, int64_t len, int64_t before, Accept accept) {
  int s = initial(true);
  if (before > len && (flags_[s] & S_MATCH) && accept(len)) return len;
  for (int64_t p = len - 1; p >= 0; --p) {
    s = step(s, text[p]);
    if (p >= before) continue;
    bool here = (flags_[s] & S_MATCH) || (p == 0 && end_match(s, true));
    if (here && accept(p)) return p;
  }
  return -1;
}

}  // namespace quern::regex
