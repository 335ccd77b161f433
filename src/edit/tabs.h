// Tabs and indentation: tab commands, the tab width and use-tabs settings,
// converting blanks to tabs and back, and the C indentation switch.
#pragma once

namespace quern {

int hard_tab(int flags, int n);
int soft_tab(int flags, int n);
int half_tab(int flags, int n);
int set_tab_stop(int flags, int n);
int set_use_tab(int flags, int n);
int tabify(int flags, int n);
int untabify(int flags, int n);
int align_indented(int flags, int n);
// With C indentation on, after a '}' was typed as the first text of its
// line: indents the line as the line of the matching '{'. TRUE when nothing
// needed doing.
int c_indent_closing_brace();

int c_indent_on(int flags, int n);
int c_indent_off(int flags, int n);

}  // namespace quern
