#!/usr/bin/env bash
# Runs every recipe of the README's "Reading the tables" on real tables (a
# vpscan run of 40 steps with 17 digits, which adds its comment line, and a
# rcrdtable run) and checks what each one read
# against the tables' own text. Status 77 (skipped) when python3 with numpy
# and pandas, or gnuplot, is missing.
#
# usage: reading-tables-test.sh README VPSCAN RCRDTABLE WORK_DIR
set -euo pipefail
readme="$1" vpscan="$2" rcrdtable="$3" work="$4"

python=""
for candidate in /usr/bin/python3 python3; do
  if "$candidate" -c 'import numpy, pandas' 2>/dev/null; then python="$candidate"; break; fi
done
[ -n "$python" ] || { echo "no python3 with numpy and pandas: skipped"; exit 77; }
command -v gnuplot >/dev/null || { echo "gnuplot is missing: skipped"; exit 77; }

rm -rf "$work" && mkdir -p "$work" && cd "$work"
"$vpscan" --steps 40 --digits 17 > vpscan-table.txt 2> /dev/null
head -n 1 vpscan-table.txt | grep -q '^# vpscan .*, 40 steps, 1000 bins, accurate arithmetic$' \
  || { echo "vpscan: no comment line naming the run"; exit 1; }
{
  echo "t |c~_1|^2 |c_1|^2 g_1"
  for i in $(seq 0 59); do echo "$i 0.5 0.$((i * 7 % 10))$((i % 9)) 0.1"; done
} > data.rcrd
"$rcrdtable" 3 4 5 < data.rcrd > data.table

# The recipes, each in a file of its own.
"$python" - "$readme" <<'PY'
import re, sys
text = open(sys.argv[1], encoding='utf-8').read()
section = text.split('## Reading the tables', 1)[1].split('\n## ', 1)[0]
recipes = re.findall(r'<!-- recipe: ([\w-]+) -->\n```\w+\n(.*?)```', section, re.S)
names = [name for name, _ in recipes]
expected = ['vpscan-numpy', 'vpscan-pandas', 'rcrdtable-numpy', 'rcrdtable-pandas', 'vpscan-gnuplot']
if names != expected:
    sys.exit(f'recipes found: {names}, expected {expected}')
for name, code in recipes:
    open(f'{name}.recipe', 'w').write(code)
PY

# What each recipe must have read, checked from the tables' text.
cat > checks.py <<'PY'
import sys
rows = [line.rstrip('\n').split('\t') for line in open('vpscan-table.txt') if not line.startswith('#')]
block_lines = [line.split() for line in open('data.table')]
def check(condition, what):
    if not condition:
        sys.exit(f'{RECIPE}: {what}')
PY
"$python" - <<'PY'
exec(open('checks.py').read())
RECIPE = 'vpscan-numpy'
exec(open('vpscan-numpy.recipe').read())
check(table.shape == (len(rows), 11), f'shape {table.shape}, table has {len(rows)} rows of 11')
check(list(entry) == [int(r[0]) for r in rows], 'entry column')
check(all(abs(v - float(r[1])) == 0 for v, r in zip(vp, rows)), 'vp column')
check(all(abs(x - float(r[2])) == 0 for x, r in zip(s, rows)), 's column')
PY
"$python" - <<'PY'
exec(open('checks.py').read())
RECIPE = 'vpscan-pandas'
exec(open('vpscan-pandas.recipe').read())
check(list(table.columns) == names, f'columns {list(table.columns)}')
check(len(table) == len(rows), f'{len(table)} rows, table has {len(rows)}')
for column, name in enumerate(names):
    want = [float(r[column]) for r in rows]
    check(list(table[name].astype(float)) == want, f'column {name}')
PY
"$python" - <<'PY'
exec(open('checks.py').read())
RECIPE = 'rcrdtable-numpy'
exec(open('rcrdtable-numpy.recipe').read())
check(lines.shape == (3, 5), f'shape {lines.shape}')
for b, line in enumerate(block_lines):
    check([float(v) for v in line] == list(lines[b]), f'block {b}')
check(all(abs(mean[j] - sum(float(l[j]) for l in block_lines) / 3) < 1e-15 for j in range(5)), 'mean')
PY
"$python" - <<'PY'
exec(open('checks.py').read())
RECIPE = 'rcrdtable-pandas'
exec(open('rcrdtable-pandas.recipe').read())
check(lines.shape == (3, 5), f'shape {lines.shape}: no empty column')
for b, line in enumerate(block_lines):
    check([float(v) for v in line] == list(lines.iloc[b]), f'block {b}')
check(all(abs(mean[j] - sum(float(l[j]) for l in block_lines) / 3) < 1e-15 for j in range(5)), 'mean')
PY
gnuplot vpscan-gnuplot.recipe
[ "$(head -c 4 frontier.png | od -An -c | tr -d ' ')" = "211PNG" ] || { echo "vpscan-gnuplot: no PNG written"; exit 1; }
echo "all recipes read the tables"
