#!/usr/bin/env bash
# The module's export table, as objdump reads it from the PE file, holds the descriptor only.
set -euo pipefail
dll=$1
names=$(x86_64-w64-mingw32-objdump -p "$dll" |
  sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^\s*\[ *[0-9]*\] //p')
if [ "$names" != "_mod_descrip" ]; then
  echo "orogena.dll exports:"
  printf '%s\n' "$names"
  exit 1
fi
# Nothing but the system's own DLLs and ours: the C and C++ runtimes are linked in.
deps=$(x86_64-w64-mingw32-objdump -p "$dll" | sed -n 's/^\s*DLL Name: //p' | sort | tr '\n' ' ')
case "$deps" in
  *libstdc++*|*libgcc*|*libwinpthread*) echo "orogena.dll needs a runtime DLL: $deps"; exit 1 ;;
esac
