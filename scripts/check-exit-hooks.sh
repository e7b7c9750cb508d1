#!/usr/bin/env bash
# No object with a destructor is declared thread_local in the program. The C++ library of this
# tool chain runs such destructors through a key of the threads library and deletes that key at
# exit; the deletion can wait forever for a thread that is ending at the same moment, and the
# program then never ends. Such an object links in __cxa_thread_atexit: fails when a program has it.
# Usage: scripts/check-exit-hooks.sh NM PROGRAM...
set -euo pipefail
nm="$1"
shift
found=0
for program in "$@"; do
  symbols=$("$nm" "$program")
  if grep -q '__cxa_thread_atexit' <<<"$symbols"; then
    echo "$program: a thread_local object with a destructor (__cxa_thread_atexit is linked in)"
    found=1
  fi
done
[ "$found" = 0 ] && echo "checked $#: no thread_local object with a destructor"
exit "$found"
