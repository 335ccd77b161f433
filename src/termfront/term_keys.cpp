// Terminal input decoding: bytes, escape sequences and modifiers to key codes.
#include "termfront/term_keys.h"

#include <array>

#include "dispatch/keys.h"
#include "display/utf8.h"

namespace quern {

namespace {

// The keys a sequence can name, before modifiers are applied.
enum class TermKey : uint8_t {
  Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Tab, Backspace, Enter,
  // Sequences that are not keys.
  PasteBegin, PasteEnd, FocusIn, FocusOut,
};
constexpr int KEY_ROW_COUNT = static_cast<int>(TermKey::PasteBegin);

// Modifier bits; their sum indexes a key row.
constexpr uint8_t MOD_SHIFT = 1, MOD_ALT = 2, MOD_CTRL = 4;

// What a key gives under one set of modifiers: a key code, or a command to queue.
struct KeyAction {
  int code;
  const char* command;
};
constexpr KeyAction K(int code) { return {code, nullptr}; }
constexpr KeyAction Q(const char* command) { return {-1, command}; }
constexpr int M(int code) { return code | KEY_META; }

struct KeyRow {
  TermKey key;
  // Indexed by modifiers: none, S, A, S+A, C, C+S, C+A, C+S+A.
  std::array<KeyAction, 8> by_mods;
};

// Function keys: Shift wins over Alt, Control with Shift gives the
// control-shift code whatever Alt is, Alt counts alone only.
constexpr KeyRow fkey(TermKey key, int plain, int shift, int ctrl, int alt, int ctrl_shift) {
  return {key, {K(plain), K(shift), K(alt), K(shift), K(ctrl), K(ctrl_shift), K(ctrl), K(ctrl_shift)}};
}

// Special keys that keys.h has no constant for (Control-Left .. Control-End).
constexpr int CONTROL_LEFT = 0x10A, CONTROL_RIGHT = 0x10B, CONTROL_PGUP = 0x10C,
              CONTROL_PGDN = 0x10D, CONTROL_HOME = 0x10E, CONTROL_END = 0x10F;

// What each key gives with each combination of modifiers. Where two
// modifiers compete, the row settles it (Left/Right: Shift before Control;
// Up/Down and Insert: Control before Shift; Delete and Backspace: Shift,
// Control, Alt; Page and Home/End keys heed Control only). Alt that a row
// gives no meaning of its own stays as the Meta bit, as ESC before the key would.
constexpr KeyRow KEY_ROWS[] = {
    {TermKey::Up, {K(KEY_UP), K(KEY_SHIFT_UP), K(M(KEY_UP)), K(M(KEY_SHIFT_UP)),
                   Q("scroll-one-line-down"), Q("scroll-one-line-down"),
                   Q("previous-window"), Q("previous-window")}},
    {TermKey::Down, {K(KEY_DOWN), K(KEY_SHIFT_DOWN), K(M(KEY_DOWN)), K(M(KEY_SHIFT_DOWN)),
                     Q("scroll-one-line-up"), Q("scroll-one-line-up"),
                     Q("other-window"), Q("other-window")}},
    {TermKey::Left, {K(KEY_LEFT), K(KEY_SHIFT_LEFT), K(M(KEY_LEFT)), K(M(KEY_SHIFT_LEFT)),
                     K(CONTROL_LEFT), K(KEY_SHIFT_LEFT), K(M(CONTROL_LEFT)), K(M(KEY_SHIFT_LEFT))}},
    {TermKey::Right, {K(KEY_RIGHT), K(KEY_SHIFT_RIGHT), K(M(KEY_RIGHT)), K(M(KEY_SHIFT_RIGHT)),
                      K(CONTROL_RIGHT), K(KEY_SHIFT_RIGHT), K(M(CONTROL_RIGHT)), K(M(KEY_SHIFT_RIGHT))}},
    {TermKey::Home, {K(KEY_HOME), K(KEY_HOME), K(KEY_HOME), K(KEY_HOME),
                     K(CONTROL_HOME), K(CONTROL_HOME), K(CONTROL_HOME), K(CONTROL_HOME)}},
    {TermKey::End, {K(KEY_END), K(KEY_END), K(KEY_END), K(KEY_END),
                    K(CONTROL_END), K(CONTROL_END), K(CONTROL_END), K(CONTROL_END)}},
    {TermKey::PageUp, {K(KEY_PGUP), K(KEY_PGUP), K(KEY_PGUP), K(KEY_PGUP),
                       K(CONTROL_PGUP), K(CONTROL_PGUP), K(CONTROL_PGUP), K(CONTROL_PGUP)}},
    {TermKey::PageDown, {K(KEY_PGDN), K(KEY_PGDN), K(KEY_PGDN), K(KEY_PGDN),
                         K(CONTROL_PGDN), K(CONTROL_PGDN), K(CONTROL_PGDN), K(CONTROL_PGDN)}},
    {TermKey::Insert, {K(KEY_INSERT), K(KEY_SINSERT), K(M(KEY_INSERT)), K(M(KEY_SINSERT)),
                       K(KEY_CINSERT), K(KEY_CINSERT), K(M(KEY_CINSERT)), K(M(KEY_CINSERT))}},
    {TermKey::Delete, {K(KEY_DELETE), K(KEY_SDELETE), K(KEY_MDELETE), K(KEY_SDELETE),
                       K(KEY_CDELETE), K(KEY_SDELETE), K(KEY_CDELETE), K(KEY_SDELETE)}},
    fkey(TermKey::F1, KEY_F1 + 0, KEY_FS1 + 0, KEY_FC1 + 0, KEY_FM1 + 0, KEY_FCS1 + 0),
    fkey(TermKey::F2, KEY_F1 + 1, KEY_FS1 + 1, KEY_FC1 + 1, KEY_FM1 + 1, KEY_FCS1 + 1),
    fkey(TermKey::F3, KEY_F1 + 2, KEY_FS1 + 2, KEY_FC1 + 2, KEY_FM1 + 2, KEY_FCS1 + 2),
    fkey(TermKey::F4, KEY_F1 + 3, KEY_FS1 + 3, KEY_FC1 + 3, KEY_FM1 + 3, KEY_FCS1 + 3),
    fkey(TermKey::F5, KEY_F1 + 4, KEY_FS1 + 4, KEY_FC1 + 4, KEY_FM1 + 4, KEY_FCS1 + 4),
    fkey(TermKey::F6, KEY_F1 + 5, KEY_FS1 + 5, KEY_FC1 + 5, KEY_FM1 + 5, KEY_FCS1 + 5),
    fkey(TermKey::F7, KEY_F1 + 6, KEY_FS1 + 6, KEY_FC1 + 6, KEY_FM1 + 6, KEY_FCS1 + 6),
    fkey(TermKey::F8, KEY_F1 + 7, KEY_FS1 + 7, KEY_FC1 + 7, KEY_FM1 + 7, KEY_FCS1 + 7),
    fkey(TermKey::F9, KEY_F1 + 8, KEY_FS1 + 8, KEY_FC1 + 8, KEY_FM1 + 8, KEY_FCS1 + 8),
    fkey(TermKey::F10, KEY_F1 + 9, KEY_FS1 + 9, KEY_FC1 + 9, KEY_FM1 + 9, KEY_FCS1 + 9),
    fkey(TermKey::F11, KEY_F11, KEY_F11 + 1, KEY_F11 + 2, KEY_FM1 + 10, KEY_FCS1 + 10),
    fkey(TermKey::F12, KEY_F12, KEY_F12 + 1, KEY_F12 + 2, KEY_FM1 + 11, KEY_FCS1 + 11),
    {TermKey::Tab, {K(CTRL('I')), Q("hard-tab"), K(M(CTRL('I'))), Q("hard-tab"),
                    Q("hard-tab"), Q("hard-tab"), Q("hard-tab"), Q("hard-tab")}},
    {TermKey::Backspace, {K(KEY_BACKSPACE), K(KEY_SBACKSPACE), K(KEY_MBACKSPACE), K(KEY_SBACKSPACE),
                          K(KEY_CBACKSPACE), K(KEY_SBACKSPACE), K(KEY_CBACKSPACE), K(KEY_SBACKSPACE)}},
    {TermKey::Enter, {K(CTRL('M')), K(CTRL('M')), K(M(CTRL('M'))), K(M(CTRL('M'))),
                      K(CTRL('M')), K(CTRL('M')), K(M(CTRL('M'))), K(M(CTRL('M')))}},
};
static_assert(std::size(KEY_ROWS) == KEY_ROW_COUNT);
constexpr bool key_rows_in_order() {
  for (int i = 0; i < KEY_ROW_COUNT; ++i)
    if (static_cast<int>(KEY_ROWS[i].key) != i) return false;
  return true;
}
static_assert(key_rows_in_order(), "KEY_ROWS is indexed by TermKey");

enum class Flavors : uint8_t { Any, Standard, Rxvt };

struct SeqRow {
  std::string_view seq;  // after ESC; a modifier parameter is taken out first ("[1;5A" is "[A")
  TermKey key;
  uint8_t mods;          // modifiers the sequence itself implies (rxvt's forms)
  Flavors only = Flavors::Any;
};

// Every sequence we know, from xterm and its followers (tmux, screen, VTE,
// kitty, PuTTY), the Linux console and rxvt. Anything else is dropped.
constexpr SeqRow SEQUENCES[] = {
    // Arrows: normal and application cursor modes; rxvt's shifted and control forms.
    {"[A", TermKey::Up, 0}, {"[B", TermKey::Down, 0}, {"[C", TermKey::Right, 0}, {"[D", TermKey::Left, 0},
    {"OA", TermKey::Up, 0}, {"OB", TermKey::Down, 0}, {"OC", TermKey::Right, 0}, {"OD", TermKey::Left, 0},
    {"[a", TermKey::Up, MOD_SHIFT}, {"[b", TermKey::Down, MOD_SHIFT},
    {"[c", TermKey::Right, MOD_SHIFT}, {"[d", TermKey::Left, MOD_SHIFT},
    {"Oa", TermKey::Up, MOD_CTRL}, {"Ob", TermKey::Down, MOD_CTRL},
    {"Oc", TermKey::Right, MOD_CTRL}, {"Od", TermKey::Left, MOD_CTRL},
    // Home and End: xterm, application mode, vt220 (screen, tmux, console), rxvt.
    {"[H", TermKey::Home, 0}, {"[F", TermKey::End, 0}, {"OH", TermKey::Home, 0}, {"OF", TermKey::End, 0},
    {"[1~", TermKey::Home, 0}, {"[4~", TermKey::End, 0}, {"[7~", TermKey::Home, 0}, {"[8~", TermKey::End, 0},
    {"[7$", TermKey::Home, MOD_SHIFT}, {"[8$", TermKey::End, MOD_SHIFT},
    {"[7^", TermKey::Home, MOD_CTRL}, {"[8^", TermKey::End, MOD_CTRL},
    {"[7@", TermKey::Home, MOD_CTRL | MOD_SHIFT}, {"[8@", TermKey::End, MOD_CTRL | MOD_SHIFT},
    // The editing keypad; rxvt marks Shift with $, Control with ^, both with @.
    {"[2~", TermKey::Insert, 0}, {"[3~", TermKey::Delete, 0},
    {"[5~", TermKey::PageUp, 0}, {"[6~", TermKey::PageDown, 0},
    {"[2$", TermKey::Insert, MOD_SHIFT}, {"[3$", TermKey::Delete, MOD_SHIFT},
    {"[5$", TermKey::PageUp, MOD_SHIFT}, {"[6$", TermKey::PageDown, MOD_SHIFT},
    {"[2^", TermKey::Insert, MOD_CTRL}, {"[3^", TermKey::Delete, MOD_CTRL},
    {"[5^", TermKey::PageUp, MOD_CTRL}, {"[6^", TermKey::PageDown, MOD_CTRL},
    {"[2@", TermKey::Insert, MOD_CTRL | MOD_SHIFT}, {"[3@", TermKey::Delete, MOD_CTRL | MOD_SHIFT},
    {"[5@", TermKey::PageUp, MOD_CTRL | MOD_SHIFT}, {"[6@", TermKey::PageDown, MOD_CTRL | MOD_SHIFT},
    // F1-F4: SS3 plain, CSI when xterm adds a modifier, vt220 numbers.
    {"OP", TermKey::F1, 0}, {"OQ", TermKey::F2, 0}, {"OR", TermKey::F3, 0}, {"OS", TermKey::F4, 0},
    {"[P", TermKey::F1, 0}, {"[Q", TermKey::F2, 0}, {"[R", TermKey::F3, 0}, {"[S", TermKey::F4, 0},
    {"[11~", TermKey::F1, 0}, {"[12~", TermKey::F2, 0}, {"[13~", TermKey::F3, 0}, {"[14~", TermKey::F4, 0},
    // The Linux console's F1-F5.
    {"[[A", TermKey::F1, 0}, {"[[B", TermKey::F2, 0}, {"[[C", TermKey::F3, 0},
    {"[[D", TermKey::F4, 0}, {"[[E", TermKey::F5, 0},
    {"[15~", TermKey::F5, 0}, {"[17~", TermKey::F6, 0}, {"[18~", TermKey::F7, 0}, {"[19~", TermKey::F8, 0},
    {"[20~", TermKey::F9, 0}, {"[21~", TermKey::F10, 0}, {"[23~", TermKey::F11, 0}, {"[24~", TermKey::F12, 0},
    // Shifted function keys sent as F13 and up: the console numbers them from Shift-F1 ...
    {"[25~", TermKey::F1, MOD_SHIFT, Flavors::Standard}, {"[26~", TermKey::F2, MOD_SHIFT, Flavors::Standard},
    {"[28~", TermKey::F3, MOD_SHIFT, Flavors::Standard}, {"[29~", TermKey::F4, MOD_SHIFT, Flavors::Standard},
    {"[31~", TermKey::F5, MOD_SHIFT, Flavors::Standard}, {"[32~", TermKey::F6, MOD_SHIFT, Flavors::Standard},
    {"[33~", TermKey::F7, MOD_SHIFT, Flavors::Standard}, {"[34~", TermKey::F8, MOD_SHIFT, Flavors::Standard},
    // ... rxvt from Shift-F3 (its Shift-F1 and Shift-F2 are F11 and F12).
    {"[25~", TermKey::F3, MOD_SHIFT, Flavors::Rxvt}, {"[26~", TermKey::F4, MOD_SHIFT, Flavors::Rxvt},
    {"[28~", TermKey::F5, MOD_SHIFT, Flavors::Rxvt}, {"[29~", TermKey::F6, MOD_SHIFT, Flavors::Rxvt},
    {"[31~", TermKey::F7, MOD_SHIFT, Flavors::Rxvt}, {"[32~", TermKey::F8, MOD_SHIFT, Flavors::Rxvt},
    {"[33~", TermKey::F9, MOD_SHIFT, Flavors::Rxvt}, {"[34~", TermKey::F10, MOD_SHIFT, Flavors::Rxvt},
    {"[23$", TermKey::F11, MOD_SHIFT}, {"[24$", TermKey::F12, MOD_SHIFT},
    {"[11^", TermKey::F1, MOD_CTRL}, {"[12^", TermKey::F2, MOD_CTRL}, {"[13^", TermKey::F3, MOD_CTRL},
    {"[14^", TermKey::F4, MOD_CTRL}, {"[15^", TermKey::F5, MOD_CTRL}, {"[17^", TermKey::F6, MOD_CTRL},
    {"[18^", TermKey::F7, MOD_CTRL}, {"[19^", TermKey::F8, MOD_CTRL}, {"[20^", TermKey::F9, MOD_CTRL},
    {"[21^", TermKey::F10, MOD_CTRL}, {"[23^", TermKey::F11, MOD_CTRL}, {"[24^", TermKey::F12, MOD_CTRL},
    {"[25^", TermKey::F3, MOD_CTRL | MOD_SHIFT, Flavors::Rxvt}, {"[26^", TermKey::F4, MOD_CTRL | MOD_SHIFT, Flavors::Rxvt},
    {"[28^", TermKey::F5, MOD_CTRL | MOD_SHIFT, Flavors::Rxvt}, {"[29^", TermKey::F6, MOD_CTRL | MOD_SHIFT, Flavors::Rxvt},
    {"[31^", TermKey::F7, MOD_CTRL | MOD_SHIFT, Flavors::Rxvt}, {"[32^", TermKey::F8, MOD_CTRL | MOD_SHIFT, Flavors::Rxvt},
    {"[33^", TermKey::F9, MOD_CTRL | MOD_SHIFT, Flavors::Rxvt}, {"[34^", TermKey::F10, MOD_CTRL | MOD_SHIFT, Flavors::Rxvt},
    {"[23@", TermKey::F11, MOD_CTRL | MOD_SHIFT}, {"[24@", TermKey::F12, MOD_CTRL | MOD_SHIFT},
    // Back-tab, keypad Enter in application mode.
    {"[Z", TermKey::Tab, MOD_SHIFT}, {"OM", TermKey::Enter, 0},
    // Not keys: bracketed paste and focus reports.
    {"[200~", TermKey::PasteBegin, 0}, {"[201~", TermKey::PasteEnd, 0},
    {"[I", TermKey::FocusIn, 0}, {"[O", TermKey::FocusOut, 0},
};

const SeqRow* find_sequence(std::string_view seq, TermFlavor flavor) {
  const Flavors mine = flavor == TermFlavor::Rxvt ? Flavors::Rxvt : Flavors::Standard;
  for (const SeqRow& row : SEQUENCES)
    if (row.seq == seq && (row.only == Flavors::Any || row.only == mine)) return &row;
  return nullptr;
}

TermEvent resolve(TermKey key, int mods) {
  const KeyAction& action = KEY_ROWS[static_cast<int>(key)].by_mods[mods & 7];
  return action.command ? TermEvent::command(action.command) : TermEvent::key(action.code);
}

// xterm's modifier parameter is 1 + a bit set: Shift 1, Alt 2, Control 4,
// Meta 8 (taken as Alt). Higher bits (Caps Lock, Num Lock) do not matter.
int modifier_bits(int param) {
  if (param < 1) return 0;
  const int bits = (param - 1) & 15;
  return ((bits & 1) ? MOD_SHIFT : 0) | ((bits & (2 | 8)) ? MOD_ALT : 0) | ((bits & 4) ? MOD_CTRL : 0);
}

bool is_tilde_final(char c) { return c == '~' || c == '$' || c == '^' || c == '@'; }

constexpr std::string_view PASTE_END = "\x1b[201~";
constexpr size_t SEQUENCE_LIMIT = 32;

}  // namespace

void TermKeyDecoder::feed(std::string_view bytes, std::vector<TermEvent>& out) {
  for (unsigned char b : bytes) {
    switch (state_) {
      case State::Ground:
        if (b == KEY_ESC) {
          state_ = State::Esc;
          alt_ = false;
        } else {
          ground_byte(b, false, out);
        }
        break;
      case State::Esc:
        if (b == '[' || b == 'O') {
          state_ = b == '[' ? State::Csi : State::Ss3;
          seq_.assign(1, static_cast<char>(b));
        } else if (b == KEY_ESC) {
          // A second ESC may still open Alt plus a sequence (rxvt's Alt form);
          // a third makes the first two M-ESC.
          if (alt_) out.push_back(TermEvent::key(M(KEY_ESC)));
          alt_ = !alt_;
        } else {
          // ESC ESC x is M-ESC then x: the command loop reads either
          // spelling as the same ESC ESC x.
          const bool alt = alt_;
          reset();
          if (alt) {
            out.push_back(TermEvent::key(M(KEY_ESC)));
            ground_byte(b, false, out);
          } else {
            ground_byte(b, true, out);
          }
        }
        break;
      case State::Paste:
        paste_byte(b);
        if (paste_end_ == PASTE_END.size()) {
          paste_flush(out);
          paste_end_ = 0;
          paste_cr_ = false;
          reset();
        }
        break;
      case State::Csi:
      case State::Ss3:
      case State::ConsoleFn:
      case State::Discard:
        sequence_byte(b, out);
        break;
      case State::Utf8:
        utf8_byte(b, out);
        break;
    }
  }
  paste_flush(out);
}

void TermKeyDecoder::utf8_byte(unsigned char b, std::vector<TermEvent>& out) {
  if (!utf8_continuation(b)) {
    // Not what the character needs: what came so far are bytes of their
    // own, and this byte starts afresh.
    utf8_flush(out);
    std::string_view again(reinterpret_cast<const char*>(&b), 1);
    feed(again, out);
    return;
  }
  char_ += static_cast<char>(b);
  if (char_.size() < char_length_) return;
  char32_t cp;
  if (utf8_decode(char_, 0, cp) != static_cast<int>(char_.size())) {
    utf8_flush(out);
    return;
  }
  if (char_meta_) out.push_back(TermEvent::key(KEY_ESC));
  out.push_back(TermEvent::key(char_key(cp)));
  char_.clear();
  reset();
}

void TermKeyDecoder::utf8_flush(std::vector<TermEvent>& out) {
  bool meta = char_meta_;
  for (unsigned char c : char_) {
    out.push_back(TermEvent::key(meta ? M(c) : c));
    meta = false;
  }
  char_.clear();
  reset();
}

void TermKeyDecoder::ground_byte(unsigned char b, bool meta, std::vector<TermEvent>& out) {
  // The first byte of a UTF-8 character: the rest follows.
  const size_t length = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
  if (utf8_ && length > 0) {
    state_ = State::Utf8;
    char_.assign(1, static_cast<char>(b));
    char_length_ = length;
    char_meta_ = meta;
    return;
  }
  if (b == backspace_byte_) {
    out.push_back(resolve(TermKey::Backspace, meta ? MOD_ALT : 0));
    return;
  }
  int code = b == 0x1C ? KEY_C_BACKSLASH : b;
  out.push_back(TermEvent::key(meta ? M(code) : code));
}

void TermKeyDecoder::sequence_byte(unsigned char b, std::vector<TermEvent>& out) {
  if (b < 0x20 || b >= 0x7F) {
    // A control or 8-bit byte cannot be part of a key sequence: the broken
    // sequence goes and the byte counts on its own.
    reset();
    std::string_view again(reinterpret_cast<const char*>(&b), 1);
    feed(again, out);
    return;
  }
  // rxvt ends Shift keys with '$', which is otherwise an intermediate byte
  // (as in replies to mode queries, "CSI ? 2004 ; 1 $ y").
  const bool rxvt_shift = state_ == State::Csi && b == '$' && seq_.size() > 1 &&
                          seq_.find_first_not_of("0123456789", 1) == std::string::npos;
  const bool final_byte = b >= 0x40 || rxvt_shift;
  switch (state_) {
    case State::Discard:
      if (final_byte) reset();
      return;
    case State::ConsoleFn:
      seq_ += static_cast<char>(b);
      finish_sequence(out);
      return;
    case State::Csi:
      if (b == '[' && seq_ == "[") {
        seq_ += '[';
        state_ = State::ConsoleFn;
        return;
      }
      break;
    default:
      break;
  }
  seq_ += static_cast<char>(b);
  if (final_byte) {
    finish_sequence(out);
  } else if (seq_.size() > SEQUENCE_LIMIT) {
    state_ = State::Discard;
    seq_.clear();
  }
}

void TermKeyDecoder::finish_sequence(std::vector<TermEvent>& out) {
  const std::string seq = seq_;
  const bool alt = alt_;
  reset();

  // Split "[15;5~" into its introducer, parameters and final byte. Only
  // digits and ';' may stand between them: private markers (mouse, replies
  // to queries) and sub-parameters name nothing we know.
  const char intro = seq.front();
  const char final = seq.back();
  std::string_view middle(seq.data() + 1, seq.size() - 2);
  std::string key_seq;
  int mod_param = 1;
  if (seq.size() == 3 && seq[1] == '[') {
    key_seq = seq;  // the Linux console's F1-F5
  } else {
    int params[3] = {-1, -1, -1};  // -1: not given
    int count = 0;
    if (!middle.empty()) {
      count = 1;
      for (char c : middle) {
        if (c == ';') {
          if (++count > 3) return;
        } else if (c >= '0' && c <= '9') {
          int& p = params[count - 1];
          p = p < 0 ? 0 : p;
          if (p < 100000) p = p * 10 + (c - '0');
        } else {
          return;
        }
      }
    }
    if (count > 2) return;
    key_seq.assign(1, intro);
    if (is_tilde_final(final)) {
      // CSI number [; modifier] ~
      if (params[0] < 0) return;
      key_seq += std::to_string(params[0]);
      if (count == 2) mod_param = params[1];
    } else if (count == 2) {
      // CSI 1 ; modifier letter
      if (params[0] > 1) return;
      mod_param = params[1];
    } else if (count == 1) {
      // SS3 modifier letter, as older xterms send
      mod_param = params[0];
    }
    key_seq += final;
  }

  const SeqRow* row = find_sequence(key_seq, flavor_);
  if (!row) return;
  switch (row->key) {
    case TermKey::PasteBegin:
      state_ = State::Paste;
      paste_end_ = 0;
      paste_cr_ = false;
      return;
    case TermKey::PasteEnd:
      return;  // an end without a beginning
    case TermKey::FocusIn:
    case TermKey::FocusOut:
      out.push_back(TermEvent::focus(row->key == TermKey::FocusIn));
      return;
    default:
      break;
  }
  const int mods = row->mods | modifier_bits(mod_param) | (alt ? MOD_ALT : 0);
  out.push_back(resolve(row->key, mods));
}

void TermKeyDecoder::time_out(std::vector<TermEvent>& out) {
  switch (state_) {
    case State::Esc:
      out.push_back(TermEvent::key(alt_ ? M(KEY_ESC) : KEY_ESC));
      break;
    case State::Csi:
    case State::Ss3:
      // Only "ESC [" or "ESC O" came: the user typed M-[ or M-O.
      if (seq_.size() == 1) {
        const int c = static_cast<unsigned char>(seq_[0]);
        if (alt_) {
          out.push_back(TermEvent::key(M(KEY_ESC)));
          out.push_back(TermEvent::key(c));
        } else {
          out.push_back(TermEvent::key(M(c)));
        }
      }
      break;
    case State::ConsoleFn:
    case State::Discard:
      break;  // a sequence cut short: dropped
    case State::Utf8:
      utf8_flush(out);
      return;
    case State::Ground:
    case State::Paste:
      return;  // nothing pending, or inside a paste, which has no time limit
  }
  reset();
}

void TermKeyDecoder::paste_byte(unsigned char b) {
  auto take = [this](unsigned char c) {
    // Terminals send line ends in a paste as CR (or CR LF): store them as LF.
    if (c == '\n' && paste_cr_) {
      paste_cr_ = false;
      return;
    }
    paste_cr_ = c == '\r';
    paste_ += c == '\r' ? '\n' : static_cast<char>(c);
  };
  if (static_cast<char>(b) == PASTE_END[paste_end_]) {
    ++paste_end_;
    return;
  }
  // The bytes that looked like the end marker were text after all. ESC
  // occurs only at the marker's start, so the byte may begin a new one.
  for (size_t i = 0; i < paste_end_; ++i) take(static_cast<unsigned char>(PASTE_END[i]));
  paste_end_ = 0;
  if (static_cast<char>(b) == PASTE_END[0]) {
    paste_end_ = 1;
  } else {
    take(b);
  }
}

void TermKeyDecoder::paste_flush(std::vector<TermEvent>& out) {
  if (paste_.empty()) return;
  out.push_back(TermEvent::paste(paste_));
  paste_.clear();
}

}  // namespace quern
