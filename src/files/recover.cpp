// Recovery: the *Unsaved* list made from a journal left by a crash, and the
// commands that read incremental copies back into their buffers.
#include "files/recover.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "core/buffer.h"
#include "core/buffer_text.h"
#include "core/editor.h"
#include "core/line.h"
#include "dispatch/command_table.h"
#include "display/display.h"
#include "display/window.h"
#include "edit/motion.h"
#include "files/fileio.h"
#include "files/filename.h"
#include "files/filestamp.h"
#include "files/incremental.h"
#include "files/journal.h"
#include "files/visit.h"
#include "minibuffer/echo.h"
#include "startup/startup.h"

namespace quern {
namespace {

constexpr std::string_view kUnsaved = "*Unsaved*";
constexpr std::string_view kShowListCommand = "switch-to-buffer-other-window";

constexpr std::string_view kExplanation[] = {
    "",
    "A Journal file has been found.  It lists the above files as",
    "unsaved with changes.  Another copy of Quern is running ",
    "OR there was a (crash?) bad exit from the last session.",
    "",
    "If you keep logging, the journal will be overwritten",
    "and you will not see this message again. Incremental",
    "files will still be available, so needed files can be",
    "recovered via M-x recover-file.",
    "",
    "(Double-click on a filename to recover.)",
};

bool own_regular_file(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

bool append_line(Buffer* bp, std::string_view text) {
  Line* lp = line_alloc(static_cast<int64_t>(text.size()));
  if (!lp) return false;
  if (!text.empty()) std::memcpy(lp->text(), text.data(), text.size());
  line_link_before(bp, bp->headerLine, lp);
  return true;
}

// Every window on the list shows it from the top, where the files are: the
// explanation under them may be longer than the window.
void point_to_list(Buffer* bp) {
  Line* first = bp->headerLine->next;
  bp->dotLine = first;
  bp->dotOffset = 0;
  for (EditorWindow* wp = ed().text.wheadp; wp; wp = wp->next) {
    if (wp->buffer != bp) continue;
    wp->topLine = wp->dotLine = first;
    wp->dotOffset = 0;
    wp->flags |= WF_HARD | WF_MODE | WF_MOVE;
  }
}

// The list shows the journal's lines as the list entries, read-only, with
// the dired keys where that mode exists.
void make_list(Buffer* bp) {
  KeyMaps& maps = ed().dispatch.maps;
  if (!maps.table.empty()) {
    bp->modes[0] = &maps.table[MAP_FUNDAMENTAL];
    bp->modeCount = 0;
    if (Mode* dired = map_find(maps, "dired")) bp->modes[++bp->modeCount] = dired;
  }
  forget_file_time(bp);
  bp->fileName.clear();
  bp->incName.clear();
  bp->flags |= BF_READONLY;
  bp->flags &= static_cast<uint8_t>(~(BF_CHANGED | BF_EDITED | BF_BACKUP));
  bp->stateFlags |= BF_INTERNAL;
  for (Line* lp = bp->headerLine->next; lp != bp->headerLine; lp = lp->next) lp->flags |= LINE_LISTED;
}

}  // namespace

int recover_path(const std::string& typed, int flags) {
  std::string path = expand_file_name(typed);
  if (!not_a_directory(path)) return FALSE;
  TextState& t = ed().text;
  Buffer* bp = file_buffer(path);
  if (!bp) {
    echo_message("Failed to find buffer %s!", {path});
    return FALSE;
  }
  int status = show_buffer_here(bp);
  if (status != TRUE) return status;
  if (bp->fileName.empty()) bp->fileName = path;
  const std::string fileName = bp->fileName;
  std::string inc = incremental_name(fileName);
  if (inc.empty() || !trusted_copy(inc, fileName)) {
    echo_message("Can not find/open incremental file");
    bp->incName.clear();
    return FALSE;
  }
  int64_t line = line_number(bp, t.curwp->dotLine);
  bool wasReadOnly = bp->flags & BF_READONLY;
  // The copy is what is read, so it is not this run's to delete on the way.
  // Unsaved changes in the buffer are still asked about before they go.
  bp->flags &= static_cast<uint8_t>(~BF_EDITED);
  bp->stateFlags &= static_cast<uint8_t>(~BF_INCFILE);
  status = read_step(bp, inc, flags, false);
  bp->fileName = fileName;
  bp->incName = inc;
  if (status != TRUE) {
    store_file_time(fileName, bp);
    return status;
  }
  // The copy now belongs to this buffer: the next pass writes over it, and
  // the journal lists it.
  bp->stateFlags |= BF_INCFILE;
  store_file_time(fileName, bp);
  bp->flags |= BF_CHANGED | BF_EDITED;
  if (is_read_only_file(fileName)) bp->flags |= BF_READONLY;
  if (line > 0) goto_line_number(line);
  mark_windows(WF_MODE);
  if (wasReadOnly && !(bp->flags & BF_READONLY) && ask_yes_or_no("File not readonly; set readonly") == 1)
    bp->flags |= BF_READONLY;
  return TRUE;
}

int recover_file(int flags, int n) {
  std::string path;
  int status = ask_file_name("Revert to incremental of: ", ed().text.curbp->fileName, path);
  if (status != TRUE) return status;
  return recover_path(path, flags);
}

int recover_all_files(int flags, int n) {
  Buffer* list = buffer_find(kUnsaved, false);
  if (!list) {
    echo_message("Change log not found; nothing to recover.");
    return FALSE;
  }
  // Only the journal's own lines name files; each path is handed over whole,
  // never typed.
  std::vector<std::string> paths;
  for (Line* lp = list->headerLine->next; lp != list->headerLine; lp = lp->next) {
    if (!(lp->flags & LINE_LISTED)) continue;
    if (auto path = journal_line_path(line_string(lp))) paths.push_back(*path);
  }
  // A file without a copy (the crash came before its first copy was
  // written) does not keep the others from being recovered; a refusal stops.
  int result = TRUE;
  for (const std::string& path : paths) {
    int status = recover_path(path, flags);
    if (status == ABORT) return status;
    if (status != TRUE) result = status;
  }
  return result;
}

int crash_check(int flags, int n) {
  if (!journal_on()) return TRUE;
  std::string path = journal_path();
  // Only a journal of this user's own is read.
  if (path.empty() || !own_regular_file(path)) return TRUE;
  Buffer* bp = buffer_find(kUnsaved, true);
  if (!bp) {
    echo_message("Failed to create incremental log buffer.");
    return FALSE;
  }
  bp->flags &= static_cast<uint8_t>(~BF_CHANGED);
  if (read_file_to_buffer(bp, path) != FILE_OK) {
    echo_message("Failed to create incremental log buffer.");
    return FALSE;
  }
  make_list(bp);
  // The list goes into another window; the files named on the command line
  // are still read into the current one.
  if (EditorWindow* wp = buffer_display(bp, false)) {
    wp->topLine = bp->headerLine->next;
    wp->flags |= WF_HARD | WF_MODE;
  }
  return crash_dolog(FF_RAND, 1);
}

int crash_dolog(int flags, int n) {
  Buffer* bp = buffer_find(kUnsaved, false);
  if (!bp) return FALSE;
  FileState& f = ed().files;
  if (f.journalClaimed) return TRUE;
  bp->flags &= static_cast<uint8_t>(~BF_READONLY);
  for (std::string_view text : kExplanation) append_line(bp, text);
  bp->flags |= BF_READONLY;
  bp->stateFlags |= BF_INTERNAL;
  bp->flags &= static_cast<uint8_t>(~(BF_CHANGED | BF_BACKUP | BF_EDITED));
  point_to_list(bp);
  if (ed().display.rows > 0) update();
  if (ask_question(FF_MENU, "Continue to log all changed files", false, false) == MB_YES) {
    f.journalClaimed = true;
    StartupState& s = ed().startup;
    // Shown again once the command line's files are in, where that command exists.
    CommandFn show = command_by_name(kShowListCommand);
    if (show && show != cmd_not_available && s.phase < 3 && s.commands.size() < STARTUP_COMMANDS_MAX)
      s.commands.push_back({true, std::string(kShowListCommand) + " " + std::string(kUnsaved)});
    return TRUE;
  }
  // The old journal stays for the next start; the list goes after this command.
  journal_turn_off();
  bp->flags |= BF_TEMPORARY;
  ++ed().text.popupBuffers;
  return TRUE;
}

void autosave_end_of_run() {
  if (ed().dispatch.quitFlag == 2) return;
  delete_journal();
  for (Buffer* bp = ed().text.bheadp; bp; bp = bp->next) remove_incremental(bp);
}

}  // namespace quern
