// The three extension groups and what they do to a visited buffer.
#include "files/extmodes.h"

#include <algorithm>

#include "core/charclass.h"
#include "core/editor.h"
#include "edit/answer.h"
#include "edit/modes.h"
#include "minibuffer/echo.h"
#include "minibuffer/prompt.h"

namespace quern {
namespace {

constexpr int ANSWER_SIZE = 128;

ExtensionState& ext() {
  ExtensionState& s = ed().extensions;
  if (!s.filled) {
    s.groups[EXT_C] = {"h", "c", "cpp", "hpp"};
    s.groups[EXT_FILL] = {"txt", "doc"};
    s.groups[EXT_CRLF] = {"ini", "bat", "sys"};
    s.filled = true;
  }
  return s;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(to_lower(static_cast<unsigned char>(c)));
  return out;
}

int group_of(std::string_view e) {
  for (int g = 0; g < EXT_GROUPS; ++g) {
    const auto& list = ext().groups[static_cast<size_t>(g)];
    if (std::find(list.begin(), list.end(), e) != list.end()) return g;
  }
  return -1;
}

// Reads "group,extension": the group index and the extension in lower case.
// FALSE with a message when the answer has another form.
int read_extension(std::string_view verb, int& group, std::string& extension) {
  std::string answer;
  // A line of the startup file is taken whole, so that one too long for the
  // prompt is refused rather than cut into another extension.
  if (answer_take_queued(answer)) {
    if (answer.empty()) return FALSE;
    if (answer.size() > ANSWER_SIZE - 2) {
      echo_message("Extension too long");
      return FALSE;
    }
  } else {
    set_prompt_default("C,cxx", false);
    int status = answer_read("%sextension - mode(C, F or S),ext: ", ANSWER_SIZE, answer, {verb});
    if (status != TRUE) return status;
  }
  size_t at = 1;
  while (at < answer.size() && (answer[at] == ' ' || answer[at] == '\t')) ++at;
  if (answer.size() < 2 || answer[at] != ',') {
    echo_message("Expected a group, a comma and an extension");
    return FALSE;
  }
  switch (answer[0]) {
    case 'C': case 'c': group = EXT_C; break;
    case 'F': case 'f': group = EXT_FILL; break;
    case 'S': case 's': group = EXT_CRLF; break;
    default:
      echo_message("Unknown group!");
      return FALSE;
  }
  size_t from = answer.find_first_not_of(" \t", at + 1);
  size_t to = from == std::string::npos ? from : answer.find_first_of(" \t", from);
  extension = from == std::string::npos ? std::string() : lower(answer.substr(from, to == std::string::npos ? to : to - from));
  if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
  bool bad = extension.empty();
  for (char ch : extension) bad = bad || static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F || ch == '/' || ch == '.';
  if (bad) {
    echo_message("Expected a group, a comma and an extension");
    return FALSE;
  }
  return TRUE;
}

}  // namespace

std::string file_extension(std::string_view path) {
  size_t slash = path.rfind('/');
  std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = last.rfind('.');
  return dot == std::string_view::npos ? std::string() : lower(last.substr(dot + 1));
}

void apply_extension_modes(Buffer* bp, std::string_view path) {
  std::string e = file_extension(path);
  if (e.empty()) return;
  switch (group_of(e)) {
    case EXT_C:
      // Once per buffer: visiting the file again leaves C mode as the user set it.
      if (!(bp->flags & BF_EXTMODE)) mode_toggle(bp, FF_DIGIT, 1, "C");
      bp->flags |= BF_EXTMODE;
      break;
    case EXT_FILL:
      buffer_auto_fill_mode(bp, FF_DIGIT, 1);
      break;
    case EXT_CRLF:
      // A file that was read keeps its own line ends, so that it is written
      // back as it came; a new or empty one gets CR LF.
      if (bp->headerLine->next == bp->headerLine) bp->stateFlags |= BF_CRLF;
      break;
    default:
      break;
  }
}

std::string same_mode_pattern() {
  int g = group_of(file_extension(ed().text.curbp->fileName));
  if (g < 0) return {};
  std::string out;
  for (const std::string& e : ext().groups[static_cast<size_t>(g)]) out += (out.empty() ? "*." : ";*.") + e;
  return out;
}

int add_file_extension(int flags, int n) {
  int group = 0;
  std::string e;
  int status = read_extension("Add ", group, e);
  if (status != TRUE) return status;
  ext().groups[static_cast<size_t>(group)].push_back(e);
  return TRUE;
}

int del_file_extension(int flags, int n) {
  int group = 0;
  std::string e;
  int status = read_extension("Remove ", group, e);
  if (status != TRUE) return status;
  auto& list = ext().groups[static_cast<size_t>(group)];
  auto it = std::find(list.begin(), list.end(), e);
  if (it == list.end()) {
    echo_message("[No Match!]");
    return FALSE;
  }
  list.erase(it);
  return TRUE;
}

}  // namespace quern
