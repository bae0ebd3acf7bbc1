#!/usr/bin/env bash
# vpscan as an MPI job: the table of 1, 2 and 3 processes (oversubscribed on
# any machine) against the one process writes, byte for byte, for both
# arithmetics, two bin counts, a refined table, a certified one and threads
# per rank; a checkpoint of an MPI
# run resumed on another number of ranks; ranks stopped by SIGTERM or killed
# outright, then resumed; a run whose ranks fail ends with no table.
# usage: vpscan-mpi-test.sh VPSCAN WORK_DIR (VPSCAN built with QAVRIN_MPI)
set -euo pipefail
vpscan=$1 work=$2
command -v mpirun >/dev/null || { echo "mpirun is not installed (Debian: openmpi-bin): skipped"; exit 77; }
rm -rf "$work" && mkdir -p "$work"
# Open MPI refuses root unless told; CI runs as root.
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
# No network interfaces needed between processes of one machine.
export OMPI_MCA_btl=self,vader OMPI_MCA_rmaps_base_oversubscribe=1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
mpi() {  # PROCESSES ARGUMENT...
  local n=$1
  shift
  timeout 300 mpirun -n "$n" "$vpscan" "$@"
}

for grid in "--steps 30 --bins 1000" "--steps 37 --bins 12000 --arithmetic specified" \
            "--steps 40 --bins 7 --arithmetic accurate" "--steps 40 --bins 300 --refine"; do
  # shellcheck disable=SC2086  # the grid's words
  "$vpscan" $grid --digits 17 > "$work/one.txt" 2>/dev/null
  for n in 1 2 3; do
    for threads in 1 2; do
      # shellcheck disable=SC2086
      if ! mpi "$n" $grid --digits 17 --threads "$threads" > "$work/mpi.txt" 2> "$work/mpi.err"; then
        fail "$n processes, $grid, $threads threads: status $?: $(tail -3 "$work/mpi.err")"
      elif ! cmp -s "$work/one.txt" "$work/mpi.txt"; then
        fail "$n processes, $grid, $threads threads: another table"
      fi
    done
  done
done
# The fixed run, byte for byte, and its table only once.
"$vpscan" > "$work/fixed-one.txt" 2>/dev/null
mpi 2 > "$work/fixed-mpi.txt" 2>/dev/null || fail "the fixed run on 2 processes failed"
cmp -s "$work/fixed-one.txt" "$work/fixed-mpi.txt" || fail "the fixed run on 2 processes: another table"

# Checkpoints: a finished MPI run's checkpoint resumed on 3 ranks and on one
# process; a run whose ranks get SIGTERM (as srun or a scheduler sends it)
# and one killed outright, resumed.
# The grid takes a few seconds on 2 ranks, so that the signals below land
# in the scan and not in the table's write, even on a fast machine.
grid=(--steps 300 --bins 3000 --digits 17)
"$vpscan" "${grid[@]}" --threads 2 > "$work/whole.txt" 2>/dev/null
mpi 2 --steps 60 --bins 3000 --digits 17 --checkpoint "$work/finished.cp" > /dev/null 2>&1 \
  || fail "a checkpointed MPI run failed"
"$vpscan" --steps 60 --bins 3000 --digits 17 > "$work/whole-60.txt" 2>/dev/null
mpi 3 --steps 60 --bins 3000 --digits 17 --resume "$work/finished.cp" > "$work/r.txt" 2>/dev/null \
  || fail "resuming a finished checkpoint on 3 ranks failed"
cmp -s "$work/whole-60.txt" "$work/r.txt" || fail "a finished checkpoint resumed on 3 ranks: another table"
"$vpscan" --steps 60 --bins 3000 --digits 17 --resume "$work/finished.cp" > "$work/r.txt" 2>/dev/null \
  || fail "resuming an MPI checkpoint in one process failed"
