#!/bin/sh
# The headers that app, controls and drawing include name no toolkit: each
# compiles alone with nothing but the source folder on the include path (so no
# Qt header can be found), and no Qt or Win32 name appears in any of our files
# it brings in (a forward-declared `class QWidget;` counts). All of them
# together also compile after the Windows macros that share our names (RGB,
# GetRValue, VK_SPACE, ANSI_CHARSET...): with <windows.h> itself where a
# mingw-w64 compiler is installed, and always with stand-ins of the same shape.
#
#   toolkit_free_headers.sh CXX SOURCE-FOLDER
#
# Prints one line per fault; exits 1 if there was any.

set -u
cxx=$1
src=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

headers=$(cd "$src" && ls platform/forms/*.h platform/pixels/*.h app/*.h controls/*.h drawing/*.h)
faults=0
fault() {
    echo "FAULT: $*"
    faults=$((faults + 1))
}

# Names of Qt (QWidget, Qt::...) and of the Win32 API that must not reach the
# window layer's users.
toolkit_names='\b(Q[A-Z][A-Za-z0-9_]*|Qt|HWND|HDC|HINSTANCE|HICON|WPARAM|LPARAM|LRESULT)\b'

for h in $headers; do
    printf '#include "%s"\n' "$h" >"$work/one.cpp"
    if ! "$cxx" -std=c++20 -fsyntax-only -I"$src" "$work/one.cpp" >/dev/null 2>"$work/err"; then
        fault "$h does not compile on its own without a toolkit: $(head -3 "$work/err")"
        continue
    fi
    # Our own lines only (the preprocessor marks where each comes from), comments gone.
    "$cxx" -std=c++20 -E -I"$src" "$work/one.cpp" 2>/dev/null | awk -v src="$src/" '
        /^# [0-9]+ "/ { file = $3; gsub(/"/, "", file); ours = index(file, src) == 1; next }
        ours { print file ": " $0 }' >"$work/ours"
    if grep -E "$toolkit_names" "$work/ours" >"$work/hits"; then
        fault "$h brings in a toolkit name: $(head -3 "$work/hits")"
    fi
done

# Stand-ins for the Windows macros and declarations that share our names: the
# same kind of macro (function-like or not) with Windows' values.
cat >"$work/windows_names.h" <<'EOF'
#define RGB(r, g, b) ((unsigned long)(((unsigned char)(r) | ((unsigned short)((unsigned char)(g)) << 8)) | (((unsigned long)(unsigned char)(b)) << 16)))
#define GetRValue(rgb) ((unsigned char)((rgb)&0xff))
#define GetGValue(rgb) ((unsigned char)(((unsigned short)(rgb)) >> 8))
#define GetBValue(rgb) ((unsigned char)((rgb) >> 16))
#define VK_SPACE 0x20
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
extern "C" void* ShellExecuteA(void*, const char*, const char*, const char*, const char*, int);
extern "C" unsigned long GetTickCount(void);
EOF
# All headers in one file: a clash does not depend on what else is included.
{
    printf '#include "windows_names.h"\n'
    for h in $headers; do printf '#include "%s"\n' "$h"; done
} >"$work/after.cpp"
if ! "$cxx" -std=c++20 -fsyntax-only -I"$work" -I"$src" "$work/after.cpp" >/dev/null 2>"$work/err"; then
    fault "the headers do not compile after the Windows names: $(head -5 "$work/err")"
fi

mingw=
for c in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++; do
    if command -v "$c" >/dev/null 2>&1; then
        mingw=$c
        break
    fi
done
if [ -n "$mingw" ]; then
    {
        printf '#include <windows.h>\n'
        for h in $headers; do printf '#include "%s"\n' "$h"; done
    } >"$work/win.cpp"
    if ! "$mingw" -std=c++20 -fsyntax-only -I"$src" "$work/win.cpp" >/dev/null 2>"$work/err"; then
        fault "the headers do not compile after <windows.h>: $(head -5 "$work/err")"
    fi
fi

count=$(echo "$headers" | wc -w)
if [ "$faults" -gt 0 ]; then
    echo "$faults faults in $count headers"
    exit 1
fi
echo "$count headers free of toolkit names${mingw:+ (all also compiled after <windows.h> with $mingw)}"
