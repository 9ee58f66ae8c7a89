#!/usr/bin/env bash
# Checks that the product's C++ files are laid out as .clang-format says.
#
#   tools/format-check.sh [--root DIR] [BASE]
#
# With BASE (a git revision), only the product files that differ from BASE
# (committed or not) are checked; without it, every product file. Exits 1
# naming each file that clang-format would change, 2 when it cannot run.
# Product files are the C++ sources and headers of the deliverables' folders;
# their tests/ and fuzz/ folders, bench/ and tools/ are left out. --root
# names the tree to check (the repository's by default).
set -euo pipefail
root="$(dirname "$0")/.."
if [ "${1:-}" = "--root" ]; then
    root=$2
    shift 2
fi
cd "$root"

product_dirs=(platform toolbox engine app web translators ole speller helpers)

clang_format=$(command -v clang-format-14 || true)
if [ -z "$clang_format" ]; then
    echo "format-check: clang-format-14 not found (tools/install-deps.sh installs it)" >&2
    exit 2
fi

existing=()
for d in "${product_dirs[@]}"; do
    [ -d "$d" ] && existing+=("$d")
done

if [ $# -gt 0 ]; then
    if ! git rev-parse --verify --quiet "$1^{commit}" >/dev/null; then
        echo "format-check: $1 is no revision of this repository" >&2
        exit 2
    fi
    # Deleted files have nothing left to check.
    mapfile -t listed < <(git diff --name-only --diff-filter=d "$1" -- "${existing[@]}")
elif git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t listed < <(git ls-files --cached --others --exclude-standard -- "${existing[@]}")
else
    mapfile -t listed < <(find "${existing[@]}" -type f)
fi

files=()
for f in "${listed[@]}"; do
    case "$f" in
        */tests/* | */fuzz/*) continue ;;
        *.cpp | *.h) [ -f "$f" ] && files+=("$f") ;;
    esac
done

# clang-format takes about a quarter of a second to start (its libraries are
# large), far longer than it takes to check a file, so each run checks a batch
# of files and batches run side by side, one per processor. A batch that fails
# is checked again file by file to name the files at fault.
jobs=${QX_FORMAT_JOBS:-$(nproc 2>/dev/null || echo 2)}
batch=$(( (${#files[@]} + 4 * jobs - 1) / (4 * jobs) ))
[ "$batch" -ge 1 ] || batch=1
[ "$batch" -le 64 ] || batch=64

mapfile -t unformatted < <(
    [ ${#files[@]} -eq 0 ] ||
    printf '%s\0' "${files[@]}" |
    xargs -0 -n "$batch" -P "$jobs" bash -c '
        clang_format=$1
        shift
        "$clang_format" --style=file --dry-run --Werror "$@" >/dev/null 2>&1 && exit 0
        for f in "$@"; do
            "$clang_format" --style=file --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"
        done
        exit 0' format-batch "$clang_format" |
    LC_ALL=C sort)

for f in "${unformatted[@]}"; do
    echo "$f: not formatted as .clang-format says (clang-format-14 -i $f)"
done

echo "format-check: ${#files[@]} files checked, ${#unformatted[@]} unformatted"
[ "${#unformatted[@]}" -eq 0 ]
