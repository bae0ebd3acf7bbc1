#!/usr/bin/env bash
# The proofs' cost side by side: vpscan --certify EPS --proof, then
# vpscan-check-proof on the file it wrote, on the same cores; prints both
# times, their ratio and the file's size.
# usage: bench/check-proof-bench.sh VPSCAN CHECKER [vpscan options...]
#        (default options: --steps 20 --bins 10 --certify 1e-2 --threads 1)
set -euo pipefail
vpscan=$1 checker=$2
shift 2
options=("$@")
((${#options[@]})) || options=(--steps 20 --bins 10 --certify 1e-2 --threads 1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seconds() { local start end; start=$(date +%s.%N); "$@" > /dev/null 2>&1; end=$(date +%s.%N); echo "$end - $start" | bc; }
find=$(seconds "$vpscan" "${options[@]}" --proof "$work/proof.gz" --output "$work/table.txt")
check=$(seconds "$checker" "$work/proof.gz" "$work/table.txt")
"$checker" "$work/proof.gz" "$work/table.txt" > /dev/null
bytes=$(stat -c %s "$work/proof.gz")
plain=$(zcat "$work/proof.gz" | wc -c)
nodes=$(zcat "$work/proof.gz" | grep -c '^[SDVBOC]')
printf 'vpscan %s: %.1f s; vpscan-check-proof: %.1f s; ratio %.1f\n' "${options[*]}" "$find" "$check" \
  "$(echo "$check / $find" | bc -l)"
printf 'proof: %d nodes, %d bytes compressed (%.1f a node), %d plain\n' "$nodes" "$bytes" \
  "$(echo "$bytes / $nodes" | bc -l)" "$plain"
