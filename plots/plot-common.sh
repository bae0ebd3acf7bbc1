# Shared by the plotting wrappers (sourced, not run): messages under the
# wrapper's own name, the checks before gnuplot runs, and a PNG that appears
# only when complete. The wrapper sets `usage` and `plots_dir` (the folder of
# this file and of the gnuplot and awk scripts) before sourcing.

program=$(basename -- "$0")
# CDPATH would make cd print the folder into `here`.
here=$(CDPATH='' cd -- "$plots_dir" && pwd)
temporary_files=()

# Removes whatever this run made but did not finish.
cleanup() {
  local file
  for file in "${temporary_files[@]+"${temporary_files[@]}"}"; do
    rm -f -- "$file"
  done
}
trap cleanup EXIT

# An option error: the message, the usage, status 2.
usage_error() {
  echo "$program: $*" >&2
  echo "$usage" >&2
  exit 2
}

# An input error: one line, status 1.
input_error() {
  echo "$program: $*" >&2
  exit 1
}

# A temporary file, removed at exit, into the variable named NAME.
temporary_file() {  # NAME
  local file
  file=$(mktemp 2>/dev/null) || input_error "cannot make a temporary file in ${TMPDIR:-/tmp}"
  temporary_files+=("$file")
  printf -v "$1" '%s' "$file"
}

# Runs awk on the table (from standard input: a file name is never taken for
# an option or an assignment) with the arguments before it; prints awk's
# standard output. A failure is an input error with awk's first line of
# complaint (its standard error, kept apart from the output) and the table.
# The caller runs it in $(...) and exits when it fails.
checked_awk() {  # ERRORS_FILE TABLE AWK_ARG...
  local errors=$1 table=$2
  shift 2
  if ! awk "$@" < "$table" 2>"$errors"; then
    input_error "$(head -n 1 -- "$errors"): $table"
  fi
}

require_gnuplot() {
  command -v gnuplot >/dev/null || input_error "gnuplot is not installed (Debian: gnuplot-nox)"
}

require_table() {  # TABLE
  [ -e "$1" ] || input_error "no such table: $1"
  [ -f "$1" ] && [ -r "$1" ] || input_error "cannot read the table: $1"
}

# The folder of the PNG must exist and take a new file; prints a temporary
# name in it, which the caller renames to the PNG on success.
temporary_png() {  # PNG
  local folder name
  folder=$(dirname -- "$1")
  name=$(basename -- "$1")
  [ -n "$name" ] && [ "$name" != "." ] && [ "$name" != ".." ] || input_error "not a file name: $1"
  [ -e "$folder" ] || input_error "no such folder for the picture: $folder"
  [ -d "$folder" ] || input_error "not a folder: $folder"
  [ -w "$folder" ] && [ -x "$folder" ] || input_error "cannot write into the folder: $folder"
  [ ! -d "$1" ] || input_error "the picture's name is a folder: $1"
  mktemp -- "$folder/.$name.XXXXXX" 2>/dev/null || input_error "cannot write into the folder: $folder"
}

# Runs gnuplot on SCRIPT with the arguments after it, writing TEMPORARY, and
# renames it to PNG; gnuplot's own complaint, if any, is shown after a line
# of ours.
draw() {  # TEMPORARY PNG SCRIPT ARG...
  local temporary=$1 png=$2 script=$3 errors
  shift 3
  # The file names go to gnuplot as arguments, never into its program text.
  if ! errors=$(gnuplot -c "$script" "$temporary" "$@" 2>&1) || [ ! -s "$temporary" ]; then
    echo "$program: gnuplot could not draw the picture:" >&2
    printf '%s\n' "$errors" | tail -n 5 >&2
    exit 1
  fi
  # mktemp made it private; a picture is as readable as any new file.
  chmod "$(printf '%o' $((0666 & ~$(umask))))" "$temporary"
  mv -f -- "$temporary" "$png" || input_error "cannot rename the picture to $png"
}

positive_integer() { [[ "$1" =~ ^[1-9][0-9]{0,8}$ ]]; }
non_negative_integer() { [[ "$1" =~ ^(0|[1-9][0-9]{0,8})$ ]]; }
# A picture size WxH, each from 100 to 10000 pixels.
picture_size() {
  [[ "$1" =~ ^([1-9][0-9]{2,4})x([1-9][0-9]{2,4})$ ]] && ((BASH_REMATCH[1] <= 10000 && BASH_REMATCH[2] <= 10000))
}
# A positive decimal number, as gnuplot and awk read it.
positive_number() {
  [[ "$1" =~ ^([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?$ ]] && awk -v x="$1" 'BEGIN { exit !(x + 0 > 0) }'
}

# The fields of a vpscan table's rows, as its header line names them: 12 in
# a certified table (s_lower after s), else 11. The amplitudes and parameters
# are the last eight in both, vp and s the second and third.
vpscan_fields() {  # TABLE
  awk '/^# entry vp s / { fields = $5 == "s_lower" ? 12 : 11; exit } END { print fields ? fields : 11 }' < "$1"
}

# The floor at which a picture of gaps on a log scale draws the gaps of zero
# or below (1e-15 and less: the figures' own rounding), marked apart: a
# decade under the least gap drawn, or 1e-16 without one. SERIES holds
# gnuplot blocks apart by two blank lines, the gap the third column ("-":
# none) of blocks FIRST to LAST. Printed with a point in its mantissa, which
# gnuplot's number syntax needs.
gap_floor() {  # SERIES FIRST LAST
  awk -F '\t' -v first="$2" -v last="$3" '
      /^$/ { if (++blank % 2 == 0) block++; next }
      block >= first && block <= last && $3 != "-" && $3 + 0 > 1e-15 && (least == "" || $3 + 0 < least) { least = $3 + 0 }
      END { printf "%.1e\n", least == "" ? 1e-16 : 10 ^ (int(log(least) / log(10) + 100) - 100 - 1) }' "$1"
}
