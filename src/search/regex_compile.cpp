// The pattern compiler: parses a pattern into a tree (with the error messages
// users see), learns what every match must begin with or contain, and emits
// the forward and reverse programs the matchers run.
#include <utility>

#include "search/regex.h"
#include "search/regex_dfa.h"

namespace quern::regex {
namespace {

enum Kind : uint8_t { N_LIT, N_ANY, N_CLASS, N_BOL, N_EOL, N_CAT, N_ALT, N_STAR, N_PLUS, N_QUEST, N_GROUP, N_EMPTY };

// Nodes refer to each other by index into Parser::nodes, which stays valid when the vector moves
// its elements. Groups and repetitions have exactly one kid; N_CAT and N_ALT keep theirs in
// pattern order.
struct Node {
  Kind kind;
  uint8_t c = 0;   // N_LIT
  int index = 0;   // N_CLASS: class; N_GROUP: group number
  std::vector<int> kids;
};

constexpr int HASWIDTH = 1;  // the piece never matches the empty string

// The closing ] is absent, since outside brackets it is a plain character.
constexpr std::string_view META = "^$.[()|?+*\\";

bool is_mult(int c) { return c == '*' || c == '+' || c == '?'; }

// Node sizes of the measured program: a node is three bytes, literals and
// classes carry their characters and a terminator, the whole starts with a
// magic byte.
constexpr int NODE = 3;

// Recursive descent in one pass: reg() splits branches, branch() joins pieces, piece() applies a
// repetition, and atom() goes back into reg() for a parenthesis. Each returns a node index, or -1
// once fail() was called, and reports through `flags` whether its text must consume a byte. size_
// is added up on the way and does not depend on what the Emitter later produces.
class Parser {
 public:
  explicit Parser(std::string_view p) : p_(p) {}

  // Works once per Parser, as the read position, nodes and groups are not reset. For the pattern
  // abc the size is 1 to start with, 5 + 1 + 1 for the characters, 3 for the branch and 3 for the
  // end: 14.
  bool parse(int& root) {
    int flags = 0;
    size_ = 1;
    root = reg(false, flags);
    return root >= 0;
  }

  std::vector<Node> nodes;
  std::vector<ByteSet> classes;
  int groups = 1;
  int size_ = 0;
  std::string error;

 private:
  std::string_view p_;
  size_t i_ = 0;

  // Going through uint8_t keeps bytes from 0x80 up positive, so -1 can only mean the end of the
  // pattern.
  int peek() const { return i_ < p_.size() ? static_cast<uint8_t>(p_[i_]) : -1; }

  int node(Kind k) {
    nodes.push_back(Node{k, 0, 0, {}});
    return static_cast<int>(nodes.size()) - 1;
  }

  // The first message stays; callers only pass the -1 upward.
  int fail(const char* message) {
    if (error.empty()) error = message;
    return -1;
  }

  // An expression: branches separated by |, in a group when `paren`.
  int reg(bool paren, int& flags) {
    int group = 0;
    flags = HASWIDTH;
    if (paren) {
      if (groups >= GROUPS) return fail("too many ()");
      // Numbered at the opening parenthesis: in ((a)b) the outer group is 1 and the inner one 2.
      group = groups++;
      size_ += NODE;
    }
    int alt = node(N_ALT);
    for (;;) {
      int bflags = 0;
      int br = branch(bflags);
      if (br < 0) return -1;
      // One branch that can match nothing is enough for the whole expression to do so: a|b* loses
      // HASWIDTH.
      if (!(bflags & HASWIDTH)) flags &= ~HASWIDTH;
      // The node is looked up by index again each time, because branch() appends to `nodes` and
      // may move them.
      nodes[alt].kids.push_back(br);
      size_ += NODE;
      if (peek() != '|') break;
      ++i_;
    }
    int body = nodes[alt].kids.size() == 1 ? nodes[alt].kids[0] : alt;
    if (paren) {
      if (peek() != ')') return fail("Unmatched ()");
      ++i_;
      size_ += NODE;
      int g = node(N_GROUP);
      nodes[g].index = group;
      nodes[g].kids.push_back(body);
      return g;
    }
    if (peek() >= 0) return fail(peek() == ')' ? "Unmatched ()" : "Junk on end");
    size_ += NODE;
    return body;
  }

