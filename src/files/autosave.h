// Autosave: every changed buffer is copied to its incremental file at the
// interval, when the editor loses the focus, and before a fatal end.
#pragma once

namespace quern {

// One autosave pass. `forced` passes run even with autosave off (the fatal
// end). Returns the number of buffers written.
int autosave(bool forced);
// One timer tick: a pass once the interval has gone by.
void autosave_tick();
// The editor lost the focus: a pass at the next tick, when asked for.
void autosave_focus_lost();
// A question, prompt or search is in the middle of the echo line: a pass
// then writes the copies without a word and rereads nothing.
bool autosave_quiet();

int set_autosave_inc(int flags, int n);
int disable_autosave_on_buffer(int flags, int n);
int set_autosave_on_lose_focus(int flags, int n);

}  // namespace quern
