#!/usr/bin/env bash
# The programs run on any x86-64 processor: an instruction beyond its base
# set (SSE2) may stand only in the functions chosen at run time for a
# processor that has it. A copy of a shared inline function compiled for a
# wider set, kept by the linker for everyone, would show up here.
#  - VEX and EVEX encoded instructions (AVX, AVX2, AVX-512: every mnemonic
#    beginning with v, and the mask registers %k0 to %k7) only in functions
#    whose names hold avx2 or avx512;
#  - BMI1 and BMI2 instructions only there or in functions whose names end
#    in _bmi.
# usage: instruction-sets-test.sh PROGRAM... (status 77, skipped, without objdump)
set -euo pipefail
command -v objdump >/dev/null || { echo "objdump is missing: skipped"; exit 77; }
status=0
for program in "$@"; do
  offenders=$(objdump -d --no-show-raw-insn -C "$program" | awk '
    /^[0-9a-f]+ <.*>:$/ { name = $0; next }
    /^ *[0-9a-f]+:\t/ {
      split($0, part, "\t"); split(part[2], word, " "); op = word[1]
      wide = op ~ /^v/ || part[2] ~ /%k[0-7]/
      bits = op ~ /^(andn|bextr|blsi|blsmsk|blsr|bzhi|mulx|pdep|pext|rorx|sarx|shlx|shrx)$/
      if ((wide || bits) && name !~ /avx2|avx512/ && !(bits && name ~ /_bmi\(/))
        bad[name] = op
    }
    END { for (n in bad) print n " (" bad[n] ")" }')
  if [ -n "$offenders" ]; then
    echo "$(basename "$program"): instructions beyond x86-64 outside the functions chosen for them:"
    echo "$offenders"
    status=1
  fi
done
[ $status -eq 0 ] && echo "every wider instruction lies in a function chosen at run time"
exit $status