  int branch(int& flags) {
    flags = 0;
    int cat = node(N_CAT);
    while (peek() >= 0 && peek() != '|' && peek() != ')') {
      int pflags = 0;
      int pc = piece(pflags);
      if (pc < 0) return -1;
      // One piece with width gives it to the whole branch: a*b cannot be empty although a* can.
      flags |= pflags & HASWIDTH;
      nodes[cat].kids.push_back(pc);
    }
    // An empty branch, as after the | in a|, matches the empty string and emits no instruction.
    if (nodes[cat].kids.empty()) {
      size_ += NODE;
      nodes[cat].kind = N_EMPTY;
    }
    return cat;
  }

  int piece(int& flags) {
    int aflags = 0;
    int at = atom(aflags);
    if (at < 0) return -1;
    int op = peek();
    if (!is_mult(op)) {
      flags = aflags;
      return at;
    }
    // This refuses (a*)* and ^*, so every loop body consumes at least one byte and no loop can go
    // round in place. A ? runs its operand at most once and may take an empty one.
    if (!(aflags & HASWIDTH) && op != '?') return fail("*+ operand could be empty");
    flags = op == '+' ? HASWIDTH : 0;
    bool simple = nodes[at].kind == N_LIT || nodes[at].kind == N_ANY || nodes[at].kind == N_CLASS;
    size_ += op == '?' ? 3 * NODE : simple ? NODE : 4 * NODE;
    ++i_;
    if (is_mult(peek())) return fail("nested *?+");
    int rep = node(op == '*' ? N_STAR : op == '+' ? N_PLUS : N_QUEST);
    nodes[rep].kids.push_back(at);
    return rep;
  }

  int atom(int& flags) {
    int c = peek();
    flags = 0;
    switch (c) {
      case '^':
        ++i_;
        size_ += NODE;
        return node(N_BOL);
      case '$':
        ++i_;
        size_ += NODE;
        return node(N_EOL);
      case '.':
        ++i_;
        size_ += NODE;
        flags = HASWIDTH;
        return node(N_ANY);
      case '[':
        ++i_;
        flags = HASWIDTH;
        return bracket();
      case '(': {
        ++i_;
        int gflags = 0;
        int g = reg(true, gflags);
        flags = gflags & HASWIDTH;
        return g;
      }
      // branch() stops before these two characters, so the case is only a guard.
      case '|':
      case ')':
        return fail("internal urp");
      case '?':
      case '+':
      case '*':
        return fail("?+* follows nothing");
      case '\\':
        ++i_;
        if (peek() < 0) return fail("trailing \\");
        c = peek();
        break;
      default:
        break;
    }
    ++i_;
    // A run of plain characters is one literal node in the measured program.
    bool runContinues = i_ > 1 && p_[i_ - 2] != '\\' && META.find(p_[i_ - 2]) == std::string_view::npos &&
                        !is_mult(peek());
    // i_ is already past the character, so p_[i_ - 2] is the byte before it. In ab* the b costs a
    // full 5 rather than 1, because the star applies to it alone and it cannot share a node with
    // the a.
    size_ += runContinues ? 1 : NODE + 2;
    flags = HASWIDTH;
    int lit = node(N_LIT);
    nodes[lit].c = static_cast<uint8_t>(c);
    return lit;
  }

  static void set_add(ByteSet& s, int b) { s[b >> 6] |= uint64_t{1} << (b & 63); }

  // After the opening [: ] or - first is literal, a-b a range, a - before the
  // closing ] literal.
  int bracket() {
    bool negate = peek() == '^';
    if (negate) ++i_;
    ByteSet set{};
    int count = 0;
    // Taken before the loop, where ] would close the set and - would look for a preceding byte.
    // Thus []a] holds ] and a.
    if (peek() == ']' || peek() == '-') {
      set_add(set, peek());
      ++i_;
      ++count;
    }
    while (peek() >= 0 && peek() != ']') {
      if (peek() == '-') {
        ++i_;
        if (peek() == ']' || peek() < 0) {
          set_add(set, '-');
          ++count;
        } else {
          // The lower end was already added as a character, so the range goes on from the byte
          // after it: a-c adds b and c here. For a-a the loop adds nothing, while c-a gives from =
          // 'd', beyond 'a' + 1, and is refused.
          int from = static_cast<uint8_t>(p_[i_ - 2]) + 1;
          int to = peek();
          if (from > to + 1) return fail("invalid [] range");
          for (int b = from; b <= to; ++b, ++count) set_add(set, b);
          ++i_;
        }
      } else {
        set_add(set, peek());
        ++i_;
        ++count;
      }
    }
    if (peek() != ']') return fail("unmatched []");
    ++i_;
    size_ += NODE + count + 1;
    // Complemented only once the set is complete, over all 256 byte values.
    if (negate)
      for (auto& w : set) w = ~w;
    int n = node(N_CLASS);
    nodes[n].index = static_cast<int>(classes.size());
    classes.push_back(set);
    return n;
  }
};

// Emits the program of the tree, right to left when `reverse`.
class Emitter {
 public:
  Emitter(const std::vector<Node>& nodes, Program& out, bool reverse)
      : nodes_(nodes), out_(out), reverse_(reverse) {}

