#!/usr/bin/env bash
# Remakes tests/vpscan/fixtures/store-100-1000.txt: the whole store of the 100-step,
# 1000-bin grid as the literal offers leave it. About 90 minutes of
# one core; the slices are offered in parts on parallel jobs and merged in
# slice order, which keeps the store's tie rule (of equal s, the first offered).
set -euo pipefail

usage() {
  cat <<'TEXT'
usage: remake-store-fixture.sh [--jobs J] [--steps N] [--bins B] [--out FILE]

Builds make-store-fixture (release preset), offers every slice of the grid
literally on J parallel jobs (default 2) and writes the merged store to FILE
(default tests/vpscan/fixtures/store-100-1000.txt). Parts are kept in
build/release/store-fixture-parts/ so that an interrupted run resumes.
TEXT
}

root="$(cd "$(dirname "$0")/../.." && pwd)"
jobs=2 steps=100 bins=1000 out=""
while (($#)); do
  case "$1" in
    --jobs) jobs="${2:?}"; shift 2 ;;
    --steps) steps="${2:?}"; shift 2 ;;
    --bins) bins="${2:?}"; shift 2 ;;
    --out) out="${2:?}"; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
done
out="${out:-$root/tests/vpscan/fixtures/store-$steps-$bins.txt}"

cmake --preset release >/dev/null
cmake --build "$root/build/release" --target make-store-fixture >/dev/null
parts="$root/build/release/store-fixture-parts/$steps-$bins"
mkdir -p "$parts"
# A copy of the tool, so that a rebuild during the long run changes nothing.
tool="$parts/make-store-fixture"
cp "$root/build/release/tests/make-store-fixture" "$tool"

# Parts of ten slices; a part file appears only when its run completed.
chunk=10
part_list=()
for ((first = 0; first < steps; first += chunk)); do
  last=$((first + chunk - 1 < steps - 1 ? first + chunk - 1 : steps - 1))
  part_list+=("$first $last")
done
printf '%s\n' "${part_list[@]}" | xargs -P "$jobs" -L 1 bash -c '
  first=$0 last=$1 file="'"$parts"'/part-$(printf %03d "$0").txt"
  [ -s "$file" ] && exit 0
  "'"$tool"'" offer '"$steps $bins"' "$first" "$last" >"$file.partial" 2>/dev/null
  mv "$file.partial" "$file"
  echo "slices $first ... $last done" >&2'

files=()
for part in "${part_list[@]}"; do
  files+=("$parts/part-$(printf %03d "${part%% *}").txt")
done
"$tool" merge "${files[@]}" >"$out.partial"
mv "$out.partial" "$out"
echo "store fixture: $out"
