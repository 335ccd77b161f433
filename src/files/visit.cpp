// Finding, viewing and inserting files.
#include "files/visit.h"

#include "core/buffer.h"
#include "core/editor.h"
#include "core/undo.h"
#include "display/window.h"
#include "files/dired.h"
#include "files/extmodes.h"
#include "files/fileio.h"
#include "files/filename.h"
#include "files/filestamp.h"
#include "files/incremental.h"
#include "files/stale_temps.h"
#include "minibuffer/echo.h"
#include "minibuffer/prompt.h"

namespace quern {
namespace {

// Handed to the prompt by ask_file_name, and so shared by the commands here that ask for a name.
constexpr int FILE_ANSWER_SIZE = 512;

// After a read every window on the buffer starts at its top.
void windows_to_top(Buffer* bp) {
  Line* first = bp->headerLine->next;
  for (EditorWindow* wp = ed().text.wheadp; wp; wp = wp->next) {
    if (wp->buffer != bp) continue;
    wp->topLine = wp->dotLine = first;
    wp->dotOffset = 0;
    // A null mark means the window has none set; it stays null, so that a read does not make a
    // mark appear.
    if (wp->markLine) {
      wp->markLine = first;
      wp->markOffset = 0;
    }
    wp->flags |= WF_HARD | WF_MODE;
  }
}

// What a visit does after the read: the file's own read-only state and its time.
void after_visit_read(Buffer* bp, const std::string& path) {
  // The flag is set here but not cleared, so a buffer already read-only stays so when the file is
  // writable.
  if (is_read_only_file(path)) bp->flags |= BF_READONLY;
  apply_extension_modes(bp, path);
  // Also reached after a read that read_step gave up as refused; it returned then before storing a
  // time itself.
  store_file_time(path, bp);
  remove_stale_temps(path);
}

// Asks whether to read a file again that changed since it was read. A
// launcher request never throws unsaved changes away on its own: then the
// user is asked, not the request's queued answers.
bool reread_wanted(int flags, const Buffer* bp) {
  EchoState& e = ed().echo;
  if (!(bp->flags & BF_CHANGED) || !ed().launcher.serving)
    return ask_question(flags, "File changed on disk; reread", false, true) == MB_YES;
  const bool queued = e.answersFromQueue;
  const bool quiet = e.quiet;
  // With both settings off the question really reaches the user. They are put back below, so the
  // rest of the request goes on with its queued answers.
  e.answersFromQueue = false;
  e.quiet = false;
  const bool yes = ask_question(flags, "File changed on disk; reread", false, true) == MB_YES;
  e.answersFromQueue = queued;
  e.quiet = quiet;
  return yes;
}

// Shows `bp` in another window (splitting when there is only one) and makes
// it current there.
bool show_buffer_elsewhere(Buffer* bp) {
  EditorWindow* wp = buffer_display(bp, false);
  if (!wp) return false;
  // Window and buffer change together, because the read that follows goes into the current buffer.
  ed().text.curwp = wp;
  ed().text.curbp = bp;
  return true;
}

// The common end of the commands that read a file into another window.
int visit_elsewhere(const std::string& path, int flags, bool askToReread) {
  Buffer* bp = file_buffer(path);
  if (!bp || !show_buffer_elsewhere(bp)) return FALSE;
  // A buffer without a file name has nothing read into it yet and goes straight to the read. One
  // with a name is read again only when the file on disk has changed.
  if (!bp->fileName.empty()) {
    if (!file_changed_on_disk(bp)) return TRUE;
    if (askToReread && !reread_wanted(flags, bp)) return TRUE;
  }
  int status = read_step(bp, path, flags);
  // ABORT means the user kept the old text, so neither the flags nor the stored time may be made
  // to match the file.
  if (status != ABORT) after_visit_read(bp, path);
  return status;
}

}  // namespace

std::string make_buffer_name(std::string_view path, const Buffer* self) {
  std::string base(file_base_name(path));
  // Two long names that agree in their first 511 bytes become equal here and are then told apart
  // by number like any others.
  if (base.size() > 511) base.resize(511);
  auto taken = [self](const std::string& name) {
    Buffer* bp = buffer_find(name, false);
    return bp && bp != self;
  };
  if (!taken(base)) return base;
  // With "notes.txt" and "notes.txt<2>" both taken, the first pass fails and the second returns
  // "notes.txt<3>".
  for (int i = 2;; ++i) {
    std::string name = base + "<" + std::to_string(i) + ">";
    if (!taken(name)) return name;
  }
}

Buffer* find_file_buffer(std::string_view path) {
  for (Buffer* bp = ed().text.bheadp; bp; bp = bp->next)
    if (!(bp->flags & BF_TEMPORARY) && same_file(bp->fileName, path)) return bp;
  return nullptr;
}

Buffer* file_buffer(std::string_view path) {
  if (Buffer* bp = find_file_buffer(path)) return bp;
  // The name passed is a free one, so this makes a new buffer. With y/a.c open as "a.c", x/a.c
  // gets "a.c<2>" instead of the other file's buffer.
  return buffer_find(make_buffer_name(path), true);
}

int show_buffer_here(Buffer* bp) {
  TextState& t = ed().text;
  if (buffer_show(bp, t.curwp, 0) != TRUE) return FALSE;
  // Must come before the deferred read, which fills the current buffer.
  t.curbp = bp;
  return read_deferred_file(bp);
}

int read_deferred_file(Buffer* bp) {
  if (!(bp->stateFlags & BF_DEFERRED)) return TRUE;
  // Cleared before the read and whatever its result, so a read that fails or is refused is not
  // tried again each time the buffer is shown.
  bp->stateFlags &= static_cast<uint8_t>(~BF_DEFERRED);
  int status = read_step(bp, bp->fileName, 0);
  if (status != ABORT) after_visit_read(bp, bp->fileName);
  return status;
}

int read_step(Buffer* bp, const std::string& path, int flags, bool checkIncremental) {
  int status = buffer_clear(flags, bp);
  if (status != TRUE) return status;
  // The old text is gone: its stamp and its undo history say nothing about
  // what will be read.
  forget_file_time(bp);
  undo_discard(bp, false);
  // No buffer is passed: the text goes into the current one, which is why `bp` has to be current.
  // A refusal leaves it emptied, with its time and undo history gone.
  InsertResult r = insert_file_contents(path, true, false, false);
  if (r == InsertResult::Refused) return FALSE;
  // The text now in the buffer is the file's own, so it does not count as a change to be saved.
  bp->flags &= static_cast<uint8_t>(~(BF_CHANGED | BF_EDITED));
  bp->stateFlags &= static_cast<uint8_t>(~BF_INCFILE);
  // A text read only in part stays read-only even where the file is writable.
  if (r == InsertResult::Stopped)
    bp->stateFlags |= BF_PARTIAL;
  else
    bp->stateFlags &= static_cast<uint8_t>(~BF_PARTIAL);
  store_file_time(path, bp);
  windows_to_top(bp);
  if (checkIncremental) check_incremental(bp);
  // A stopped read gives FALSE although part of the text is in the buffer. Callers test for ABORT,
  // not for TRUE, so they still finish the visit for it.
  return r == InsertResult::Stopped ? FALSE : TRUE;
}

int visit_file(std::string_view typed, int flags) {
  std::string path = expand_file_name(typed);
  if (int dired = FALSE; handed_to_dired(path, dired)) return dired;
  Buffer* bp = file_buffer(path);
  if (!bp) return FALSE;
  // Noted before the buffer is shown, since showing it clears the flag. A deferred file has then
  // just been read and needs no check against the disk.
  bool wasDeferred = bp->stateFlags & BF_DEFERRED;
  int status = show_buffer_here(bp);
  if (status != TRUE || wasDeferred) return status;
  if (!bp->fileName.empty()) {
    if (!file_changed_on_disk(bp)) return TRUE;
    if (!reread_wanted(flags, bp)) return TRUE;
  }
  status = read_step(bp, path, flags);
  if (status != ABORT) after_visit_read(bp, path);
  return status;
}

int ask_file_name(std::string_view prompt, std::string_view start, std::string& path) {
  // Left out when the queue answers, so that the starting text is not mixed into a queued answer.
  if (!start.empty() && !ed().echo.answersFromQueue) set_prompt_default(start, false);
  std::string answer;
  int status = read_string_completing(prompt, answer, FILE_ANSWER_SIZE,
                                      COMPLETE_FILE | PROMPT_FRESH_LINE | PROMPT_CURSOR_HOME);
  if (status == PROMPT_ABORTED) return ABORT;
  if (status == PROMPT_EMPTY) return FALSE;
  // `path` is written only on success; after FALSE or ABORT it keeps what the caller had in it.
  path = expand_file_name(answer);
  return TRUE;
}

bool handed_to_dired(const std::string& path, int& status) {
  if (!is_directory(path)) return false;
  // Dired says why when it cannot list the directory.
  status = open_dired(path, false);
  return true;
}

// More than a test: a directory is opened in the directory editor on the way, and the result of
// that is dropped.
bool not_a_directory(const std::string& path) {
  int status = FALSE;
  return !handed_to_dired(path, status);
}

int find_file(int flags, int n) {
  bool alternative = flags & FF_RAND;
  Buffer* old = ed().text.curbp;
  std::string path;
  int status = alternative ? ask_file_name("Find alternative file: ", old->fileName, path)
                           : ask_file_name("Find file: ", current_directory_prefix(), path);
  if (status != TRUE) return status;
  if (int dired = FALSE; handed_to_dired(path, dired)) return dired;
  if (!alternative) return visit_file(path, flags);

  // The old buffer is emptied first, so that a user who will not give up its changes stops the
  // command before anything else happens.
  status = buffer_clear(flags, old);
  if (status != TRUE) return status;
  if (same_file(old->fileName, path)) {
    // The same file again: read it afresh into the same buffer.
    status = read_step(old, path, flags);
    if (status != ABORT) after_visit_read(old, path);
    return status;
  }
  status = visit_file(path, flags);
  Buffer* bp = ed().text.curbp;
  // The current buffer decides, not the status. If the visit never left the old buffer, that one
  // must stay; if a new one is shown, it replaces the old even when its read failed.
  if (bp == old) return status;
  // Other windows may still show the old buffer; they are moved to the new one before it is
  // removed.
  for (EditorWindow* wp = ed().text.wheadp; wp; wp = wp->next)
    if (wp->buffer == old) buffer_show(bp, wp, WF_FORCE | WF_HARD | WF_MODE);
  // Would otherwise point at a removed buffer.
  if (bp->altBuffer == old) bp->altBuffer = nullptr;
  buffer_remove(old);
  return status;
}

int find_alternative_file(int flags, int n) { return find_file(flags | FF_RAND, n); }

int find_file_other_window(int flags, int n) {
  std::string path;
  int status = ask_file_name("Find file in other window: ", current_directory_prefix(), path);
  if (status != TRUE) return status;
  if (int dired = FALSE; handed_to_dired(path, dired)) return dired;
  return visit_elsewhere(path, flags, true);
}

int efile(int flags, int n) {
  std::string path;
  // The empty start means that no directory is offered at this prompt.
  int status = ask_file_name("Find file in other window: ", {}, path);
  if (status != TRUE) return status;
  if (int dired = FALSE; handed_to_dired(path, dired)) return dired;
  // A changed file is read again without a question; unsaved changes are
  // still asked about by the read step.
  return visit_elsewhere(path, flags, false);
}

int find_all_files(int flags, int n) {
  std::string pattern;
  int status = ask_file_name("Find all files: ", current_directory_prefix(), pattern);
  if (status != TRUE) return status;
  if (int dired = FALSE; handed_to_dired(pattern, dired)) return dired;
  long long count = 0;
  std::vector<std::string> matches = match_files(pattern);
  // Moves to the pattern's directory only when something matched.
  if (!matches.empty()) set_current_directory(file_directory_part(pattern));
  for (const std::string& path : matches) {
    LineReader probe;
    if (probe.open(path) != FILE_OK) continue;  // unreadable files are left out
    // The first visit that fails or is stopped ends the command without a count; buffers visited
    // before it stay. A file already held unchanged returns TRUE and is counted too.
    if (visit_file(path, flags) != TRUE) return FALSE;
    ++count;
  }
  if (count > 0) {
    echo_message("Read %ld files.", {count});
    return TRUE;
  }
  // Reached when nothing matched or no match could be opened: the pattern is then visited as a
  // plain file name.
  echo_message("(File not found)");
  return visit_file(pattern, flags);
}

int view_file(int flags, int n) {
  std::string path;
  int status = ask_file_name("View file: ", current_directory_prefix(), path);
  if (status != TRUE) return status;
  if (int dired = FALSE; handed_to_dired(path, dired)) return dired;
  Buffer* bp = file_buffer(path);
  if (!bp || show_buffer_here(bp) != TRUE) return FALSE;
  if (!bp->fileName.empty() && (bp->flags & BF_CHANGED) &&
      ask_question(flags, format_message("Buffer '%s' modified, re-read", {bp->name}), false, false) != MB_YES)
    return FALSE;
  // The user has just agreed to lose the changes; with the flag off, read_step does not ask about
  // them again.
  bp->flags &= static_cast<uint8_t>(~BF_CHANGED);
  status = read_step(bp, path, flags);
  if (status == ABORT) return status;
  after_visit_read(bp, path);
  // Set after the read and for writable files too, where after_visit_read would leave the buffer
  // open to editing.
  bp->flags |= BF_READONLY;
  return status;
}

int insert_file(int flags, int n) {
  std::string path;
  int status = ask_file_name("Insert file: ", current_directory_prefix(), path);
  if (status != TRUE) return status;
  if (int dired = FALSE; handed_to_dired(path, dired)) return dired;
  // A stopped read counts as failure here as well. None of the bookkeeping of a visit follows, as
  // the buffer does not become this file's.
  return insert_file_contents(path, false, true, true) == InsertResult::Read ? TRUE : FALSE;
}

}  // namespace quern
