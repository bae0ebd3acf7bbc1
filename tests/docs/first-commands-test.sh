#!/usr/bin/env bash
# The README's two first commands each run tools/setup-machine.sh, then their
# workflow, and .ci/run runs the same two lines. With everything installed the
# script's probes all pass and it installs nothing; where something is
# missing, it names exactly what its probes found missing and hands that to
# apt-get (stand-ins for apt-get and sudo here: this test installs nothing).
set -euo pipefail
source_dir="$1" work="$2"
status=0
fail() { echo "$*"; status=1; }

expected=("tools/setup-machine.sh && cmake --workflow --preset scan"
          "tools/setup-machine.sh && cmake --workflow --preset test")
# The README's commands: its indented lines that run a workflow, the first two.
mapfile -t readme < <(grep -E '^    [^ ].*cmake --workflow --preset' "$source_dir/README.md" | sed 's/^    //' | head -2)
for i in 0 1; do
  [ "${readme[$i]-}" = "${expected[$i]}" ] ||
    fail "README's command $((i + 1)) is '${readme[$i]-}', not '${expected[$i]}'"
  grep -qxF "${expected[$i]}" "$source_dir/.ci/run" || fail ".ci/run does not run '${expected[$i]}'"
done

rm -rf "$work" && mkdir -p "$work/bin"
for tool in apt-get sudo; do
  cat > "$work/bin/$tool" <<STANDIN
#!/usr/bin/env bash
echo "$tool \$*" >> "$work/calls"
[ "$tool" = sudo ] && exec "\$@"
exit 0
STANDIN
  chmod +x "$work/bin/$tool"
done
check=0
missing=$("$source_dir/tools/setup-machine.sh" --check) || check=$?
said=$(PATH="$work/bin:$PATH" "$source_dir/tools/setup-machine.sh" 2>&1) || fail "setup-machine.sh failed: $said"
if [ "$check" -eq 0 ]; then
  [ -z "$missing$said" ] || fail "with everything installed setup-machine.sh said: $missing$said"
  [ ! -e "$work/calls" ] || fail "with everything installed setup-machine.sh ran: $(cat "$work/calls")"
else
  names=${missing#missing: }
  [ "$check" -eq 1 ] && [ "$missing" = "missing: $names" ] || fail "--check said '$missing' (status $check)"
  [ "$said" = "installing: $names" ] || fail "setup-machine.sh said '$said', not 'installing: $names'"
  grep -q "apt-get install .* $names\$" "$work/calls" || fail "apt-get was not asked for $names: $(cat "$work/calls")"
  echo "this machine lacks $names: the installing path was checked instead"
fi
exit $status
