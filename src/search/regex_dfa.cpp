// The lazily built automaton: states made on demand from ordered thread lists.
#include "search/regex_dfa.h"

#include <cstring>

namespace quern::regex {

Dfa::Dfa(const Program& program, DfaKind kind)
    : prog_(program),
      kind_(kind),
      first_(kind == DfaKind::FirstUnanchored || kind == DfaKind::FirstAnchored),
      unanchored_(kind == DfaKind::FirstUnanchored || kind == DfaKind::ReverseUnanchored),
      reverse_(kind == DfaKind::ReverseAnchored || kind == DfaKind::ReverseUnanchored) {
  // One mark per instruction; add() uses them to put a thread in a list once, at its highest
  // priority.
  seen_.assign(prog_.code.size(), 0);
}

// Makes every state number given out before invalid, so a caller in the middle of a scan must
// intern its current state again, as step() does.
void Dfa::reset() {
  states_.clear();
  trans_.clear();
  flags_.clear();
  index_.clear();
  initial_[0] = initial_[1] = -1;
}

// Two positions share a state only if their threads agree in order as well as content and both or
// neither match. `threads` is moved from when the state is new.
int Dfa::intern(std::vector<int>& threads, bool match) {
  std::string key(reinterpret_cast<const char*>(threads.data()), threads.size() * sizeof(int));
  key += match ? '\1' : '\0';
  auto it = index_.find(key);
  if (it != index_.end()) return it->second;
  int id = static_cast<int>(states_.size());
  State st;
  st.threads = std::move(threads);
  st.flags = static_cast<uint8_t>((match ? S_MATCH : 0) | (st.threads.empty() ? S_DEAD : 0));
  flags_.push_back(st.flags);
  states_.push_back(std::move(st));
  trans_.resize(trans_.size() + 256, -1);
  index_.emplace(std::move(key), id);
  return id;
}

// The marks are not cleared here, so that successive calls for one position share them; the caller
// clears them before the first. An anchor that is PENDING stays in the list as a thread, to be
// settled by end_match() if the scan ends there.
bool Dfa::add(std::vector<int>& out, int pc, Tri bol, Tri eol, bool& matched) {
  // Depth first with an explicit stack, preferred branch first, so the list
  // keeps the threads in the order a backtracking matcher would try them.
  stack_.clear();
  stack_.push_back(pc);
  while (!stack_.empty()) {
    int at = stack_.back();
    stack_.pop_back();
    if (seen_[at]) continue;
    seen_[at] = 1;
    const Inst& in = prog_.code[at];
    switch (in.op) {
      case OP_JMP:
        stack_.push_back(in.x);
        break;
      case OP_SPLIT:
        // The stack is last in, first out, so the preferred branch x is pushed second.
        stack_.push_back(in.y);
        stack_.push_back(in.x);
        break;
      case OP_SAVE:
        stack_.push_back(at + 1);
        break;
      case OP_BOL:
      case OP_EOL: {
        Tri t = in.op == OP_BOL ? bol : eol;
        if (t == YES) stack_.push_back(at + 1);
        else if (t == PENDING) out.push_back(at);
        break;
      }
      case OP_MATCH:
        matched = true;
        if (first_) return true;  // what is left is lower in priority
        break;
      default:
        out.push_back(at);
        break;
    }
  }
  return false;
}

// `atBoundary` tells whether the scan starts at the line's own edge: offset 0 going forward, the
// line end in reverse. The anchor of that edge is settled now and the opposite one stays PENDING.
int Dfa::initial(bool atBoundary) {
  int& slot = initial_[atBoundary ? 1 : 0];
  if (slot >= 0) return slot;
  if (states_.size() >= MAX_STATES) reset();
  std::memset(seen_.data(), 0, seen_.size());
  std::vector<int> threads;
  bool matched = false;
  Tri near = atBoundary ? YES : NO;
  bool cut = reverse_ ? add(threads, 0, PENDING, near, matched) : add(threads, 0, near, PENDING, matched);
  if (unanchored_ && !cut) threads.push_back(LOOP);
  int id = intern(threads, matched);
  initial_[atBoundary ? 1 : 0] = id;
  return id;
}

int Dfa::step(int s, uint8_t b) {
  int known = trans_[static_cast<size_t>(s) * 256 + b];
  if (known >= 0) return known;
  std::vector<int> from = states_[s].threads;
  uint8_t fromFlags = flags_[s];
  // Checked before the one state this call may add. `from` is a copy because reset() drops the
  // original; the current state is then interned again so that the new transition has a row to go
  // in.
  if (states_.size() >= MAX_STATES) {
    reset();
    std::vector<int> copy = from;
    s = intern(copy, fromFlags & S_MATCH);
  }
  std::memset(seen_.data(), 0, seen_.size());
  std::vector<int> next;
  bool matched = false;
  // Once a byte has been consumed, the edge where the scan began is behind, so its anchor can no
  // longer hold.
  Tri bol = reverse_ ? PENDING : NO;
  Tri eol = reverse_ ? NO : PENDING;
  for (int t : from) {
    bool cut = false;
    // LOOP stands last in the list, so earlier starts outrank later ones. When a match cuts the
    // list, LOOP goes too and no new start is tried.
    if (t == LOOP) {
      cut = add(next, 0, bol, eol, matched);
      if (!cut) next.push_back(LOOP);
    } else {
      const Inst& in = prog_.code[t];
      bool takes = (in.op == OP_CHAR && in.c == b) || in.op == OP_ANY ||
                   (in.op == OP_CLASS && byteset_has(prog_.classes[in.x], b));
      // Pending anchor threads take no byte and drop out here, since another byte means the edge
      // was not reached.
      if (takes) cut = add(next, t + 1, bol, eol, matched);
    }
    if (cut) break;
  }
  int id = intern(next, matched);
  trans_[static_cast<size_t>(s) * 256 + b] = id;
  return id;
}

// Settles the anchors left PENDING when the scan reaches the line's edge. The answer is kept in
// the state for each value of `atFarBoundary`, which is true only if the starting edge is at this
// position too, as on an empty line.
bool Dfa::end_match(int s, bool atFarBoundary) {
  int8_t& known = states_[s].endMatch[atFarBoundary ? 1 : 0];
  if (known >= 0) return known;
  std::memset(seen_.data(), 0, seen_.size());
  std::vector<int> scratch;
  bool matched = false;
  Tri far = atFarBoundary ? YES : NO;
  Op pending = reverse_ ? OP_BOL : OP_EOL;
  for (int t : states_[s].threads) {
    if (t == LOOP || prog_.code[t].op != pending) continue;
    if (reverse_ ? add(scratch, t + 1, YES, far, matched) : add(scratch, t + 1, far, YES, matched)) break;
    if (matched) break;
  }
  known = matched ? 1 : 0;
  return matched;
}

// A later match replaces `last` because only threads of higher priority survive the cut. With a+
// on "caab", `last` becomes 2, then 3, and the b leaves no threads, so 3 is returned.
int64_t Dfa::forward(const uint8_t* text, int64_t len, int64_t from) {
  int s = initial(from == 0);
  int64_t last = (flags_[s] & S_MATCH) ? from : -1;
  if (flags_[s] & S_DEAD) return last;
  for (int64_t p = from; p < len; ++p) {
    int n = trans_[static_cast<size_t>(s) * 256 + text[p]];
    s = n >= 0 ? n : step(s, text[p]);
    uint8_t f = flags_[s];
    if (f) {
      if (f & S_MATCH) last = p + 1;
      if (f & S_DEAD) return last;
    }
  }
  if (end_match(s, len == 0)) last = len;
  return last;
}

// Each match found further back overwrites `last`, which leaves the smallest start not below
// `limit`.
int64_t Dfa::backward(const uint8_t* text, int64_t len, int64_t end, int64_t limit) {
  int s = initial(end == len);
  int64_t last = (flags_[s] & S_MATCH) ? end : -1;
  if (flags_[s] & S_DEAD) return last;
  for (int64_t p = end - 1; p >= limit; --p) {
    int n = trans_[static_cast<size_t>(s) * 256 + text[p]];
    s = n >= 0 ? n : step(s, text[p]);
    uint8_t f = flags_[s];
    if (f & S_MATCH) last = p;
    if (f & S_DEAD) return last;
  }
  // ^ can hold only at offset 0, so a scan that stops at a higher limit has nothing to settle.
  if (limit == 0 && end_match(s, len == 0)) last = 0;
  return last;
}

}  // namespace quern::regex
