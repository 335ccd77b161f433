#!/usr/bin/env bash
# Whole-program benchmarks: `wqrn --batch` against everyday tools on the same
# files in the same run. Runs of the tools alternate; each figure is the
# median of RUNS runs, with the peak memory /usr/bin/time reports.
#
#   bench/compare.sh                 every row
#   RUNS=9 bench/compare.sh          more runs per figure (at least 5)
#   ONLY=open bench/compare.sh       only the rows whose title contains "open"
#   ONLY=save bench/compare.sh       (the replace and filter rows all save too)
#
# Environment: BUILD (build directory, default build), DATA (where the test
# files are made, default $BUILD/bench-data). vim and Emacs are timed only
# when they are installed; nothing is installed for them.
set -uo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."

RUNS=${RUNS:-5}
((RUNS < 5)) && RUNS=5
BUILD=${BUILD:-build}
DATA=${DATA:-$BUILD/bench-data}
ONLY=${ONLY:-}

scripts/deps.sh || exit 1
if [ ! -x /usr/bin/time ]; then
  echo "compare.sh: /usr/bin/time is missing (Debian package time)" >&2
  exit 1
fi
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUERN_TERMINAL=ON >/dev/null || exit 1
fi
cmake --build "$BUILD" --target wqrn quern_bench_data >/dev/null || { echo "compare.sh: build failed" >&2; exit 1; }
echo "Making the test files in $DATA (kept for later runs)..."
"$BUILD/quern_bench_data" "$DATA" || exit 1
DATA=$(realpath "$DATA")

WQRN=$(realpath "$BUILD/wqrn")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/quern-compare-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/home"
export QNHOME="$WORK/home"  # no startup file of the user's changes what is measured
COPY="$WORK/copy0"
HAVE_VIM=$(command -v vim || true)
HAVE_EMACS=$(command -v emacs || true)

# One timed run: sets T (milliseconds), M (peak resident kilobytes) and RC.
timed() {
  local start end
  start=$EPOCHREALTIME
  eval "/usr/bin/time -f %M -o \"\$WORK/mem\" $1" </dev/null >/dev/null 2>"$WORK/err"
  RC=$?
  end=$EPOCHREALTIME
  T=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", (b - a) * 1000 }')
  M=$(tail -n 1 "$WORK/mem")
  [[ "$M" =~ ^[0-9]+$ ]] || M=0
}

calc() { awk "BEGIN { printf \"%.3f\", $1 }"; }

median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Contenders of the current row: names, untimed set-up commands, timed commands.
NAMES=()
SETUPS=()
CMDS=()
add() { NAMES+=("$1"); SETUPS+=("$2"); CMDS+=("$3"); }

# Results kept for the summary: "row|name" -> median ms, and peak KB.
declare -A MEDIAN PEAK

