#!/usr/bin/env bash
# The Windows zip holds exactly its four files in one folder: the two
# programs (a GUI one with its icon, version information and manifest, a
# console one with version information and manifest), README.txt and
# LICENSE.txt in Windows line ends; and the programs import only DLLs that
# every Windows has.
#   test_zip.sh ZIP LINUX_HEADLESS BUILD_WINDOWS_DIR [LINUX_GAME]
set -u
zip="$1"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
failures=0
# shellcheck source=../desktop/xvfb.sh
. "$here/../desktop/xvfb.sh"
# shellcheck source=windows.sh
. "$here/windows.sh"
trap 'rm -rf "$work"' EXIT
require_tools x86_64-w64-mingw32-objdump
unpack_zip "$zip"
check() {  # OK WHAT
    if [ "$1" -eq 0 ]; then echo "ok    $2"; else echo "FAIL  $2"; failures=$((failures + 1)); fi
}

folder="$(basename "$zip" -windows-x64.zip)"
expected="$(printf '%s\n' "$folder/LICENSE.txt" "$folder/README.txt" "$folder/veklija-headless.exe" "$folder/veklija.exe")"
listed="$(unzip -Z1 "$zip" | sort)"
[ "$listed" = "$expected" ]
check $? "the zip holds exactly $folder/ with the two programs, README.txt and LICENSE.txt (it holds: $(echo $listed))"

for text in README.txt LICENSE.txt; do
    file="$zip_dir/$text"
    lines=$(grep -c '' "$file")
    crlf=$(grep -c $'\r$' "$file")
    [ "$lines" -gt 10 ] && [ "$crlf" -eq "$lines" ] && ! grep -q $'\r\r' "$file" && [ "$(tail -c 2 "$file" | od -An -tx1 | tr -d ' ')" = 0d0a ]
    check $? "$text: every one of its $lines lines ends in CR LF"
    iconv -f UTF-8 -t UTF-8 "$file" >/dev/null
    check $? "$text: UTF-8"
done
grep -q '%APPDATA%\\Veklija\\veklija.conf' "$zip_dir/README.txt" && grep -q '%USERPROFILE%\\Pictures\\Veklija' "$zip_dir/README.txt"
check $? "README.txt says where settings and screenshots go in Windows terms"
grep -q 'MIT License' "$zip_dir/LICENSE.txt" && grep -q 'Sam Lantinga' "$zip_dir/LICENSE.txt" && grep -q 'mingw-w64 project' "$zip_dir/LICENSE.txt" &&
    grep -q 'Jean-loup Gailly and Mark Adler' "$zip_dir/LICENSE.txt"
check $? "LICENSE.txt: the game's licence, SDL's, winpthreads' and zlib's"

# DLLs every Windows 10 and 11 has (msvcrt.dll among them), matched
# without regard to case as Windows does.
system_dlls="advapi32 gdi32 imm32 kernel32 msvcrt ole32 oleaut32 setupapi shell32 user32 version winmm"
for program in veklija.exe veklija-headless.exe; do
    dump="$work/$program.dump"
    x86_64-w64-mingw32-objdump -p "$zip_dir/$program" >"$dump"
    imports="$(awk '/DLL Name:/ { print tolower($3) }' "$dump" | sed 's/\.dll$//' | sort -u)"
    stray=""
    for dll in $imports; do
        [[ " $system_dlls " == *" $dll "* ]] || stray="$stray $dll"
    done
    [ -n "$imports" ] && [ -z "$stray" ]
    check $? "$program imports only Windows system DLLs ($(echo $imports))${stray:+; not:$stray}"
    # The resource types at the top of .rsrc: 3 icon, 14 icon group, 16 version, 24 manifest.
    types=""
    for id in $(awk '/Type Table/ { top = 1; next } top && /^0[0-9a-f][0-9a-f]   Entry: ID:/ { sub(/,$/, "", $4); print $4 }' "$dump"); do
        types="$types$((id)) "
    done
    if [ "$program" = veklija.exe ]; then want="3 14 16 24 "; subsystem="Windows GUI"; else want="16 24 "; subsystem="Windows CUI"; fi
    [ "$types" = "$want" ]
    check $? "$program carries its resources (types $types, expected $want)"
    grep -q "^Subsystem.*($subsystem)" "$dump"
    check $? "$program is a $subsystem program"
done
strings -n 3 -e l "$zip_dir/veklija.exe" | grep -qx "$(sed -n 's/^project(veklija VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt")"
check $? "veklija.exe's version information names the project's version"
grep -q 'activeCodePage.*UTF-8' <(strings "$zip_dir/veklija.exe") && grep -q 'PerMonitorV2' <(strings "$zip_dir/veklija.exe")
check $? "veklija.exe's manifest asks for UTF-8 file names and per-monitor DPI"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
