#!/usr/bin/env bash
# The runner of the Windows tests hands a program's exit status and output to ctest unchanged;
# if it did not, a test failing under Wine would pass unseen.
# Usage: runner_test.sh EXIT_STATUS.exe RUNNER [RUNNER ARGUMENTS...]
set -uo pipefail
program=$1
shift

failed=0
for want in 0 1 3 77; do
  # Windows ends the program's lines with CR LF.
  output=$("$@" "$program" "$want" | tr -d '\r'; exit "${PIPESTATUS[0]}")
  got=$?
  if [ "$got" != "$want" ] || ! grep -qx "exit status $want" <<< "$output"; then
    echo "a program ending with status $want: the runner ended with $got and wrote: $output" >&2
    failed=1
  fi
done
exit "$failed"