# Runs the contenders of the row alternately, RUNS times each, and prints
# medians, peak memory and the ratio of Quern to each of them.
run_row() {
  local title=$1 file=$2
  if [ -n "$ONLY" ] && [[ "$title" != *"$ONLY"* ]]; then return; fi
  local n=${#NAMES[@]} i r
  local -a times mems
  for ((i = 0; i < n; i++)); do times[i]=""; mems[i]=0; done
  for ((r = 0; r < RUNS; r++)); do
    # Alternate the order too, so that no tool always runs after the same one.
    for ((k = 0; k < n; k++)); do
      if ((r % 2)); then i=$((n - 1 - k)); else i=$k; fi
      [ -n "${SETUPS[i]}" ] && eval "${SETUPS[i]}" >/dev/null 2>&1
      timed "${CMDS[i]}"
      # grep finds nothing on purpose (status 1); any other failure is reported.
      if ((RC != 0)) && ! [[ "${NAMES[i]}" == grep* && RC -eq 1 ]]; then
        echo "compare.sh: '${NAMES[i]}' failed (status $RC): $(head -c 300 "$WORK/err")" >&2
      fi
      times[i]="${times[i]} $T"
      ((M > mems[i])) && mems[i]=$M
    done
  done
  local bytes lines
  bytes=$(stat -c %s "$file")
  lines=$(wc -l <"$file")
  local key="$title, $(basename "$file")"
  printf '\n== %s (%.1f MB, %d lines)\n' "$key" "$(calc "$bytes / 1048576")" "$lines"
  printf '%-34s %10s %10s %12s\n' "tool" "median ms" "peak MB" "Quern/tool"
  local quern
  quern=$(echo "${times[0]}" | median)
  for ((i = 0; i < n; i++)); do
    local m ratio
    m=$(echo "${times[i]}" | median)
    ratio=$(awk -v q="$quern" -v t="$m" 'BEGIN { printf (t > 0 ? "%.2f" : "-"), q / t }')
    printf '%-34s %10.1f %10.1f %12s\n' "${NAMES[i]}" "$m" "$(calc "${mems[i]} / 1024")" "$ratio"
    MEDIAN["$key|${NAMES[i]}"]=$m
    PEAK["$key|${NAMES[i]}"]=${mems[i]}
  done
  printf '%-34s %10s %10.2f\n' "Quern peak memory / file size" "" "$(calc "${mems[0]} * 1024 / $bytes")"
}

# Opening a file and ending: Quern reads every line into its buffer; the
# others read the file through once.
open_row() {
  local title=$1 F=$2
  NAMES=(); SETUPS=(); CMDS=()
  add "wqrn --batch FILE" "" "\"\$WQRN\" --batch \"$F\""
  add "cat FILE >/dev/null" "" "cat \"$F\""
  add "wc -l FILE" "" "wc -l \"$F\""
  add "grep -c -F zzqq FILE" "" "grep -c -F zzqq \"$F\""
  add "sed -n '\$=' FILE" "" "sed -n '\$=' \"$F\""
  [ -n "$HAVE_VIM" ] && add "vim -es (open, quit)" "" "vim -u NONE -i NONE -N -n -es -c 'q!' \"$F\""
  [ -n "$HAVE_EMACS" ] && add "emacs --batch (find-file)" "" "emacs -Q --batch --eval '(progn (find-file \"$F\") (kill-emacs 0))'"
  run_row "$title" "$F"
}

# Every run of a row that writes gets a file of its own, with nothing left to
# flush, so that no timed run pays for freeing the file of the run before
# (slow where the file system discards freed blocks). What a tool itself
# frees when it saves (sed and vim replace the file; Quern keeps the old one
# as the backup) stays in its time. The files go when the row is done.
COPIES=0
fresh_name() {
  COPIES=$((COPIES + 1))
  COPY="$WORK/copy$COPIES"
  sync
}
fresh_copy() {
  fresh_name
  cp "$1" "$COPY" && sync
}
drop_copies() {
  rm -f "$WORK"/copy*
  sync
}

# Opening a file, changing line N and saving it (the first save makes a
# backup: a second name for the old file, see src/files/backup.cpp). cp + sync
# is the floor for writing the file back safely.
change_row() {
  local title=$1 F=$2
  local N=$(($(wc -l <"$F") / 2))
  local fresh="fresh_copy \"$F\""
  NAMES=(); SETUPS=(); CMDS=()
  add "wqrn --batch (goto, insert, save)" "$fresh" "\"\$WQRN\" --batch \"\$COPY\" -x goto-line_$N -x insert-chars_X -x save-buffer"
  add "cp FILE COPY && sync COPY" "fresh_name" "sh -c 'cp \"\$1\" \"\$2\" && sync \"\$2\"' sh \"$F\" \"\$COPY\""
  add "sed -i 'Ns/^/X/'" "$fresh" "sed -i '${N}s/^/X/' \"\$COPY\""
  [ -n "$HAVE_VIM" ] && add "vim -es (Ns/^/X/, wq)" "$fresh" "vim -u NONE -i NONE -N -n -es -c '${N}s/^/X/' -c 'wq' \"\$COPY\""
  [ -n "$HAVE_EMACS" ] && add "emacs --batch (insert, save)" "$fresh" "emacs -Q --batch --eval \"(progn (find-file \\\"\$COPY\\\") (goto-char (point-min)) (forward-line $((N - 1))) (insert \\\"X\\\") (save-buffer) (kill-emacs 0))\""
  run_row "$title" "$F"
  same_as_sed "${CMDS[0]}" "sed -i '${N}s/^/X/' \"\$COPY\"" "$F"
  drop_copies
}

# Quern's file and sed's must be the same bytes, or the figures mean nothing.
same_as_sed() { # quern-command sed-command file [tool name]
  if [ -n "$ONLY" ] && [[ "$title" != *"$ONLY"* ]]; then return; fi
  cp "$3" "$COPY" && eval "$1" </dev/null >/dev/null 2>&1 && mv "$COPY" "$WORK/by-quern"
  cp "$3" "$COPY" && eval "$2" </dev/null >/dev/null 2>&1
  if cmp -s "$COPY" "$WORK/by-quern"; then
    echo "(Quern's saved file is byte for byte the file ${4:-sed} wrote)"
  else
    echo "compare.sh: Quern's saved file differs from ${4:-sed}'s" >&2
  fi
}

# Typing at the end of the one long line and saving.
type_end_row() {
  local title=$1 F=$2
  local fresh="fresh_copy \"$F\""
  NAMES=(); SETUPS=(); CMDS=()
  add "wqrn --batch (end, insert, save)" "$fresh" "\"\$WQRN\" --batch \"\$COPY\" -x end-of-line -x insert-chars_X -x save-buffer"
  add "sed -i 's/\$/X/'" "$fresh" "sed -i 's/\$/X/' \"\$COPY\""
  add "cp FILE COPY && sync COPY" "fresh_name" "sh -c 'cp \"\$1\" \"\$2\" && sync \"\$2\"' sh \"$F\" \"\$COPY\""
  [ -n "$HAVE_VIM" ] && add "vim -es (s/\$/X/, wq)" "$fresh" "vim -u NONE -i NONE -N -n -es -c 's/\$/X/' -c 'wq' \"\$COPY\""
  run_row "$title" "$F"
  same_as_sed "${CMDS[0]}" "${CMDS[1]}" "$F"
  drop_copies
}

# Replacing over the whole file and saving, against sed writing the changed
# file. Case code 11 (exact) is sed's matching; no backup, as sed makes none.
# A command's second answer follows a CR byte in its -x text.
replace_row() { # title file wqrn-commands sed-expression
  local title=$1 F=$2
  NAMES=(); SETUPS=(); CMDS=()
  add "wqrn --batch (replace, save)" "fresh_copy \"$F\"" "\"\$WQRN\" --batch \"\$COPY\" -x make-backup-files -x 'set-case 11' $3 -x save-buffer"
  add "sed $4 FILE > OUT" "fresh_name" "sed $4 \"$F\" > \"\$COPY\""
  run_row "$title" "$F"
  same_as_sed "${CMDS[0]}" "sed $4 \"$F\" > \"\$COPY\"" "$F"
  drop_copies
}

# Filtering lines out and saving, against grep -v writing the rest.
flush_row() { # title file word
  local title=$1 F=$2
  NAMES=(); SETUPS=(); CMDS=()
  add "wqrn --batch (flush-lines, save)" "fresh_copy \"$F\"" "\"\$WQRN\" --batch \"\$COPY\" -x make-backup-files -x 'set-case 11' -x 'flush-lines $3' -x save-buffer"
  add "grep -v $3 FILE > OUT" "fresh_name" "grep -v $3 \"$F\" > \"\$COPY\""
  run_row "$title" "$F"
  same_as_sed "${CMDS[0]}" "grep -v $3 \"$F\" > \"\$COPY\"" "$F" "grep -v"
  drop_copies
}

# Counting the matches of a regular expression over the whole file.
count_row() { # title file regex
  local title=$1 F=$2
  NAMES=(); SETUPS=(); CMDS=()
  add "wqrn --batch (count-matches)" "" "\"\$WQRN\" --batch \"$F\" -x 'set-case 11' -x 'count-matches $3'"
  add "grep -oE ... FILE | wc -l" "" "sh -c 'grep -oE \"\$1\" \"\$2\" | wc -l' sh '$3' \"$F\""
  run_row "$title" "$F"
  if [ -n "$ONLY" ] && [[ "$title" != *"$ONLY"* ]]; then return; fi
  local ours theirs
  ours=$("$WQRN" --batch "$F" -x 'set-case 11' -x "count-matches $3" 2>&1 >/dev/null </dev/null | sed -n "s/.* found \([0-9]*\) times.*/\1/p" | tail -n 1)
  theirs=$(grep -oE "$3" "$F" | wc -l)
  if [ "$ours" = "$theirs" ]; then
    echo "(Quern counted $ours matches, as grep did)"
  else
    echo "compare.sh: Quern counted '$ours' matches, grep $theirs" >&2
  fi
}

echo "wqrn: $WQRN; $RUNS runs per figure; $(nproc) cores; load $(cut -d' ' -f1-3 /proc/loadavg)"
cat "$DATA"/*.txt >/dev/null  # warm page cache for everyone

open_row "open and end" "$DATA/src100.txt"
open_row "open and end" "$DATA/src10.txt"
open_row "open and end, CR LF" "$DATA/crlf10.txt"
open_row "open and end, one 5 MB line" "$DATA/line5.txt"
change_row "open, change one line, save" "$DATA/src100.txt"
change_row "open, change one line, save" "$DATA/src10.txt"
change_row "open, change one line, save, CR LF" "$DATA/crlf10.txt"
type_end_row "open, type at the end of the 5 MB line, save" "$DATA/line5.txt"
replace_row "replace-string buffer -> window, save" "$DATA/words100.txt" "-x \$'replace-string buffer\\rwindow'" "'s/buffer/window/g'"
replace_row "regex replace [a-z]+_[0-9]+ -> ID, save" "$DATA/words100.txt" \
  "-x 'regex-set-mode 1' -x \$'replace-string [a-z]+_[0-9]+\\rID'" "-E 's/[a-z]+_[0-9]+/ID/g'"
count_row "count-matches [a-z]+_[0-9]+" "$DATA/words100.txt" '[a-z]+_[0-9]+'
flush_row "flush-lines zebra (1 line in 10), save" "$DATA/words100.txt" zebra

# The targets, from the rows above.
target() { # label value limit
  local verdict
  verdict=$(awk -v v="$2" -v l="$3" 'BEGIN { print (v <= 0 ? "no figure" : v <= l ? "met" : "SHORT") }')
  printf '%-62s %6.2f  (target <= %s)  %s\n' "$1" "$2" "$3" "$verdict"
}
ratio() { awk -v a="${MEDIAN[$1]:-0}" -v b="${MEDIAN[$2]:-0}" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }'; }
if [ -z "$ONLY" ]; then
  echo
  echo "== Targets"
  target "open and end 100 MB: Quern / cat" "$(ratio 'open and end, src100.txt|wqrn --batch FILE' 'open and end, src100.txt|cat FILE >/dev/null')" 5
  bytes=$(stat -c %s "$DATA/src100.txt")
  target "peak memory, 100 MB file: Quern / file size" "$(calc "${PEAK['open and end, src100.txt|wqrn --batch FILE']:-0} * 1024 / $bytes")" 1.8
  target "open, change, save 100 MB: Quern / (cp + sync)" \
    "$(ratio 'open, change one line, save, src100.txt|wqrn --batch (goto, insert, save)' 'open, change one line, save, src100.txt|cp FILE COPY && sync COPY')" 2
  target "5 MB line, open: Quern / sed -n" \
    "$(ratio 'open and end, one 5 MB line, line5.txt|wqrn --batch FILE' "open and end, one 5 MB line, line5.txt|sed -n '\$=' FILE")" 2
  target "5 MB line, type at end, save: Quern / sed -i" \
    "$(ratio 'open, type at the end of the 5 MB line, save, line5.txt|wqrn --batch (end, insert, save)' "open, type at the end of the 5 MB line, save, line5.txt|sed -i 's/\$/X/'")" 2
  W=words100.txt
  target "replace-string buffer -> window, save: Quern / sed" \
    "$(ratio "replace-string buffer -> window, save, $W|wqrn --batch (replace, save)" "replace-string buffer -> window, save, $W|sed 's/buffer/window/g' FILE > OUT")" 1
  target "regex replace, save: Quern / sed -E" \
    "$(ratio "regex replace [a-z]+_[0-9]+ -> ID, save, $W|wqrn --batch (replace, save)" "regex replace [a-z]+_[0-9]+ -> ID, save, $W|sed -E 's/[a-z]+_[0-9]+/ID/g' FILE > OUT")" 1
  target "count-matches: Quern / grep -oE | wc -l" \
    "$(ratio "count-matches [a-z]+_[0-9]+, $W|wqrn --batch (count-matches)" "count-matches [a-z]+_[0-9]+, $W|grep -oE ... FILE | wc -l")" 1.5
  target "flush-lines 1 in 10, save: Quern / grep -v" \
    "$(ratio "flush-lines zebra (1 line in 10), save, $W|wqrn --batch (flush-lines, save)" "flush-lines zebra (1 line in 10), save, $W|grep -v zebra FILE > OUT")" 2
fi
