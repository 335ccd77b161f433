// The search and incremental search commands.
#pragma once
#include <string_view>

namespace quern {

int search_forward(int flags, int n);
int search_backward(int flags, int n);
int search_again(int flags, int n);
int regex_search_forward(int flags, int n);
int regex_search_backward(int flags, int n);
int regex_search_again(int flags, int n);
int regex_set_mode(int flags, int n);
int set_case(int flags, int n);
int set_search_highlight(int flags, int n);
int set_search_all_buffers(int flags, int n);
int set_find_after_replace(int flags, int n);
int string_search(int flags, int n);

int isearch_forward(int flags, int n);
int isearch_backward(int flags, int n);
int regex_isearch_forward(int flags, int n);
int regex_isearch_backward(int flags, int n);
int set_isearch_wrap(int flags, int n);

// Reads a new search pattern with the search prompt built from `word`
// ("Search Forward", "Query replace", ...): TRUE when the pattern was
// replaced, FALSE for an empty answer, ABORT when aborted.
int read_search_pattern(std::string_view word);
// " (casemode)" when the case code matters for the next search, else "".
const char* search_case_note();

}  // namespace quern
