#!/usr/bin/env bash
# docs/clusters.md's Slurm batch script, run as written (on a smaller grid) with
# stand-ins for srun and scontrol: stopped by SIGTERM under srun (which exits
# with the ranks' 143) and under mpirun (which exits with 1), it asks to be
# requeued; run to the end it leaves the uninterrupted table, a certified one
# too; a real failure fails the job.
# usage: batch-script-test.sh CLUSTERS_MD VPSCAN WORK_DIR
set -euo pipefail
readme=$1 work=$3
vpscan=$(CDPATH= cd -- "$(dirname -- "$2")" && pwd)/$(basename -- "$2")
rm -rf "$work" && mkdir -p "$work/bin" "$work/scratch"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The script: the indented block after its marker, on the grid given
# instead of 2000 steps and 12000 bins.
make_job() {  # GRID
  awk '/^<!-- batch-script -->$/ { inside = 1; next }
       inside && /^    / { print substr($0, 5); next }
       inside && /^$/ { print ""; next }
       inside { exit }' "$readme" \
    | sed -e "s/--steps 2000 --bins 12000/$1/" -e 's/--checkpoint-every 600/--checkpoint-every 1/' \
    > "$work/job.sh"
  grep -q 'srun vpscan' "$work/job.sh" || { echo "FAIL: no batch script in $readme" >&2; exit 1; }
  chmod +x "$work/job.sh"
}
make_job "--steps 200 --bins 1000"
ln -s "$vpscan" "$work/bin/vpscan"
# srun runs the command; with STOP_AFTER it sends SIGTERM after so many
# seconds; as mpirun it exits with 1 when the command failed.
cat > "$work/bin/srun" <<'SHIM'
#!/usr/bin/env bash
"$@" &
child=$!
if [ -n "${STOP_AFTER:-}" ]; then
  sleep "$STOP_AFTER"
  kill -TERM "$child" 2>/dev/null || true
fi
status=0
wait "$child" || status=$?
if [ "${LAUNCHER:-srun}" = mpirun ] && [ "$status" -ne 0 ]; then
  exit 1
fi
exit "$status"
SHIM
printf '#!/usr/bin/env bash\necho "$@" >> "%s/scontrol.log"\n' "$work" > "$work/bin/scontrol"
chmod +x "$work/bin/srun" "$work/bin/scontrol"

job() {  # runs the script in the work folder; prints its status
  local status=0
  (cd "$work" && PATH="$work/bin:$PATH" SCRATCH="${SCRATCH_DIR:-$work/scratch}" SLURM_CPUS_PER_TASK=1 \
     SLURM_JOB_ID=7 ./job.sh >> "$work/job.log" 2>&1) || status=$?
  echo "$status"
}

"$vpscan" --steps 200 --bins 1000 > "$work/whole.txt" 2>/dev/null
for launcher in srun mpirun; do
  rm -f "$work/scontrol.log" "$work/scratch/"* "$work/vpscan-2000.txt"
  status=$(STOP_AFTER=0.4 LAUNCHER=$launcher job)
  [ "$status" -eq 0 ] || fail "$launcher, stopped: the job failed with $status: $(tail -3 "$work/job.log")"
  grep -q '^requeue 7$' "$work/scontrol.log" 2>/dev/null || fail "$launcher, stopped: no requeue"
  [ ! -e "$work/vpscan-2000.txt" ] || fail "$launcher, stopped: a table was written"
  [ -s "$work/scratch/vpscan-2000.cp" ] || fail "$launcher, stopped: no checkpoint"
  # Requeued: the next run goes on and finishes.
  rm -f "$work/scontrol.log"
  status=$(LAUNCHER=$launcher job)
  [ "$status" -eq 0 ] || fail "$launcher, resumed: the job failed with $status"
  [ ! -e "$work/scontrol.log" ] || fail "$launcher, resumed: requeued again"
  cmp -s "$work/vpscan-2000.txt" "$work/whole.txt" || fail "$launcher, resumed: not the uninterrupted table"
done
# A certified run, stopped during its proofs, goes on with them when requeued.
certified="--steps 30 --bins 50 --certify 1e-3 --certify-boxes 200000 --digits 17"
make_job "$certified"
# shellcheck disable=SC2086  # the grid's words
"$vpscan" $certified > "$work/whole.txt" 2>/dev/null
rm -f "$work/scontrol.log" "$work/scratch/"* "$work/vpscan-2000.txt"
status=$(STOP_AFTER=2 job)
[ "$status" -eq 0 ] || fail "certified, stopped: the job failed with $status: $(tail -3 "$work/job.log")"
grep -q '^requeue 7$' "$work/scontrol.log" 2>/dev/null || fail "certified, stopped: no requeue"
grep -q 'while certifying' "$work/job.log" || fail "certified, stopped: not during the proofs"
rm -f "$work/scontrol.log"
status=$(job)
[ "$status" -eq 0 ] || fail "certified, resumed: the job failed with $status"
cmp -s "$work/vpscan-2000.txt" "$work/whole.txt" || fail "certified, resumed: not the uninterrupted table"
make_job "--steps 200 --bins 1000"

# A real failure (no scratch space to write the checkpoint to) fails the job.
rm -f "$work/scontrol.log"
status=$(SCRATCH_DIR="$work/no-such-folder" job)
[ "$status" -ne 0 ] || fail "a checkpoint that cannot be written: the job succeeded"
[ ! -e "$work/scontrol.log" ] || fail "a real failure was requeued"

[ "$failures" -eq 0 ] && echo "batch-script: all checks passed"
exit "$failures"
