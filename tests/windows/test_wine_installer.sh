#!/usr/bin/env bash
# The installer, under Wine: a silent install (/S) for the current user puts
# the four files, a Start-menu entry and an uninstaller listed among the
# installed programs in place; the installed veklija.exe starts; the silent
# uninstall takes all of it away again.
#   test_wine_installer.sh ZIP LINUX_HEADLESS BUILD_WINDOWS_DIR [LINUX_GAME]
set -u
zip="$1"
setup="${zip%.zip}-setup.exe"
windows_tests="$(cd "$(dirname "$0")" && pwd)"
here="$windows_tests/../desktop"
work="$(mktemp -d)"
failures=0
# shellcheck source=../desktop/xvfb.sh
. "$here/xvfb.sh"
# shellcheck source=windows.sh
. "$windows_tests/windows.sh"
trap 'cleanup; stop_wine' EXIT
[ -f "$setup" ] || { echo "SKIP: no installer at $setup (scripts/build-windows.sh makes it)"; exit 77; }
check() {  # OK WHAT
    if [ "$1" -eq 0 ]; then echo "ok    $2"; else echo "FAIL  $2"; failures=$((failures + 1)); fi
}
start_xvfb 1024x768
start_wine "$3"
# A Windows user's folders, as this prefix has them.
local_app_data="$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')"
app_data="$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')"
unix_of() { wine winepath -u "$1" 2>/dev/null | tr -d '\r'; }
target="$(unix_of "$local_app_data\\Programs\\Veklija")"
menu="$(unix_of "$app_data\\Microsoft\\Windows\\Start Menu\\Programs")"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Veklija'
rm -rf "$target"

wine "$setup" /S >/dev/null 2>&1
check $? "the silent install ends with 0"
listed="$(cd "$target" 2>/dev/null && ls | sort | tr '\n' ' ')"
[ "$listed" = "LICENSE.txt README.txt uninstall.exe veklija-headless.exe veklija.exe " ]
check $? "it installs the four files and the uninstaller into %LOCALAPPDATA%\\Programs\\Veklija ($listed)"
cmp -s "$target/veklija.exe" <(unzip -p "$zip" "$(unzip -Z1 "$zip" | grep '/veklija.exe$')")
check $? "the installed veklija.exe is the zip's"
[ -f "$menu/Veklija.lnk" ]
check $? "a Start-menu entry"
wine reg query "$key" /v UninstallString >"$work/reg" 2>/dev/null && grep -q 'uninstall.exe' "$work/reg"
check $? "the uninstaller is listed among the installed programs"

wine "$target/veklija.exe" --version >"$work/version" 2>/dev/null
grep -q '^veklija ' "$work/version"
check $? "the installed program runs ($(tr -d '\r' <"$work/version"))"

wine "$target/uninstall.exe" /S >/dev/null 2>&1
# The uninstaller hands over to a copy of itself and returns at once.
all_gone() { [ ! -e "$target" ] && [ ! -e "$menu/Veklija.lnk" ]; }
wine_wait "the uninstaller's copy to remove the folder and the Start-menu entry" all_gone &&
    echo "ok    the silent uninstall removes the folder and the Start-menu entry"
unlisted() { ! wine reg query "$key" >/dev/null 2>&1; }
wine_wait "the uninstaller's copy to remove its entry among the installed programs" unlisted &&
    echo "ok    and its entry among the installed programs"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