  void emit(int n) {
    // The tree is at most as deep as the pattern is long (127 characters at
    // the prompt), so recursion here is bounded by the pattern, not the text.
    const Node& nd = nodes_[n];
    switch (nd.kind) {
      case N_LIT:
        add({OP_CHAR, nd.c});
        break;
      case N_ANY:
        add({OP_ANY});
        break;
      case N_CLASS:
        add({OP_CLASS, 0, nd.index});
        break;
      case N_BOL:
        add({OP_BOL});
        break;
      case N_EOL:
        add({OP_EOL});
        break;
      case N_EMPTY:
        break;
      case N_CAT:
        // Only the order of concatenation changes for the reverse program. The anchors stay as
        // they are, and the Dfa decides by its direction which of them can be settled at once.
        if (reverse_)
          for (auto it = nd.kids.rbegin(); it != nd.kids.rend(); ++it) emit(*it);
        else
          for (int k : nd.kids) emit(k);
        break;
      // For a|b at index 0 this gives 0 SPLIT 1,3; 1 CHAR a; 2 JMP 4; 3 CHAR b. The split prefers
      // x, the earlier branch, which makes the first alternative win. Targets are filled in
      // through indexes, because emitting a branch can move the code vector.
      case N_ALT: {
        std::vector<int> jumps;
        for (size_t k = 0; k < nd.kids.size(); ++k) {
          if (k + 1 < nd.kids.size()) {
            int split = add({OP_SPLIT});
            out_.code[split].x = here();
            emit(nd.kids[k]);
            jumps.push_back(add({OP_JMP}));
            out_.code[split].y = here();
          } else {
            emit(nd.kids[k]);
          }
        }
        for (int j : jumps) out_.code[j].x = here();
        break;
      }
      // The body is the preferred way and leaving the loop the other, so the star takes as much as
      // it can.
      case N_STAR: {
        int split = add({OP_SPLIT});
        out_.code[split].x = here();
        emit(nd.kids[0]);
        add({OP_JMP, 0, split});
        out_.code[split].y = here();
        break;
      }
      // The body comes before the split, so it runs at least once; the split then prefers going
      // back to `top`.
      case N_PLUS: {
        int top = here();
        emit(nd.kids[0]);
        int split = add({OP_SPLIT, 0, top});
        out_.code[split].y = here();
        break;
      }
      case N_QUEST: {
        int split = add({OP_SPLIT});
        out_.code[split].x = here();
        emit(nd.kids[0]);
        out_.code[split].y = here();
        break;
      }
      case N_GROUP:
        if (!reverse_) add({OP_SAVE, 0, 2 * nd.index});
        emit(nd.kids[0]);
        if (!reverse_) add({OP_SAVE, 0, 2 * nd.index + 1});
        break;
    }
  }

  int add(Inst in) {
    out_.code.push_back(in);
    return here() - 1;
  }
  int here() const { return static_cast<int>(out_.code.size()); }

