#!/usr/bin/env bash
# Runs a fuzz target once over every file of the given folders (its seeds and
# its regressions), making no new inputs. A crash, a sanitizer report, a
# hang of 10 s or 2 GB of memory fails the run.
# Usage: run-inputs.sh TARGET FOLDER...
set -euo pipefail
target=$1
shift
files=()
for folder in "$@"; do
    [ -d "$folder" ] || continue
    while IFS= read -r -d '' f; do files+=("$f"); done < <(find "$folder" -type f ! -name '*.md' ! -name '.*' -print0 | sort -z)
done
if [ ${#files[@]} -eq 0 ]; then
    echo "no inputs in $*" >&2
    exit 1
fi
exec "$target" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 "${files[@]}"
