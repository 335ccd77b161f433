// The table of named commands, sorted by name in byte order for the halving search.
#include "dispatch/command_table.h"

#include <iterator>

#include "core/buffer_commands.h"
#include "core/buffer_list.h"
#include "core/buffer_state.h"
#include "core/registers.h"
#include "core/undo.h"
#include "dispatch/binding.h"
#include "dispatch/loop.h"
#include "dispatch/macro.h"
#include "display/mouse.h"
#include "display/scroll.h"
#include "display/switches.h"
#include "display/window.h"
#include "edit/abbrev.h"
#include "display/window_states.h"
#include "edit/center.h"
#include "edit/clipboard.h"
#include "edit/fill.h"
#include "display/window_commands.h"
#include "edit/insdel.h"
#include "edit/match.h"
#include "edit/modes.h"
#include "edit/paragraph.h"
#include "edit/print.h"
#include "edit/motion.h"
#include "edit/rectangle.h"
#include "edit/region.h"
#include "edit/region_commands.h"
#include "edit/tabs.h"
#include "edit/words.h"
#include "edit/yank.h"
#include "external/compile.h"
#include "external/grep.h"
#include "external/mail.h"
#include "external/shell_commands.h"
#include "files/autosave.h"
#include "files/backup.h"
#include "files/extmodes.h"
#include "files/dired.h"
#include "files/lineends.h"
#include "files/recover.h"
#include "files/reread.h"
#include "files/save.h"
#include "files/visit.h"
#include "frontend/popup_menu.h"
#include "frontend/toolbar.h"
#include "minibuffer/echo.h"
#include "minibuffer/help.h"
#include "search/replace.h"
#include "search/search_commands.h"
#include "startup/environment.h"
#include "startup/eval.h"
#include "startup/hints.h"
#include "startup/quit.h"

