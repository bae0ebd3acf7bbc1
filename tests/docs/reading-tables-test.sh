#!/usr/bin/env bash
# Runs every recipe of docs/tables.md on real tables (vpscan's of a grid of
# 40 steps with 17 digits, which adds its comment line, of a refined grid and
# of a certified one, with its column more and its last comment line; and a
# rcrdtable run) and checks what each one read against the tables' own text.
# Status 77 (skipped) when python3 with numpy and pandas, or gnuplot, is
# missing.
#
# usage: reading-tables-test.sh TABLES_MD VPSCAN RCRDTABLE WORK_DIR
set -euo pipefail
readme="$1" vpscan="$2" rcrdtable="$3" work="$4"

python=""
for candidate in /usr/bin/python3 python3; do
  if "$candidate" -c 'import numpy, pandas' 2>/dev/null; then python="$candidate"; break; fi
done
[ -n "$python" ] || { echo "no python3 with numpy and pandas: skipped"; exit 77; }
command -v gnuplot >/dev/null || { echo "gnuplot is missing: skipped"; exit 77; }

rm -rf "$work" && mkdir -p "$work" && cd "$work"
mkdir grid refined certified
"$vpscan" --steps 40 --digits 17 > grid/vpscan-table.txt 2> /dev/null
head -n 1 grid/vpscan-table.txt | grep -q '^# vpscan .*, 40 steps, 1000 bins, accurate arithmetic$' \
  || { echo "vpscan: no comment line naming the run"; exit 1; }
"$vpscan" --steps 10 --bins 300 --refine --digits 17 > refined/vpscan-table.txt 2> /dev/null
# A budget of a tenth of a second leaves the top bin (vp = 1/12) short of
# EPS: the table ends in the comment line that counts such bins.
"$vpscan" --steps 10 --bins 4 --vp-max 0.0834 --certify 1e-3 --certify-seconds 0.1 --digits 17 \
  > certified/vpscan-table.txt 2> /dev/null
sed -n 2p certified/vpscan-table.txt | grep -q '^# entry vp s s_lower a_0 ' \
  || { echo "vpscan --certify: no s_lower in the header"; exit 1; }
tail -n 1 certified/vpscan-table.txt | grep -q '^# ' \
  || { echo "vpscan --certify: no last comment line"; exit 1; }
{
  echo "t |c~_1|^2 |c_1|^2 g_1"
  for i in $(seq 0 59); do echo "$i 0.5 0.$((i * 7 % 10))$((i % 9)) 0.1"; done
} > data.rcrd
"$rcrdtable" 3 4 5 < data.rcrd > data.table

# The recipes, each in a file of its own.
"$python" - "$readme" <<'PY'
import re, sys
text = open(sys.argv[1], encoding='utf-8').read()
recipes = re.findall(r'<!-- recipe: ([\w-]+) -->\n```\w+\n(.*?)```', text, re.S)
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
rows, header = [], None
for line in open('vpscan-table.txt'):
    if line.startswith('# entry '):
        header = line.split()[1:]
    elif not line.startswith('#'):
        rows.append(line.rstrip('\n').split('\t'))
def check(condition, what):
    if not condition:
        sys.exit(f'{RECIPE} on {KIND}: {what}')
PY
for kind in grid refined certified; do
  (cd "$kind" && "$python" - "$kind" <<'PY'
import sys
KIND = sys.argv[1]
exec(open('../checks.py').read())
RECIPE = 'vpscan-numpy'
exec(open('../vpscan-numpy.recipe').read())
width = 12 if KIND == 'certified' else 11
check(len(header) == width and all(len(r) == width for r in rows), f'not {width} columns in the table')
check(table.shape == (len(rows), width), f'shape {table.shape}, table has {len(rows)} rows of {width}')
check(list(entry) == [int(r[0]) for r in rows], 'entry column')
check(all(v == float(r[1]) for v, r in zip(vp, rows)), 'vp column')
check(all(x == float(r[2]) for x, r in zip(s, rows)), 's column')
PY
  ) || exit 1
  (cd "$kind" && "$python" - "$kind" <<'PY'
import sys
KIND = sys.argv[1]
exec(open('../checks.py').read())
RECIPE = 'vpscan-pandas'
exec(open('../vpscan-pandas.recipe').read())
check(list(table.columns) == header, f'columns {list(table.columns)}, the header {header}')
check(len(table) == len(rows), f'{len(table)} rows, table has {len(rows)}')
for column, name in enumerate(header):
    want = [float(r[column]) for r in rows]
    check(list(table[name].astype(float)) == want, f'column {name}')
# The figures by their names, whatever the columns between.
check(list(table['s']) == [float(r[2]) for r in rows], 's by its name')
if KIND == 'certified':
    check(list(table['s_lower']) == [float(r[3]) for r in rows], 's_lower by its name')
    check(list(table['a_0']) == [float(r[4]) for r in rows], 'a_0 by its name')
PY
  ) || exit 1
  (cd "$kind" && gnuplot ../vpscan-gnuplot.recipe) || { echo "vpscan-gnuplot on $kind failed"; exit 1; }
  [ "$(head -c 4 "$kind/frontier.png" | od -An -c | tr -d ' ')" = "211PNG" ] \
    || { echo "vpscan-gnuplot on $kind: no PNG written"; exit 1; }
done
cat > checks.py <<'PY'
import sys
block_lines = [line.split() for line in open('data.table')]
def check(condition, what):
    if not condition:
        sys.exit(f'{RECIPE}: {what}')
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
echo "all recipes read the tables"
