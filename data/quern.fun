apropos
    Lists every command whose name contains a word, with the keys of the
    global map that run it.
call-last-kbd-macro
    Plays the last keyboard macro; with an argument, that many times.
define-key
    Binds a key sequence in a named map to a command or to a map.
describe-bindings
    Lists the bindings of the current buffer's modes and of the global map.
describe-function
    Shows the description of a command from this file.
describe-key-briefly
    Reads a key sequence and tells which command it runs.
digit-argument
    Begins a numeric argument with the digit typed (M-0 .. M-9).
end-kbd-macro
    Ends the definition of a keyboard macro (C-x ).
eval-expression
    Reads a command line and evaluates it as the startup file would.
execute-extended-command
    Reads a command name, with completion, and runs it (M-x).
global-set-key
    Binds a key sequence in the global map to a command.
global-unset-key
    Returns a key of the global map to its default.
help
    See help-help.
help-help
    Reads one more key and runs the help command for it: a apropos,
    b describe-bindings, c describe-key-briefly, d list-key-names,
    f describe-function.
keyboard-quit
    Cancels the command in progress, or ends an active selection (C-g).
kill-kbd-macro
    Deletes a named keyboard macro.
kill-velm
    Ends the editor, asking first when changes would be lost.
list-key-names
    Lists the names of the special keys.
load-buffer
    Evaluates every line of the current buffer as a command line.
load-file
    Evaluates every line of a file as a command line.
load-kbd-macros
    Reads named keyboard macros from a macro file.
local-set-key
    Binds a key sequence in the map of the current buffer's newest mode.
local-unset-key
    Returns a key of the current buffer's newest mode to its default.
name-last-kbd-macro
    Gives the last keyboard macro a name and keeps it in the list of
    named macros.
negative-argument
    Begins a negative numeric argument (M--).
pop-and-execute-kbd-macro
    Makes a named keyboard macro the current one and plays it.
pop-kbd-macro
    Makes a named keyboard macro the current one.
promote-kbd-macro
    Moves a named keyboard macro to the front of the list.
quoted-insert
    Inserts the next key as it is; up to three octal digits give a
    character by its code (C-q).
rescan
    Looks a key up in the next mode down; the default of mode maps.
save-buffers-kill-velm
    Offers to save changed buffers, then ends the editor (C-x C-c).
save-kbd-macros
    Writes the named keyboard macros to a macro file.
self-insert-command
    Inserts the key typed; with an argument, that many times.
start-kbd-macro
    Begins the definition of a keyboard macro (C-x ().
toggle-extended
    Switches whether M-x offers the last command name as its answer.
toggle-visible-bell
    Switches between the sound and a flash of the screen for the bell.
universal-argument
    Begins a numeric argument: 4, times 4 for each repetition, or the
    digits that follow (C-u).
velm-version
    Shows the version of the editor.
windows-help
    Lists every command with its keys.