 private:
  const std::vector<Node>& nodes_;
  Program& out_;
  bool reverse_;
};

// What every match of node n must contain: the longest literal run found.
std::string required_of(const std::vector<Node>& nodes, int n) {
  const Node& nd = nodes[n];
  switch (nd.kind) {
    case N_LIT:
      return std::string(1, static_cast<char>(nd.c));
    case N_GROUP:
    // The body of a + occurs at least once, so what it requires is required here too.
    case N_PLUS:
      return required_of(nodes, nd.kids[0]);
    case N_CAT: {
      std::string best, run;
      for (int k : nd.kids) {
        if (nodes[k].kind == N_LIT) {
          run += static_cast<char>(nodes[k].c);
          if (run.size() > best.size()) best = run;
          continue;
        }
        // A piece that is not a plain literal breaks the run, as other bytes may come between. In
        // ab(cde)f the candidates are ab, cde and f, and cde is kept; on equal length the first
        // one found stays.
        run.clear();
        std::string inner = required_of(nodes, k);
        if (inner.size() > best.size()) best = inner;
      }
      return best;
    }
    // The content of *, ? and | may be absent from a match, so it promises nothing.
    default:
      return {};
  }
}

// The bytes every match of node n begins with; `whole` tells whether the node
// matches exactly those bytes, so that what follows may extend them.
std::string prefix_of(const std::vector<Node>& nodes, int n, bool& whole) {
  const Node& nd = nodes[n];
  whole = false;
  switch (nd.kind) {
    case N_LIT:
      whole = true;
      return std::string(1, static_cast<char>(nd.c));
    case N_GROUP:
      return prefix_of(nodes, nd.kids[0], whole);
    // Reported as not whole, since further rounds may follow the first: ab+c has the prefix ab,
    // not abc.
    case N_PLUS: {
      bool inner = false;
      return prefix_of(nodes, nd.kids[0], inner);
    }
    case N_CAT: {
      std::string out;
      for (int k : nd.kids) {
        bool kw = false;
        out += prefix_of(nodes, k, kw);
        // Nothing after a piece that is not fixed text can extend the prefix. An anchor counts as
        // such a piece, so ^ab has no prefix.
        if (!kw) return out;
      }
      whole = true;
      return out;
    }
    default:
      return {};
  }
}

// A false answer only loses a shortcut, but a wrong true would make search() and match_at() refuse
// valid positions. Alternations therefore give false even when each branch starts with ^, and so
// do * and ?, which may skip their operand.
bool begins_with_bol(const std::vector<Node>& nodes, int n) {
  const Node& nd = nodes[n];
  if (nd.kind == N_BOL) return true;
  if ((nd.kind == N_CAT || nd.kind == N_GROUP || nd.kind == N_PLUS) && !nd.kids.empty())
    return begins_with_bol(nodes, nd.kids[0]);
  return false;
}

}  // namespace

// Defined here because regex.h only declares Dfa, and the unique_ptr members need the complete
// type to delete it.
Compiled::Compiled() = default;
Compiled::~Compiled() = default;

// The range test comes before the cast, which would otherwise fold larger codes onto characters:
// 0x12A would pass for *.
bool is_meta(int c) { return c >= 0 && c < 0x100 && c != 0 && META.find(static_cast<char>(c)) != std::string_view::npos; }

// On success `error` is left untouched.
std::unique_ptr<Compiled> compile(std::string_view pattern, std::string& error) {
  Parser parser(pattern);
  int root = -1;
  if (!parser.parse(root)) {
    error = parser.error;
    return nullptr;
  }
  if (parser.size_ >= PROGRAM_LIMIT) {
    error = "regexp too big";
    return nullptr;
  }
  auto re = std::make_unique<Compiled>();
  re->pattern = std::string(pattern);
  re->groups = parser.groups;
  re->size = parser.size_;
  // Both programs get the same class table, because OP_CLASS carries the index the parser gave
  // out.
  re->forward.classes = parser.classes;
  re->reverse.classes = parser.classes;
  Emitter fwd(parser.nodes, re->forward, false);
  // Slots 0 and 1 hold the whole match, and group i uses 2i and 2i + 1.
  fwd.add({OP_SAVE, 0, 0});
  fwd.emit(root);
  fwd.add({OP_SAVE, 0, 1});
  fwd.add({OP_MATCH});
  Emitter rev(parser.nodes, re->reverse, true);
  rev.emit(root);
  rev.add({OP_MATCH});
  re->anchored = begins_with_bol(parser.nodes, root);
  bool whole = false;
  re->prefix = prefix_of(parser.nodes, root, whole);
  re->required = required_of(parser.nodes, root);
  // The prefix can be longer than the literal run found: (ab)c requires only ab by that route but
  // has the prefix abc. With the two equal, search() needs a single scan.
  if (re->prefix.size() > re->required.size()) re->required = re->prefix;
  // Each Dfa keeps a reference to its program and sizes its marks from the code, so both programs
  // must be complete by now and must not change or move afterwards.
  re->firstMatch = std::make_unique<Dfa>(re->forward, DfaKind::FirstUnanchored);
  re->firstAnchored = std::make_unique<Dfa>(re->forward, DfaKind::FirstAnchored);
  re->startFinder = std::make_unique<Dfa>(re->reverse, DfaKind::ReverseAnchored);
  re->startsBefore = std::make_unique<Dfa>(re->reverse, DfaKind::ReverseUnanchored);
  return re;
}

}  // namespace quern::regex
