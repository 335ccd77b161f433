// The initial bindings of every named map.
#include "dispatch/bindings.h"

#include "dispatch/keymap.h"

namespace quern {

namespace {

// Bound to a command that has no table name yet (see Binding).
constexpr std::string_view UNBUILT = "";

// ---- "*": the fundamental map, and the apropos map built on it.

constexpr KeyRange kStarRanges[] = {
    {"C-@", "C-h"}, {"C-i", "C-i"}, {"C-j", "C-z"}, {"C-[", "C-_"}, {"DEL", "DEL"},
    {"Home", "Shift-Tab"},
};

// Every control key of "*" but C-m, which the apropos map binds differently.
constexpr Binding kStarControl[] = {
    {"C-@", "set-mark-command"},
    {"C-a", "beginning-of-line"},
    {"C-b", "backward-char"},
    {"C-d", "delete-char"},
    {"C-e", "end-of-line"},
    {"C-f", "forward-char"},
    {"C-g", "keyboard-quit"},
    to_map("C-h", "help"),
    {"C-i", "half-tab"},
    {"C-j", "newline-and-indent"},
    {"C-k", "kill-line"},
    {"C-l", "recenter"},
    {"C-n", "next-line"},
    {"C-o", "open-line"},
    {"C-p", "previous-line"},
    {"C-q", "quoted-insert"},
    {"C-r", "isearch-backward"},
    {"C-s", "isearch-forward"},
    {"C-t", "transpose-chars"},
    {"C-u", "universal-argument"},
    {"C-v", "scroll-up"},
    {"C-w", "kill-region"},
    to_map("C-x", "c-x prefix"),
    {"C-y", "yank"},
    {"C-z", "shell-window"},
    to_map("ESC", "esc prefix"),
    {"DEL", "delete-backward-char"},
};

// C-m stands alone so that "*" and "apropos" can share kStarControl and kSpecialKeys and differ in
// this one group. The key lies inside the C-j to C-z range that both maps use.
constexpr Binding kStarReturn[] = {
    {"C-m", "newline"},
};

// Shared by "*", "apropos", "dired" and "blist", whose ranges each end with the element Home to
// Shift-Tab for these keys. Shift-Tab closes that element but has no binding here, so it holds
// rescan. krefresh is bound to a command that does nothing and succeeds, which keeps it from
// holding rescan as well.
constexpr Binding kSpecialKeys[] = {
    {"Home", "beginning-of-line"},
    {"Down-Arrow", "next-line"},
    {"Up-Arrow", "previous-line"},
    {"Left-Arrow", "backward-char"},
    {"Right-Arrow", "forward-char"},
    {"Page-Up", "scroll-down"},
    {"Page-Down", "scroll-up"},
    {"End", "end-of-line"},
    {"Delete", "delete-char"},
    {"Insert", "overwrite-mode"},
    {"Control-Left", "backward-word"},
    {"Control-Right", "forward-word"},
    {"Control-PgUp", "beginning-of-buffer"},
    {"Control-PgDn", "end-of-buffer"},
    {"Control-Home", "backward-paragraph"},
    {"Control-End", "forward-paragraph"},
    // The runner of queued commands is execute-extended-command's for now.
    {"kextend", "~extended-key-runner"},
    {"kextendmenu", "~extended-key-runner"},
    {"Backspace", "delete-backward-char"},
    {"MBackspace", "backward-kill-word"},
    {"Shift-Left", "scroll-left"},
    {"Shift-Right", "scroll-right"},
    {"krefresh", "%-zzzzz"},
    {"Shift-Up", "scroll-down"},
    {"Shift-Down", "scroll-up"},
};

constexpr Binding kAproposReturn[] = {
    {"C-m", UNBUILT},  // describe the command named by the word at the point
};

// ---- Prefix maps.

constexpr KeyRange kEscRanges[] = {
    {"C-g", "C-g"}, {"C-v", "C-v"}, {"SPC", "!"}, {"%", "%"},
    {"-", ">"},     {"[", "^"},     {"a", "z"},   {"~", "DEL"},
};

// The ten digits share one command, and nothing in an entry says which digit was typed. Keys
// inside a range but absent here hold rescan: "-" to ">" spans 18 characters, 13 are bound, and .
// / : ; = are left over. Capital letters lie in none of the ranges, so they are left to the map's
// default, also rescan.
constexpr Binding kEscBindings[] = {
    {"C-g", "keyboard-quit"},
    {"C-v", "scroll-other-window"},
    {"SPC", "just-one-space"},
    {"!", "shell-command"},
    {"%", "query-replace"},
    {"-", "negative-argument"},
    {"0", "digit-argument"}, {"1", "digit-argument"}, {"2", "digit-argument"},
    {"3", "digit-argument"}, {"4", "digit-argument"}, {"5", "digit-argument"},
    {"6", "digit-argument"}, {"7", "digit-argument"}, {"8", "digit-argument"},
    {"9", "digit-argument"},
    {"<", "beginning-of-buffer"},
    {">", "end-of-buffer"},
    {"[", "backward-paragraph"},
    {"\\", "delete-horizontal-space"},
    {"]", "forward-paragraph"},
    {"^", "delete-indentation"},
    {"a", "search-again"},
    {"b", "backward-word"},
    {"c", "capitalize-word"},
    {"d", "kill-word"},
    {"f", "forward-word"},
    {"k", "kill-whole-line"},
    {"l", "downcase-word"},
    {"m", "back-to-indentation"},
    {"n", "next-buffer-in-list"},
    {"p", "previous-buffer-in-list"},
    {"q", "fill-paragraph"},
    {"r", "search-backward"},
    {"s", "search-forward"},
    {"t", "transpose-words"},
    {"u", "upcase-word"},
    {"v", "scroll-down"},
    {"w", "copy-region-as-kill"},
    {"x", "execute-extended-command"},
    {"y", "yank-pop"},
    {"z", "zap-to-char"},
    {"~", "toggle-modified-state"},
    {"DEL", "backward-kill-word"},
};

// These six elements fill the capacity of 6 given in kMaps, so a new key is cheapest inside or
// next to an existing range. "y" and "z" lie just outside the last one; widening it to "z" would
// take them in without a seventh element.
constexpr KeyRange kCxRanges[] = {
    {"C-b", "C-g"}, {"C-l", "C-x"}, {"(", ")"}, {"0", ">"}, {"^", "`"}, {"a", "x"},
};

// "4" leads on to another map, so C-x 4 f passes through "*", "c-x prefix" and "c-x 4 prefix"
// before it reaches find-file-other-window. Each prefix map binds C-g itself, because a key left
// unbound in a range holds rescan, not keyboard-quit.
constexpr Binding kCxBindings[] = {
    {"C-b", "list-buffers"},
    {"C-c", "save-buffers-kill-velm"},
    {"C-f", "find-file"},
    {"C-g", "keyboard-quit"},
    {"C-l", "downcase-region"},
    {"C-o", "delete-blank-lines"},
    {"C-q", "toggle-read-only"},
    {"C-s", "save-buffer"},
    {"C-u", "upcase-region"},
    {"C-w", "write-file"},
    {"C-x", "exchange-point-and-mark"},
    {"(", "start-kbd-macro"},
    {")", "end-kbd-macro"},
    {"0", "delete-window"},
    {"1", "delete-other-windows"},
    {"2", "split-window-vertically"},
    to_map("4", "c-x 4 prefix"),
    {"<", "shift-region-left"},
    {"=", "what-cursor-position"},
    {">", "shift-region-right"},
    {"^", "enlarge-window"},
    {"`", "next-error"},
    {"a", "append-region-to-buffer"},
    {"b", "switch-to-buffer"},
    {"d", "dired"},
    {"e", "call-last-kbd-macro"},
    {"f", "set-fill-column"},
    {"g", "yank-from-clipboard"},
    {"i", "insert-file"},
    {"k", "kill-buffer"},
    {"o", "other-window"},
    {"r", "copy-rectangle"},
    {"s", "save-some-buffers"},
    {"u", "undo"},
    {"v", "find-alternative-file"},
    {"x", "copy-region-to-clipboard"},
};

// "b" to "f" also takes in "c" and "e", which have no binding below and hold rescan.
constexpr KeyRange kCx4Ranges[] = {{"C-f", "C-g"}, {"b", "f"}};

// C-f and "f" run the same command, so it does not matter whether Control is still held after the
// 4.
constexpr Binding kCx4Bindings[] = {
    {"C-f", "find-file-other-window"},
    {"C-g", "keyboard-quit"},
    {"b", "switch-to-buffer-other-window"},
    {"d", "dired-other-window"},
    {"f", "find-file-other-window"},
};

// "e" is the one key in these two ranges without a binding.
constexpr KeyRange kHelpRanges[] = {{"C-g", "C-h"}, {"a", "f"}};

// Reached through C-h in "*" and "apropos", where C-h C-h therefore runs help-help. The list
// buffers bind C-h to ~list-help instead and do not enter this map by that key.
constexpr Binding kHelpBindings[] = {
    {"C-g", "keyboard-quit"},
    {"C-h", "help-help"},
    {"a", "apropos"},
    {"b", "describe-bindings"},
    {"c", "describe-key-briefly"},
    {"d", "list-key-names"},
    {"f", "describe-function"},
};

// ---- Minor modes.

constexpr KeyRange kWrapRanges[] = {{"C-j", "C-m"}, {"SPC", "SPC"}};

// "fill", "modified-fill" and "ww" share these.
constexpr Binding kWrapBindings[] = {
    {"C-j", "insert-newline-with-wrap"},
    {"C-m", "insert-newline-with-wrap"},
    {"SPC", "insert-with-wrap"},
};

// One element covers C-j, C-k, C-l and C-m. The two in the middle are unbound and hold rescan, the
// same command that unsetting a key binds to it.
constexpr KeyRange kIndentRanges[] = {{"C-j", "C-m"}};

// The reverse of "*", where C-j is newline-and-indent and C-m is newline.
constexpr Binding kIndentBindings[] = {
    {"C-j", "newline"},
    {"C-m", "newline-and-indent"},
};

// Three elements of one key each. A single range from ")" to "}" would also put the digits and
// letters between them under rescan.
constexpr KeyRange kCRanges[] = {{")", ")"}, {"]", "]"}, {"}", "}"}};

// A name starting with "~" is found by unnamed_command and not by command_by_name, so these
// bindings work while M-x cannot run the command.
constexpr Binding kCBindings[] = {
    {")", "~c-closing-bracket"},  // insert, re-indent a brace, show the match
    {"]", "~c-closing-bracket"},
    {"}", "~c-closing-bracket"},
};

constexpr KeyRange kAbRanges[] = {{"SPC", "SPC"}};

constexpr Binding kAbBindings[] = {
    {"SPC", "expand-abbrev"},
};

// ---- The list buffers: dired and the buffer list.

constexpr Binding kListControl[] = {
    {"C-@", "set-mark-command"},
    {"C-a", "beginning-of-line"},
    {"C-b", "backward-char"},
    {"C-e", "end-of-line"},
    {"C-f", "forward-char"},
    {"C-g", "keyboard-quit"},
    {"C-h", "~list-help"},
    {"C-l", "recenter"},
    {"C-m", "next-line"},
    {"C-n", "next-line"},
    {"C-p", "previous-line"},
    {"C-r", "isearch-backward"},
    {"C-s", "isearch-forward"},
    {"C-u", "universal-argument"},
    {"C-v", "scroll-up"},
    to_map("C-x", "c-x prefix"),
    {"C-z", "shell-window"},
    to_map("ESC", "esc prefix"),
    {"SPC", "next-line"},
    {"n", "next-line"},
    {"p", "previous-line"},
};

// "d" to "p" must reach as far as "n" and "p", which come from kListControl and not from the
// letters below. C-i, C-j, C-k and "q" are left out of the ranges and get the map's default.
constexpr KeyRange kDiredRanges[] = {
    {"C-@", "C-h"}, {"C-l", "C-z"}, {"ESC", "ESC"}, {"SPC", "SPC"},
    {"d", "p"},     {"r", "v"},     {"Home", "Shift-Tab"},
};

// Both name tables are used here: the "%-" names are in kCommands, the "~" names in kUnnamed.
constexpr Binding kDiredLetters[] = {
    {"d", "~dired-delete"},
    {"e", "%-dired-find-file"},
    {"f", "%-dired-find-file"},
    {"m", "~dired-mark"},
    {"r", "~dired-refresh"},
    {"s", "~dired-sort"},
    {"v", "%-dired-view"},
};

// One letter range is enough here, since "f" to "u" holds the five letters below and also "n" and
// "p" from kListControl.
constexpr KeyRange kBlistRanges[] = {
    {"C-@", "C-h"}, {"C-l", "C-z"}, {"ESC", "ESC"}, {"SPC", "SPC"}, {"f", "u"}, {"Home", "Shift-Tab"},
};

constexpr Binding kBlistLetters[] = {
    {"f", "~blist-select"},
    {"k", "~blist-kill"},
    {"q", "~blist-only"},
    {"s", "~blist-save"},
    {"u", "~blist-select"},
};

// ---- The map table.

using Group = std::span<const Binding>;

// MapData keeps spans, which own nothing, so these group arrays and the lists they point to must
// stay at namespace scope and outlive each use of the maps. A key should appear in only one group
// of a map.
constexpr Group kStarGroups[] = {kStarControl, kStarReturn, kSpecialKeys};
constexpr Group kAproposGroups[] = {kStarControl, kAproposReturn, kSpecialKeys};
constexpr Group kWrapGroups[] = {kWrapBindings};
constexpr Group kIndentGroups[] = {kIndentBindings};
constexpr Group kCGroups[] = {kCBindings};
constexpr Group kEscGroups[] = {kEscBindings};
constexpr Group kCxGroups[] = {kCxBindings};
constexpr Group kCx4Groups[] = {kCx4Bindings};
constexpr Group kHelpGroups[] = {kHelpBindings};
constexpr Group kDiredGroups[] = {kListControl, kDiredLetters, kSpecialKeys};
constexpr Group kBlistGroups[] = {kListControl, kBlistLetters, kSpecialKeys};
constexpr Group kAbGroups[] = {kAbBindings};

// Each row gives name, capacity in elements, default command, ranges and binding groups. Rows must
// keep the order of the map table, which is also read by index, as with MAP_FUNDAMENTAL. A to_map
// target must match a row name exactly and may come later: "c-x prefix" refers to the row after
// it. Except for "overwrite", which has no ranges, each row uses its full capacity, so adding a
// range means raising the number.
constexpr MapData kMaps[] = {
    {"*", 6, "self-insert-command", kStarRanges, kStarGroups},
    {"fill", 2, "rescan", kWrapRanges, kWrapGroups},
    {"indent", 1, "rescan", kIndentRanges, kIndentGroups},
    {"C", 3, "rescan", kCRanges, kCGroups},
    {"overwrite", 1, "rescan", {}, {}},
    {"esc prefix", 8, "rescan", kEscRanges, kEscGroups},
    {"c-x prefix", 6, "rescan", kCxRanges, kCxGroups},
    {"c-x 4 prefix", 2, "rescan", kCx4Ranges, kCx4Groups},
    {"help", 2, "rescan", kHelpRanges, kHelpGroups},
    {"dired", 7, "rescan", kDiredRanges, kDiredGroups},
    {"blist", 6, "rescan", kBlistRanges, kBlistGroups},
    {"modified-fill", 2, "rescan", kWrapRanges, kWrapGroups},
    {"ww", 2, "rescan", kWrapRanges, kWrapGroups},
    {"ab", 1, "rescan", kAbRanges, kAbGroups},
    {"apropos", 6, "self-insert-command", kStarRanges, kAproposGroups},
};

// Catches a missing or surplus row, but not two rows in the wrong order.
static_assert(std::size(kMaps) == MAP_COUNT, "one plan per named map");

// Evaluated while compiling, so a ninth range in "esc prefix" with capacity 8 stops the build. It
// compares counts only; overlapping or unsorted ranges pass.
constexpr bool ranges_fit_capacity() {
  for (const MapData& m : kMaps) {
    // The cast keeps the comparison signed, as capacity is an int and size() is not.
    if (static_cast<int>(m.ranges.size()) > m.capacity) return false;
  }
  return true;
}
static_assert(ranges_fit_capacity());

}  // namespace

// The span refers to a constant array with static storage, so callers may keep it for the whole
// run.
std::span<const MapData> initial_map_data() { return kMaps; }

}  // namespace quern
