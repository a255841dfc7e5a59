#!/usr/bin/env bash
# orvex.exe must run on a bare Windows: every DLL it imports ships with Windows itself, none of
# the compiler's runtime (libstdc++, libgcc, winpthread) nor any toolkit's.
# Usage: system_imports_test.sh PROGRAM.exe OBJDUMP
set -euo pipefail
program=$1
objdump=$2

# Lower case; api-ms-win-* are the API sets of Windows 10 (the universal C runtime among them).
allowed='^(kernel32|user32|gdi32|gdiplus|ole32|oleaut32|shell32|shlwapi|comdlg32|comctl32|dwmapi|shcore|advapi32|msvcrt|uxtheme|imm32|api-ms-win-[a-z0-9-]+)\.dll$'

headers=$("$objdump" -p "$program")
if ! grep -q 'file format pei-x86-64' <<< "$headers"; then
  echo "$program is not a 64-bit Windows executable" >&2
  exit 1
fi
imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<< "$headers")
if [ -z "$imports" ]; then
  echo "$program imports no DLL at all: objdump's listing was not understood" >&2
  exit 1
fi
echo "$program imports:" $imports
foreign=$(tr 'A-Z' 'a-z' <<< "$imports" | grep -Ev "$allowed" || true)
if [ -n "$foreign" ]; then
  echo "DLLs that do not ship with Windows:" $foreign >&2
  exit 1
fi
