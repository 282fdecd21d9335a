#!/usr/bin/env bash
# Checks the tree's style: every tracked C++ file as its .clang-format lays
# it out, the shell files clean under `shellcheck -S warning` and the Python
# files under pyflakes3. Prints each failing file and exits 1 if any failed.
# Reads only what git tracks, so build folders are never looked at.
set -euo pipefail
cd "$(dirname "$0")/.."

failed=()
# check KIND FILE COMMAND...: runs COMMAND on FILE, showing its complaints.
check() {
    local kind="$1" file="$2"
    shift 2
    if ! "$@" "$file"; then
        failed+=("$kind: $file")
    fi
}

mapfile -t cxx < <(git ls-files -- '*.cpp' '*.h')
mapfile -t python < <(git ls-files -- '*.py')
# Shell files: the .sh files under scripts/ and tests/, and CI's entry point.
mapfile -t shell < <(git ls-files -- 'scripts/*.sh' 'tests/*.sh' .ci/run)

for f in "${cxx[@]}"; do check clang-format "$f" clang-format --dry-run -Werror; done
for f in "${shell[@]}"; do check shellcheck "$f" shellcheck -S warning; done
for f in "${python[@]}"; do check pyflakes3 "$f" pyflakes3; done

echo "lint: ${#cxx[@]} C++, ${#shell[@]} shell and ${#python[@]} Python files checked"
if [ ${#failed[@]} -gt 0 ]; then
    echo "lint: ${#failed[@]} file(s) failed:"
    printf '  %s\n' "${failed[@]}"
    exit 1
fi