cmp -s "$work/whole-60.txt" "$work/r.txt" || fail "an MPI checkpoint resumed in one process: another table"
for case in "TERM 0.8" "KILL 1.6"; do
  signal=${case% *} after=${case#* }
  rm -f "$work/cp"
  mpirun -n 2 "$vpscan" "${grid[@]}" --checkpoint "$work/cp" --checkpoint-every 1 \
    > "$work/part.txt" 2> "$work/part.err" &
  job=$!
  sleep "$after"
  # The ranks themselves, as a scheduler signals them (mpirun's children).
  pkill "-$signal" -P "$job" || true
  status=0
  wait "$job" || status=$?
  echo "SIG$signal after $after s: status $status"
  if [ "$status" -eq 0 ]; then
    cmp -s "$work/whole.txt" "$work/part.txt" || fail "SIG$signal came late, and the table differs"
    continue
  fi
  [ ! -s "$work/part.txt" ] || fail "SIG$signal: a table was written"
  [ -f "$work/cp" ] || { fail "SIG$signal: no checkpoint left"; continue; }
  if [ "$signal" = TERM ]; then
    grep -q "slices saved in $work/cp" "$work/part.err" || fail "SIG$signal: no final checkpoint: $(head -3 "$work/part.err")"
  fi
  mpi 3 "${grid[@]}" --resume "$work/cp" > "$work/resumed.txt" 2> "$work/resumed.err" \
    || fail "SIG$signal: resuming on 3 ranks failed: $(tail -3 "$work/resumed.err")"
  cmp -s "$work/whole.txt" "$work/resumed.txt" || fail "SIG$signal: the resumed table differs"
done

# Certified runs: the bins shared among the ranks, the table byte for byte the
# one of one process on 1, 2 and 3 ranks and 1 or 2 threads; a finished
# checkpoint resumed alone on another number of ranks; ranks stopped by
# SIGTERM during the proofs, then resumed with the command the stop names.
certified=(--steps 30 --bins 50 --certify 1e-3 --certify-boxes 200000 --digits 17)
"$vpscan" "${certified[@]}" > "$work/certified-one.txt" 2>/dev/null
for n in 1 2 3; do
  for threads in 1 2; do
    if ! mpi "$n" "${certified[@]}" --threads "$threads" > "$work/certified.txt" 2> "$work/certified.err"; then
      fail "certified on $n processes, $threads threads: status $?: $(tail -3 "$work/certified.err")"
    elif ! cmp -s "$work/certified-one.txt" "$work/certified.txt"; then
      fail "certified on $n processes, $threads threads: another table"
    fi
  done
done
rm -f "$work/certified.cp"
mpi 2 "${certified[@]}" --checkpoint "$work/certified.cp" > /dev/null 2>&1 || fail "a checkpointed certified MPI run failed"
mpi 3 --resume "$work/certified.cp" > "$work/certified.txt" 2> "$work/certified.err" \
  || fail "a certified checkpoint resumed on 3 ranks: $(tail -3 "$work/certified.err")"
cmp -s "$work/certified-one.txt" "$work/certified.txt" || fail "a certified checkpoint resumed on 3 ranks: another table"
rm -f "$work/certified.cp"
mpirun -n 2 "$vpscan" "${certified[@]}" --checkpoint "$work/certified.cp" --checkpoint-every 1 \
  > "$work/part.txt" 2> "$work/part.err" &
job=$!
for _ in $(seq 300); do grep -q "vpscan: certifying" "$work/part.err" && break; sleep 0.05; done
sleep 1
pkill -TERM -P "$job" || true
status=0
wait "$job" || status=$?
echo "SIGTERM during the proofs on 2 ranks: status $status"
if [ "$status" -ne 0 ]; then
  [ ! -s "$work/part.txt" ] || fail "SIGTERM during the proofs: a table was written"
  # mpirun adds its own lines after rank 0's.
  grep -qxF "vpscan: interrupted by SIGTERM while certifying: no table written; the bins proven are saved in $work/certified.cp (vpscan --resume $work/certified.cp --checkpoint $work/certified.cp --checkpoint-every 1 goes on)" "$work/part.err" \
    || fail "SIGTERM during the proofs: $(grep '^vpscan: interrupted' "$work/part.err")"
  mpi 2 --resume "$work/certified.cp" --checkpoint "$work/certified.cp" --checkpoint-every 1 \
    > "$work/resumed.txt" 2> "$work/resumed.err" || fail "the stopped proofs resumed: $(tail -3 "$work/resumed.err")"
  cmp -s "$work/certified-one.txt" "$work/resumed.txt" || fail "the stopped proofs resumed: another table"
fi
# --proof writes the proofs of one process.
status=0
mpi 2 "${certified[@]}" --proof "$work/proof.txt" > "$work/out" 2> "$work/err" || status=$?
[ "$status" -eq 2 ] || fail "--proof on 2 ranks: status $status"
grep -q "^vpscan: --proof needs a single process, not 2$" "$work/err" || fail "--proof on 2 ranks: $(cat "$work/err")"

# A damaged checkpoint is refused by rank 0 alone, once, status 1.
printf 'vpscan checkpoint 1\n' > "$work/bad.cp"
status=0
mpi 2 "${grid[@]}" --resume "$work/bad.cp" > "$work/out" 2> "$work/err" || status=$?
[ "$status" -eq 1 ] || fail "a damaged checkpoint: status $status"
[ "$(grep -c "cannot resume" "$work/err")" -eq 1 ] || fail "a damaged checkpoint: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "a damaged checkpoint: output written"

# Ranks that run out of memory end the job: a message, a failure status, no table.
status=0
(ulimit -v 400000; mpi 2 --steps 40 --bins 100000000 > "$work/out" 2> "$work/err") || status=$?
[ "$status" -ne 0 ] || fail "ranks out of memory: status 0"
[ ! -s "$work/out" ] || fail "ranks out of memory: output written"
grep -q "not enough memory" "$work/err" || fail "ranks out of memory: no message: $(head -3 "$work/err")"

[ "$failures" -eq 0 ] && echo "vpscan-mpi: all checks passed"
exit "$failures"
