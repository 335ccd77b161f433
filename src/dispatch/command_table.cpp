// The table of named commands, sorted by name in byte order for the halving search.
#include "dispatch/command_table.h"

#include <iterator>

#include "dispatch/binding.h"
#include "dispatch/loop.h"
#include "dispatch/macro.h"
#include "display/scroll.h"
#include "display/window.h"
#include "minibuffer/echo.h"
#include "startup/eval.h"
#include "startup/quit.h"

namespace quern {

int cmd_not_available(int, int) {
  echo_message("This function not available.");
  return FALSE;
}

int cmd_nothing(int, int) { return TRUE; }

namespace {

// Commands that are not written yet share one stand-in; building a command
// means replacing its `unbuilt` here.
constexpr CommandFn unbuilt = cmd_not_available;

constexpr CommandEntry kCommands[] = {
    {"%-crash-check", unbuilt},
    {"%-crash-dolog", unbuilt},
    {"%-dired-find-file", unbuilt},
    {"%-dired-view", unbuilt},
    {"%-efile", unbuilt},
    {"%-mouse", unbuilt},
    {"%-shootme", unbuilt},
    {"%-zzzzz", cmd_nothing},
    {"abbrev-mode", unbuilt},
    {"add-abbrev", unbuilt},
    {"add-file-extension", unbuilt},
    {"add-separator-to-popup", unbuilt},
    {"add-space-to-toolbar", unbuilt},
    {"add-to-popup", unbuilt},
    {"add-to-toolbar", unbuilt},
    {"align-indented", unbuilt},
    {"append-region-to-buffer", unbuilt},
    {"apropos", unbuilt},
    {"auto-append", unbuilt},
    {"auto-fill-mode", unbuilt},
    {"auto-indent-mode", unbuilt},
    {"auto-modified-fill-mode", unbuilt},
    {"back-to-indentation", unbuilt},
    {"backward-char", unbuilt},
    {"backward-kill-word", unbuilt},
    {"backward-paragraph", unbuilt},
    {"backward-sexp", unbuilt},
    {"backward-word", unbuilt},
    {"beginning-of-buffer", unbuilt},
    {"beginning-of-line", unbuilt},
    {"blink-match", unbuilt},
    {"blink-matching-paren", unbuilt},
    {"buffer-flush-undo", unbuilt},
    {"bury-buffer", unbuilt},
    {"c-indent-off", unbuilt},
    {"c-indent-on", unbuilt},
    {"c-x 4 prefix", nullptr},
    {"c-x prefix", nullptr},
    {"call-last-kbd-macro", call_last_kbd_macro},
    {"capitalize-word", unbuilt},
    {"center-line", unbuilt},
    {"center-region", unbuilt},
    {"clear-popup", unbuilt},
    {"clear-rectangle", unbuilt},
    {"clear-toolbar", unbuilt},
    {"cmode", unbuilt},
    {"compile", unbuilt},
    {"compile-auto-save", unbuilt},
    {"copy-rectangle", unbuilt},
    {"copy-region-as-kill", unbuilt},
    {"copy-region-to-buffer", unbuilt},
    {"copy-region-to-clipboard", unbuilt},
    {"count-lines-region", unbuilt},
    {"count-matches", unbuilt},
    {"count-region-words", unbuilt},
    {"cursor-to-bottom", cursor_to_bottom},
    {"cursor-to-center", cursor_to_center},
    {"cursor-to-top", cursor_to_top},
    {"default-popup", unbuilt},
    {"default-toolbar", unbuilt},
    {"define-key", define_key},
    {"del-file-extension", unbuilt},
    {"delay-file-read", unbuilt},
    {"delete-backward-char", unbuilt},
    {"delete-blank-lines", unbuilt},
    {"delete-char", unbuilt},
    {"delete-horizontal-space", unbuilt},
    {"delete-indentation", unbuilt},
    {"delete-line", unbuilt},
    {"delete-other-windows", delete_other_windows},
    {"delete-rectangle", unbuilt},
    {"delete-window", delete_window},
    {"describe-bindings", unbuilt},
    {"describe-function", unbuilt},
    {"describe-key-briefly", unbuilt},
    {"digit-argument", digit_argument},
    {"dired", unbuilt},
    {"dired-other-window", unbuilt},
    {"dired-single-column", unbuilt},
    {"disable-autosave-on-buffer", unbuilt},
    {"display-filename", unbuilt},
    {"display-time", unbuilt},
    {"downcase-region", unbuilt},
    {"downcase-word", unbuilt},
    {"edit-abbrevs", unbuilt},
    {"egrep", unbuilt},
    {"end-kbd-macro", end_kbd_macro},
    {"end-of-buffer", unbuilt},
    {"end-of-line", unbuilt},
    {"enlarge-window", enlarge_window},
    {"esc prefix", nullptr},
    {"eval-expression", eval_expression},
    {"exchange-point-and-mark", unbuilt},
    {"execute-extended-command", execute_extended_command},
    {"expand-abbrev", unbuilt},
    {"fill-paragraph", unbuilt},
    {"fill-region", unbuilt},
    {"fill-region-as-paragraph", unbuilt},
    {"find-all-files", unbuilt},
    {"find-alternative-file", unbuilt},
    {"find-file", unbuilt},
    {"find-file-other-window", unbuilt},
    {"find-first-change", unbuilt},
    {"find-next-change", unbuilt},
    {"flush-lines", unbuilt},
    {"forward-char", unbuilt},
    {"forward-paragraph", unbuilt},
    {"forward-sexp", unbuilt},
    {"forward-word", unbuilt},
    {"global-set-key", global_set_key},
    {"global-unset-key", global_unset_key},
    {"goto-bookmark", unbuilt},
    {"goto-char", unbuilt},
    {"goto-line", unbuilt},
    {"goto-match", unbuilt},
    {"half-tab", unbuilt},
    {"hard-tab", unbuilt},
    {"help", nullptr},
    {"help-help", unbuilt},
    {"hide-toolbar", unbuilt},
    {"insert-buffer", unbuilt},
    {"insert-chars", unbuilt},
    {"insert-date", unbuilt},
    {"insert-file", unbuilt},
    {"insert-filename", unbuilt},
    {"insert-newline-with-wrap", unbuilt},
    {"insert-time", unbuilt},
    {"insert-with-wrap", unbuilt},
    {"isearch-backward", unbuilt},
    {"isearch-forward", unbuilt},
    {"just-one-space", unbuilt},
    {"keep-lines", unbuilt},
    {"keyboard-quit", keyboard_quit},
    {"kill-abbrevs", unbuilt},
    {"kill-buffer", unbuilt},
    {"kill-current-buffer", unbuilt},
    {"kill-kbd-macro", kill_kbd_macro},
    {"kill-line", unbuilt},
    {"kill-paragraph", unbuilt},
    {"kill-rectangle", unbuilt},
    {"kill-region", unbuilt},
    {"kill-region-to-clipboard", unbuilt},
    {"kill-velm", kill_velm},
    {"kill-whole-line", unbuilt},
    {"kill-word", unbuilt},
    {"line-to-bottom", line_to_bottom},
    {"line-to-top", line_to_top},
    {"list-abbrevs", unbuilt},
    {"list-buffers", unbuilt},
    {"list-key-names", unbuilt},
    {"load-buffer", load_buffer},
    {"load-file", load_file},
    {"load-kbd-macros", load_kbd_macros},
    {"local-set-key", local_set_key},
    {"local-unset-key", local_unset_key},
    {"mail", unbuilt},
    {"make", unbuilt},
    {"make-backup-files", unbuilt},
    {"mark-whole-buffer", unbuilt},
    {"minimize-window", unbuilt},
    {"name-last-kbd-macro", name_last_kbd_macro},
    {"negative-argument", negative_argument},
    {"newline", unbuilt},
    {"newline-and-indent", unbuilt},
    {"next-buffer-in-list", unbuilt},
    {"next-error", unbuilt},
    {"next-line", unbuilt},
    {"open-line", unbuilt},
    {"open-rectangle", unbuilt},
    {"other-window", other_window},
    {"overwrite-mode", unbuilt},
    {"point-to-register", unbuilt},
    {"pop-and-execute-kbd-macro", pop_and_execute_kbd_macro},
    {"pop-kbd-macro", pop_kbd_macro},
    {"popup-menu", unbuilt},
    {"prefix-region", unbuilt},
    {"previous-buffer-in-list", unbuilt},
    {"previous-error", unbuilt},
    {"previous-line", unbuilt},
    {"previous-window", previous_window},
    {"print-buffer", unbuilt},
    {"print-file", unbuilt},
    {"print-file-exit", unbuilt},
    {"print-region", unbuilt},
    {"promote-kbd-macro", promote_kbd_macro},
    {"query-on-subtask-done", unbuilt},
    {"query-replace", unbuilt},
    {"query-save-buffers", unbuilt},
    {"quoted-insert", quoted_insert},
    {"read-abbrev-file", unbuilt},
    {"recenter", recenter},
    {"recover-all-files", unbuilt},
    {"recover-file", unbuilt},
    {"rectangle", unbuilt},
    {"redraw-display", redraw_display},
    {"regex-isearch-backward", unbuilt},
    {"regex-isearch-forward", unbuilt},
    {"regex-query-replace", unbuilt},
    {"regex-search-again", unbuilt},
    {"regex-search-backward", unbuilt},
    {"regex-search-forward", unbuilt},
    {"regex-set-mode", unbuilt},
    {"register-to-point", unbuilt},
    {"remove-from-popup", unbuilt},
    {"remove-from-toolbar", unbuilt},
    {"replace-string", unbuilt},
    {"reread-all-changed-files", unbuilt},
    {"reread-file", unbuilt},
    {"reread-log-file", unbuilt},
    {"rescan", rescan},
    {"restore-window-state", unbuilt},
    {"restore-window-state-from-file", unbuilt},
    {"revert-buffer", unbuilt},
    {"revert-to-incremental", unbuilt},
    {"save-all-buffers", unbuilt},
    {"save-buffer", unbuilt},
    {"save-buffers-kill-velm", save_buffers_kill_velm},
    {"save-kbd-macros", save_kbd_macros},
    {"save-some-buffers", unbuilt},
    {"save-window-state", unbuilt},
    {"save-window-state-to-file", unbuilt},
    {"scroll-down", scroll_down},
    {"scroll-left", scroll_left},
    {"scroll-one-line-down", scroll_one_line_down},
    {"scroll-one-line-up", scroll_one_line_up},
    {"scroll-other-window", scroll_other_window},
    {"scroll-right", scroll_right},
    {"scroll-up", scroll_up},
    {"search-again", unbuilt},
    {"search-backward", unbuilt},
    {"search-forward", unbuilt},
    {"self-insert-command", self_insert_command},
    {"set-autosave-inc", unbuilt},
    {"set-autosave-on-lose-focus", unbuilt},
    {"set-bg-color", unbuilt},
    {"set-bookmark", unbuilt},
    {"set-case", unbuilt},
    {"set-default-mode", unbuilt},
    {"set-doubleclick", unbuilt},
    {"set-env", unbuilt},
    {"set-fg-color", unbuilt},
    {"set-fg2-color", unbuilt},
    {"set-fg3-color", unbuilt},
    {"set-fg4-color", unbuilt},
    {"set-fill-column", unbuilt},
    {"set-fill-position", unbuilt},
    {"set-fill-prefix", unbuilt},
    {"set-find-after-replace", unbuilt},
    {"set-focus-click", unbuilt},
    {"set-font", unbuilt},
    {"set-horizontal-scroll", set_horizontal_scroll},
    {"set-isearch-wrap", unbuilt},
    {"set-keypad", unbuilt},
    {"set-kill-ring", unbuilt},
    {"set-mark-command", unbuilt},
    {"set-mark-select", unbuilt},
    {"set-pending-delete", unbuilt},
    {"set-popup-button", unbuilt},
    {"set-reread", unbuilt},
    {"set-search-all-buffers", unbuilt},
    {"set-search-highlight", unbuilt},
    {"set-select-highlight", unbuilt},
    {"set-tab-stop", unbuilt},
    {"set-text-color", unbuilt},
    {"set-touched-text-color", unbuilt},
    {"set-use-tab", unbuilt},
    {"set-window-color", unbuilt},
    {"set-window-pos", unbuilt},
    {"set-window-size", unbuilt},
    {"set-window-title", unbuilt},
    {"set-windows-clipboard-active", unbuilt},
    {"set-write-cr", unbuilt},
    {"set-yarrow", unbuilt},
    {"set-yield-rate", unbuilt},
    {"shell-command", unbuilt},
    {"shell-window", unbuilt},
    {"shift-region-left", unbuilt},
    {"shift-region-right", unbuilt},
    {"show-current-position", unbuilt},
    {"show-env", unbuilt},
    {"show-filename", unbuilt},
    {"show-region", unbuilt},
    {"show-toolbar", unbuilt},
    {"shrink-window", shrink_window},
    {"simple-buffer-diff", unbuilt},
    {"soft-tab", unbuilt},
    {"sort-region-lines", unbuilt},
    {"split-window-vertically", split_window_vertically},
    {"start-kbd-macro", start_kbd_macro},
    {"string-rectangle", unbuilt},
    {"string-search", unbuilt},
    {"string-search-replace", unbuilt},
    {"strip-trailing-blanks-in-region", unbuilt},
    {"switch-to-buffer", unbuilt},
    {"switch-to-buffer-other-window", unbuilt},
    {"tabify", unbuilt},
    {"toggle-abbrev-insert", unbuilt},
    {"toggle-beep", unbuilt},
    {"toggle-check-file-timestamp", unbuilt},
    {"toggle-doublespace-on-fill", unbuilt},
    {"toggle-extended", toggle_extended},
    {"toggle-file-read-only", unbuilt},
    {"toggle-flush-undo", unbuilt},
    {"toggle-just-write-newline", unbuilt},
    {"toggle-make-backups", unbuilt},
    {"toggle-minimize-job-window", unbuilt},
    {"toggle-modified-state", unbuilt},
    {"toggle-mouse-paste-where", unbuilt},
    {"toggle-read-only", unbuilt},
    {"toggle-show-linenumber", unbuilt},
    {"toggle-show-touched-lines", unbuilt},
    {"toggle-smooth-scroll", toggle_smooth_scroll},
    {"toggle-visible-bell", toggle_visible_bell},
    {"tolby-twiddle", unbuilt},
    {"transpose-chars", unbuilt},
    {"transpose-words", unbuilt},
    {"undo", unbuilt},
    {"undo-high-threshold", unbuilt},
    {"universal-argument", universal_argument},
    {"untabify", unbuilt},
    {"upcase-region", unbuilt},
    {"upcase-word", unbuilt},
    {"velm-version", unbuilt},
    {"view-file", unbuilt},
    {"what-cursor-position", unbuilt},
    {"what-line", unbuilt},
    {"win-dired", unbuilt},
    {"win-exec", unbuilt},
    {"win-hints", unbuilt},
    {"win-list-buffers", unbuilt},
    {"win-list-buffers-on-top", unbuilt},
    {"windows-help", unbuilt},
    {"word-wrap-mode", unbuilt},
    {"write-abbrev-file", unbuilt},
    {"write-file", unbuilt},
    {"write-region", unbuilt},
    {"yank", unbuilt},
    {"yank-from-clipboard", unbuilt},
    {"yank-pop", unbuilt},
    {"yank-rectangle", unbuilt},
    {"zap-to-char", unbuilt},
};

static_assert(std::size(kCommands) == COMMAND_COUNT, "the command table has 341 names");

constexpr bool names_strictly_increasing() {
  for (size_t i = 1; i < std::size(kCommands); ++i) {
    if (!(kCommands[i - 1].name < kCommands[i].name)) return false;
  }
  return true;
}
static_assert(names_strictly_increasing(), "command names are sorted in byte order, without repeats");

// The largest power of two not above the table size: the first step of the search.
constexpr int first_step() {
  int step = 1;
  while (step * 2 <= COMMAND_COUNT) step *= 2;
  return step;
}
static_assert(first_step() == 256);

}  // namespace

const CommandEntry* command_table() { return kCommands; }

int command_find(std::string_view name, bool nearest) {
  int base = 0;
  for (int step = first_step(); step > 0; step /= 2) {
    int probe = base + step;
    if (probe >= COMMAND_COUNT) continue;
    int cmp = name.compare(kCommands[probe].name);
    if (cmp == 0) return probe;
    if (cmp > 0) base = probe;
  }
  if (name == kCommands[0].name) return 0;
  return nearest ? base : -1;
}

CommandFn command_by_name(std::string_view name) {
  int i = command_find(name);
  return i < 0 ? nullptr : kCommands[i].fn;
}

CommandFn unnamed_command(std::string_view name) {
  static constexpr CommandEntry kUnnamed[] = {
      {"~extended-key-runner", extended_key_runner},
  };
  for (const CommandEntry& e : kUnnamed)
    if (e.name == name) return e.fn;
  return nullptr;
}

std::string_view command_name(CommandFn fn) {
  // The four map names have no command; a null pointer names none of them.
  if (fn == nullptr) return {};
  for (const CommandEntry& e : kCommands) {
    if (e.fn == fn) return e.name;
  }
  return {};
}

}  // namespace quern
