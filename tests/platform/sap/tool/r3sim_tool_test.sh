#!/bin/sh
# Checks r3sim run on small program files: the printed lines, and the exit
# status and message of a program that does not compile, one that never
# ends, and a file with a line too long to send; and what r3sim users says
# of denied tables.
# Usage: r3sim_tool_test.sh R3SIM PROGRAM_FOLDER
set -u
r3sim=$1
programs=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Each run's exit status is taken at once: a test command would replace $?.
"$r3sim" run --language d "$programs/two_lines.abap" >"$work/out" 2>"$work/err"
status=$?
[ $status -eq 0 ] || fail "two_lines: exit status $status ($(cat "$work/err"))"
cmp -s "$work/out" "$programs/two_lines.expected" || fail "two_lines: output $(cat "$work/out")"

"$r3sim" run "$programs/syntax_error.abap" >"$work/out" 2>"$work/err"
status=$?
[ $status -eq 1 ] || fail "syntax_error: exit status $status, not 1"
grep -q "line 3" "$work/err" || fail "syntax_error: message does not name line 3: $(cat "$work/err")"

"$r3sim" run --max-statements 10000 "$programs/endless.abap" >"$work/out" 2>"$work/err"
status=$?
[ $status -eq 1 ] || fail "endless: exit status $status, not 1"
grep -q "runtime error" "$work/err" || fail "endless: $(cat "$work/err")"

printf 'REPORT zrfctest.\n%080d\n' 0 >"$work/long.abap"
"$r3sim" run "$work/long.abap" >"$work/out" 2>"$work/err"
status=$?
[ $status -eq 2 ] || fail "long line: exit status $status, not 2"
grep -q "long.abap:2" "$work/err" || fail "long line: $(cat "$work/err")"

# The file is UTF-8; the program sees one byte a character and the output
# comes back in UTF-8.
cat >"$work/umlauts.abap" <<'ABAP'
PROGRAM zrfctest.
FORM getdata TABLES datatab STRUCTURE zqdtab1024.
  DATA: n(2) TYPE n, t(10) VALUE 'Maß für'.
  n = strlen( t ).
  CONCATENATE t+4(3) n INTO datatab-text SEPARATED BY ' '.
  APPEND datatab.
ENDFORM.
ABAP
"$r3sim" run "$work/umlauts.abap" >"$work/out" 2>"$work/err"
status=$?
[ $status -eq 0 ] || fail "umlauts: exit status $status ($(cat "$work/err"))"
[ "$(cat "$work/out")" = "für 07" ] || fail "umlauts: output $(cat "$work/out")"

# r3sim users says that its denied tables depend on the security module.
"$r3sim" create "$work/demo.db" 2>"$work/err" && "$r3sim" users "$work/demo.db" >"$work/out" 2>>"$work/err"
status=$?
[ $status -eq 0 ] || fail "users: exit status $status ($(cat "$work/err"))"
grep -q "denied MAKT" "$work/out" || fail "users: no denied table listed: $(cat "$work/out")"
grep -q "only while it is listed in TFDIR" "$work/out" || fail "users: the deny list's condition is not said"

[ $failures -eq 0 ] && echo "r3sim run: all cases passed"
exit $failures