namespace quern {

// Takes the two ints of a command without naming them, because neither the flags nor the count
// changes the outcome. The message tells the user why nothing happened, and FALSE tells the caller
// that the command failed.
int cmd_not_available(int, int) {
  echo_message("This function not available.");
  return FALSE;
}

// Stands behind "%-zzzzz", which the initial maps bind to krefresh. A real function is needed
// there: a null pointer in the table means that the name has no command, and run_command_by_name
// would then report no match.
int cmd_nothing(int, int) { return TRUE; }

namespace {

// Rows are in byte order, where a blank sorts before "-", "-" before digits, and digits before
// letters: "c-x 4 prefix" precedes "c-x prefix", and both precede "call-last-kbd-macro". The four
// rows with a null function are names of key maps. Several functions appear under two names, such
// as compile under "compile" and "make". Names stay in lower case because execute_extended_command
// lowers what was typed before looking it up. A new command needs its row in the sorted place and
// a higher COMMAND_COUNT.
constexpr CommandEntry kCommands[] = {
    {"%-crash-check", crash_check},
    {"%-crash-dolog", crash_dolog},
    {"%-dired-find-file", dired_find_file},
    {"%-dired-view", dired_view},
    {"%-efile", efile},
    {"%-mouse", percent_mouse},
    {"%-shootme", shoot_me},
    {"%-zzzzz", cmd_nothing},
    {"abbrev-mode", abbrev_mode},
    {"add-abbrev", add_abbrev},
    {"add-file-extension", add_file_extension},
    {"add-separator-to-popup", add_separator_to_popup},
    {"add-space-to-toolbar", add_space_to_toolbar},
    {"add-to-popup", add_to_popup},
    {"add-to-toolbar", add_to_toolbar},
    {"align-indented", align_indented},
    {"append-region-to-buffer", append_region_to_buffer},
    {"apropos", apropos},
    {"auto-append", auto_append},
    {"auto-fill-mode", auto_fill_mode},
    {"auto-indent-mode", auto_indent_mode},
    {"auto-modified-fill-mode", auto_modified_fill_mode},
    {"back-to-indentation", back_to_indentation},
    {"backward-char", backward_char},
    {"backward-kill-word", backward_kill_word},
    {"backward-paragraph", backward_paragraph},
    {"backward-sexp", backward_sexp},
    {"backward-word", backward_word},
    {"beginning-of-buffer", beginning_of_buffer},
    {"beginning-of-line", beginning_of_line},
    {"blink-match", blink_match},
    {"blink-matching-paren", cmode},
    {"buffer-flush-undo", buffer_flush_undo},
    {"bury-buffer", bury_buffer},
    {"c-indent-off", c_indent_off},
    {"c-indent-on", c_indent_on},
    {"c-x 4 prefix", nullptr},
    {"c-x prefix", nullptr},
    {"call-last-kbd-macro", call_last_kbd_macro},
    {"capitalize-word", capitalize_word},
    {"center-line", center_line},
    {"center-region", center_region},
    {"clear-popup", clear_popup},
    {"clear-rectangle", clear_rectangle},
    {"clear-toolbar", clear_toolbar},
    {"cmode", cmode},
    {"compile", compile},
    {"compile-auto-save", compile_auto_save},
    {"copy-rectangle", copy_rectangle},
    {"copy-region-as-kill", copy_region_as_kill},
    {"copy-region-to-buffer", copy_region_to_buffer},
    {"copy-region-to-clipboard", copy_region_to_clipboard},
    {"count-lines-region", count_region_words},
    {"count-matches", count_matches},
    {"count-region-words", count_region_words},
    {"cursor-to-bottom", cursor_to_bottom},
    {"cursor-to-center", cursor_to_center},
    {"cursor-to-top", cursor_to_top},
    {"default-popup", default_popup},
    {"default-toolbar", default_toolbar},
    {"define-key", define_key},
    {"del-file-extension", del_file_extension},
    {"delay-file-read", delay_file_read},
    {"delete-backward-char", delete_backward_char},
    {"delete-blank-lines", delete_blank_lines},
    {"delete-char", delete_char},
    {"delete-horizontal-space", delete_horizontal_space},
    {"delete-indentation", delete_indentation},
    {"delete-line", delete_line},
    {"delete-other-windows", delete_other_windows},
    {"delete-rectangle", delete_rectangle},
    {"delete-window", delete_window},
    {"describe-bindings", describe_bindings},
    {"describe-function", describe_function},
    {"describe-key-briefly", describe_key_briefly},
    {"digit-argument", digit_argument},
    {"dired", dired},
    {"dired-other-window", dired_other_window},
    {"dired-single-column", dired_single_column},
    {"disable-autosave-on-buffer", disable_autosave_on_buffer},
    {"display-filename", display_filename},
    {"display-time", display_time},
    {"downcase-region", downcase_region},
    {"downcase-word", downcase_word},
    {"edit-abbrevs", edit_abbrevs},
    {"egrep", egrep},
    {"end-kbd-macro", end_kbd_macro},
    {"end-of-buffer", end_of_buffer},
    {"end-of-line", end_of_line},
    {"enlarge-window", enlarge_window},
    {"esc prefix", nullptr},
    {"eval-expression", eval_expression},
    {"exchange-point-and-mark", exchange_point_and_mark},
    {"execute-extended-command", execute_extended_command},
    {"expand-abbrev", expand_abbrev},
    {"fill-paragraph", fill_paragraph},
    {"fill-region", fill_region},
    {"fill-region-as-paragraph", fill_region_as_paragraph},
    {"find-all-files", find_all_files},
    {"find-alternative-file", find_alternative_file},
    {"find-file", find_file},
    {"find-file-other-window", find_file_other_window},
    {"find-first-change", find_first_change},
    {"find-next-change", find_next_change},
    {"flush-lines", flush_lines},
    {"forward-char", forward_char},
    {"forward-paragraph", forward_paragraph},
    {"forward-sexp", forward_sexp},
    {"forward-word", forward_word},
    {"global-set-key", global_set_key},
    {"global-unset-key", global_unset_key},
    {"goto-bookmark", goto_bookmark},
    {"goto-char", goto_char},
    {"goto-line", goto_line},
    {"goto-match", goto_match},
    {"half-tab", half_tab},
    {"hard-tab", hard_tab},
    {"help", nullptr},
    {"help-help", help_help},
    {"hide-toolbar", hide_toolbar},
    {"insert-buffer", insert_buffer},
    {"insert-chars", insert_chars},
    {"insert-date", insert_date},
    {"insert-file", insert_file},
    {"insert-filename", insert_filename},
    {"insert-newline-with-wrap", insert_newline_with_wrap},
    {"insert-time", insert_time},
    {"insert-with-wrap", insert_with_wrap},
    {"isearch-backward", isearch_backward},
    {"isearch-forward", isearch_forward},
    {"just-one-space", just_one_space},
    {"keep-lines", keep_lines},
    {"keyboard-quit", keyboard_quit},
    {"kill-abbrevs", kill_abbrevs},
    {"kill-buffer", kill_buffer},
    {"kill-current-buffer", kill_current_buffer},
    {"kill-kbd-macro", kill_kbd_macro},
    {"kill-line", kill_line},
    {"kill-paragraph", kill_paragraph},
    {"kill-rectangle", kill_rectangle},
    {"kill-region", kill_region},
    {"kill-region-to-clipboard", kill_region_to_clipboard},
    {"kill-velm", kill_velm},
    {"kill-whole-line", kill_whole_line},
    {"kill-word", kill_word},
    {"line-to-bottom", line_to_bottom},
    {"line-to-top", line_to_top},
    {"list-abbrevs", list_abbrevs},
    {"list-buffers", list_buffers},
    {"list-key-names", list_key_names},
    {"load-buffer", load_buffer},
    {"load-file", load_file},
    {"load-kbd-macros", load_kbd_macros},
    {"local-set-key", local_set_key},
    {"local-unset-key", local_unset_key},
    {"mail", mail},
    {"make", compile},
    {"make-backup-files", make_backup_files},
    {"mark-whole-buffer", mark_whole_buffer},
    {"minimize-window", minimize_window},
    {"name-last-kbd-macro", name_last_kbd_macro},
    {"negative-argument", negative_argument},
    {"newline", newline},
    {"newline-and-indent", newline_and_indent},
    {"next-buffer-in-list", next_buffer_in_list},
    {"next-error", next_error},
    {"next-line", next_line},
    {"open-line", open_line},
    {"open-rectangle", open_rectangle},
    {"other-window", other_window},
    {"overwrite-mode", overwrite_mode},
    {"point-to-register", point_to_register},
    {"pop-and-execute-kbd-macro", pop_and_execute_kbd_macro},
    {"pop-kbd-macro", pop_kbd_macro},
    {"popup-menu", popup_menu},
    {"prefix-region", prefix_region},
    {"previous-buffer-in-list", previous_buffer_in_list},
    {"previous-error", previous_error},
    {"previous-line", previous_line},
    {"previous-window", previous_window},
    {"print-buffer", print_buffer},
    {"print-file", print_file},
    {"print-file-exit", print_file_exit},
    {"print-region", print_region},
    {"promote-kbd-macro", promote_kbd_macro},
    {"query-on-subtask-done", query_on_subtask_done},
    {"query-replace", query_replace},
    {"query-save-buffers", query_save_buffers},
    {"quoted-insert", quoted_insert},
    {"read-abbrev-file", read_abbrev_file},
    {"recenter", recenter},
    {"recover-all-files", recover_all_files},
    {"recover-file", recover_file},
    {"rectangle", rectangle},
    {"redraw-display", redraw_display},
    {"regex-isearch-backward", regex_isearch_backward},
    {"regex-isearch-forward", regex_isearch_forward},
    {"regex-query-replace", regex_query_replace},
    {"regex-search-again", regex_search_again},
    {"regex-search-backward", regex_search_backward},
    {"regex-search-forward", regex_search_forward},
    {"regex-set-mode", regex_set_mode},
    {"register-to-point", register_to_point},
    {"remove-from-popup", remove_from_popup},
    {"remove-from-toolbar", remove_from_toolbar},
    {"replace-string", replace_string},
    {"reread-all-changed-files", reread_all_changed_files},
    {"reread-file", reread_file},
    {"reread-log-file", reread_log_file},
    {"rescan", rescan},
    {"restore-window-state", restore_window_state},
    {"restore-window-state-from-file", restore_window_state_from_file},
    {"revert-buffer", reread_file},
    {"revert-to-incremental", recover_file},
    {"save-all-buffers", save_all_buffers},
    {"save-buffer", save_buffer},
    {"save-buffers-kill-velm", save_buffers_kill_velm},
    {"save-kbd-macros", save_kbd_macros},
    {"save-some-buffers", save_some_buffers},
    {"save-window-state", save_window_state},
    {"save-window-state-to-file", save_window_state_to_file},
    {"scroll-down", scroll_down},
    {"scroll-left", scroll_left},
    {"scroll-one-line-down", scroll_one_line_down},
    {"scroll-one-line-up", scroll_one_line_up},
    {"scroll-other-window", scroll_other_window},
    {"scroll-right", scroll_right},
    {"scroll-up", scroll_up},
    {"search-again", search_again},
    {"search-backward", search_backward},
    {"search-forward", search_forward},
    {"self-insert-command", self_insert_command},
    {"set-autosave-inc", set_autosave_inc},
    {"set-autosave-on-lose-focus", set_autosave_on_lose_focus},
    {"set-bg-color", set_bg_color},
    {"set-bookmark", set_bookmark},
    {"set-case", set_case},
    {"set-default-mode", set_default_mode},
    {"set-doubleclick", set_doubleclick},
    {"set-env", set_env},
    {"set-fg-color", set_text_color},
    {"set-fg2-color", set_touched_text_color},
    {"set-fg3-color", set_fg3_color},
    {"set-fg4-color", set_fg4_color},
    {"set-fill-column", set_fill_column},
    {"set-fill-position", set_fill_position},
    {"set-fill-prefix", set_fill_prefix},
    {"set-find-after-replace", set_find_after_replace},
    {"set-focus-click", set_focus_click},
    {"set-font", set_font},
    {"set-horizontal-scroll", set_horizontal_scroll},
    {"set-isearch-wrap", set_isearch_wrap},
    {"set-keypad", set_keypad},
    {"set-kill-ring", set_kill_ring},
    {"set-mark-command", set_mark_command},
    {"set-mark-select", set_mark_select},
    {"set-pending-delete", set_pending_delete},
    {"set-popup-button", set_popup_button},
    {"set-reread", set_reread},
    {"set-search-all-buffers", set_search_all_buffers},
    {"set-search-highlight", set_search_highlight},
    {"set-select-highlight", set_select_highlight},
    {"set-tab-stop", set_tab_stop},
    {"set-text-color", set_text_color},
    {"set-touched-text-color", set_touched_text_color},
    {"set-use-tab", set_use_tab},
    {"set-window-color", set_bg_color},
    {"set-window-pos", set_window_pos},
    {"set-window-size", set_window_size},
    {"set-window-title", set_window_title},
    {"set-windows-clipboard-active", set_windows_clipboard_active},
    {"set-write-cr", set_write_cr},
    {"set-yarrow", set_yarrow},
    {"set-yield-rate", set_yield_rate},
    {"shell-command", shell_command},
    {"shell-window", shell_window},
    {"shift-region-left", shift_region_left},
    {"shift-region-right", shift_region_right},
    {"show-current-position", show_current_position},
    {"show-env", show_env},
    {"show-filename", show_filename},
    {"show-region", show_region},
    {"show-toolbar", show_toolbar},
    {"shrink-window", shrink_window},
    {"simple-buffer-diff", simple_buffer_diff},
    {"soft-tab", soft_tab},
    {"sort-region-lines", sort_region_lines},
    {"split-window-vertically", split_window_vertically},
    {"start-kbd-macro", start_kbd_macro},
    {"string-rectangle", string_rectangle},
    {"string-search", string_search},
    {"string-search-replace", string_search_replace},
    {"strip-trailing-blanks-in-region", strip_trailing_blanks_in_region},
    {"switch-to-buffer", switch_to_buffer},
    {"switch-to-buffer-other-window", switch_to_buffer_other_window},
    {"tabify", tabify},
    {"toggle-abbrev-insert", toggle_abbrev_insert},
    {"toggle-beep", toggle_beep},
    {"toggle-check-file-timestamp", toggle_check_file_timestamp},
    {"toggle-doublespace-on-fill", toggle_doublespace_on_fill},
    {"toggle-extended", toggle_extended},
    {"toggle-file-read-only", toggle_file_read_only},
    {"toggle-flush-undo", toggle_flush_undo},
    {"toggle-just-write-newline", toggle_just_write_newline},
    {"toggle-make-backups", make_backup_files},
    {"toggle-minimize-job-window", toggle_minimize_job_window},
    {"toggle-modified-state", toggle_modified_state},
    {"toggle-mouse-paste-where", toggle_mouse_paste_where},
    {"toggle-read-only", toggle_read_only},
    {"toggle-show-linenumber", toggle_show_linenumber},
    {"toggle-show-touched-lines", toggle_show_touched_lines},
    {"toggle-smooth-scroll", toggle_smooth_scroll},
    {"toggle-visible-bell", toggle_visible_bell},
    {"tolby-twiddle", tolby_twiddle},
    {"transpose-chars", transpose_chars},
    {"transpose-words", transpose_words},
    {"undo", undo},
    {"undo-high-threshold", undo_high_threshold},
    {"universal-argument", universal_argument},
    {"untabify", untabify},
    {"upcase-region", upcase_region},
    {"upcase-word", upcase_word},
    {"velm-version", velm_version},
    {"view-file", view_file},
    {"what-cursor-position", what_cursor_position},
    {"what-line", what_line},
    {"win-dired", win_dired},
    {"win-exec", win_exec},
    {"win-hints", win_hints},
    {"win-list-buffers", win_list_buffers},
    {"win-list-buffers-on-top", win_list_buffers_on_top},
    {"windows-help", windows_help},
    {"word-wrap-mode", word_wrap_mode},
    {"write-abbrev-file", write_abbrev_file},
    {"write-file", write_file},
    {"write-region", write_region},
    {"yank", yank},
    {"yank-from-clipboard", yank_from_clipboard},
    {"yank-pop", yank_pop},
    {"yank-rectangle", yank_rectangle},
    {"zap-to-char", zap_to_char},
};

// command_find takes its bound from COMMAND_COUNT and not from the array. A count that is too
// small would leave the last rows out of reach, and one that is too large would let a probe read
// past the end, so the two must agree exactly.
static_assert(std::size(kCommands) == COMMAND_COUNT, "the command table has 341 names");

// command_find discards part of the table after each comparison, so a single row out of place
// could hide itself or its neighbours. Checking each row against the one before it is enough,
// since the order carries over from pair to pair. It runs at compile time and costs nothing at
// startup.
constexpr bool names_strictly_increasing() {
  for (size_t i = 1; i < std::size(kCommands); ++i) {
    // The strict comparison rejects equal names as well as wrong order; with a repeated name,
    // which row is found would depend on the probes. It orders bytes as compare does in
    // command_find, and the two must stay the same.
    if (!(kCommands[i - 1].name < kCommands[i].name)) return false;
  }
  return true;
}
static_assert(names_strictly_increasing(), "command names are sorted in byte order, without repeats");

// The largest power of two not above the table size: the first step of the search.
constexpr int first_step() {
  // Doubles while the next power still fits: with 341 names it goes 1, 2, 4 and so on to 256, then
  // stops because 512 is more than 341.
  int step = 1;
  while (step * 2 <= COMMAND_COUNT) step *= 2;
  return step;
}
// From 256 the steps down to 1 add up to 511, so each index from 1 to 340 can be reached as a sum
// of steps. The value holds for tables of 256 to 511 names; outside that span the build stops here
// and the number has to be changed, while the search itself adapts through first_step.
static_assert(first_step() == 256);

}  // namespace

// Hands out the first row without a length, so a caller walking the table must stop at
// COMMAND_COUNT. The indexes returned by command_find apply to it. A caller must also expect a
// null fn in the four rows that name maps.
const CommandEntry* command_table() { return kCommands; }

// Returns the index of `name`, found by adding ever smaller powers of two to `base`, which is
// either 0 or the index of a row that sorts before `name`. For "zap-to-char", at index 340, the
// probe at 256 moves the base, 384 is past the end, 320 moves it, 352 is past the end, 336 moves
// it, 344 is past the end, and 340 matches. Without a match the result is -1, or a neighbouring
// row if `nearest` is set.
int command_find(std::string_view name, bool nearest) {
  int base = 0;
  // The step is halved on each pass whether or not the base moved, and integer division takes it
  // from 1 to 0, which ends the loop. With 341 names that makes at most nine comparisons.
  for (int step = first_step(); step > 0; step /= 2) {
    int probe = base + step;
    // The table size is not a power of two, so a probe can land past the last row. Such a probe
    // counts as too high: the base stays put and the next, smaller step is tried. Leaving the loop
    // here instead would lose the rows near the end.
    if (probe >= COMMAND_COUNT) continue;
    // One three-way comparison serves both the test for a match and the choice of direction.
    int cmp = name.compare(kCommands[probe].name);
    if (cmp == 0) return probe;
    // The base moves only onto rows that sort before the name. When the name sorts before the
    // probed row, the base stays and the smaller steps search below that row.
    if (cmp > 0) base = probe;
  }
  // A probe is always at least 1, because the step is never below 1 inside the loop, so row 0 has
  // not been compared yet and needs its own test.
  if (name == kCommands[0].name) return 0;
  // By now the base is the last row that sorts before the name, or 0 if the name sorts before the
  // whole table, as an empty name does. A name beyond the last row gives 340. With `nearest` the
  // result is therefore a valid index but no proof of a match, and the caller has to compare the
  // name itself.
  return nearest ? base : -1;
}

// Gives null in two cases: the name is unknown, or it is one of the four map names. Callers make
// use of both. bind_named goes on to look for a map when no command is found, which is how a key
// becomes a prefix by name, and run_command_by_name reports no match and returns -1.
CommandFn command_by_name(std::string_view name) {
  int i = command_find(name);
  // The index must be tested before it is used, since a miss is -1.
  return i < 0 ? nullptr : kCommands[i].fn;
}

namespace {

// Commands that keys can be bound to but that a user cannot name. They are kept out of kCommands,
// so M-x and the binding commands, which look names up with command_by_name, do not find them. The
// names must match those used in bindings.cpp letter for letter; a misspelt one is not caught by
// the compiler and simply yields null. This table is searched from start to end, so its order is
// free and it does not count towards COMMAND_COUNT.
constexpr CommandEntry kUnnamed[] = {
    {"~blist-kill", blist_kill},
    {"~blist-only", blist_only},
    {"~blist-save", blist_save},
    {"~blist-select", blist_select},
    {"~c-closing-bracket", c_closing_bracket},
    {"~dired-delete", dired_delete},
    {"~dired-mark", dired_mark},
    {"~dired-refresh", dired_refresh},
    {"~dired-sort", dired_sort},
    {"~extended-key-runner", extended_key_runner},
    {"~list-help", list_help},
};

}  // namespace

// Compares the whole name, including the leading "~". It does not fall back on kCommands, so a
// caller that may hold either kind of name has to ask command_by_name too.
CommandFn unnamed_command(std::string_view name) {
  for (const CommandEntry& e : kUnnamed)
    if (e.name == name) return e.fn;
  // Null means that the name is not in this table; it says nothing about kCommands.
  return nullptr;
}

// The reverse of unnamed_command. Together with command_name it covers both tables, as neither of
// the two looks into the other's. The view refers to a string literal in the table, so it stays
// valid for the whole run.
std::string_view unnamed_command_name(CommandFn fn) {
  // The test of fn makes a null pointer give the empty result, whatever the rows hold.
  for (const CommandEntry& e : kUnnamed)
    if (fn && e.fn == fn) return e.name;
  return {};
}

// Turns a function back into a name. The table is sorted by name and not by function, so this has
// to walk it row by row, unlike command_find.
std::string_view command_name(CommandFn fn) {
  // The four map names have no command; a null pointer names none of them.
  if (fn == nullptr) return {};
  // Where a function has several names, the first in byte order wins: cmode comes back as
  // "blink-matching-paren", and reread_file as "reread-file" rather than "revert-buffer". Adding
  // an alias that sorts earlier therefore changes the name reported for a command.
  for (const CommandEntry& e : kCommands) {
    if (e.fn == fn) return e.name;
  }
  // Also the result for the functions in kUnnamed, none of which has a row in kCommands. Callers
  // must test for an empty view before showing the name.
  return {};
}

}  // namespace quern
