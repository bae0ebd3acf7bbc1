#!/usr/bin/env python3
"""vpscan's options as the parser knows them against those the docs name.

The parser's options are the ones `vpscan --help` lists, each confirmed by
running vpscan with it (an option the parser lacks is refused as unknown);
the man page's OPTIONS entries and synopsis and the README's "Options" must
name exactly these. An option missing from one of them, or one they name
that the parser refuses, fails the test.

usage: options-test.py VPSCAN MAN_PAGE_SOURCE README
"""
import re
import subprocess
import sys

vpscan, man_path, readme_path = sys.argv[1:4]
failures = []


def run(*arguments):
    done = subprocess.run([vpscan, *arguments], capture_output=True, text=True, timeout=60,
                          stdin=subprocess.DEVNULL)
    return done.returncode, done.stdout, done.stderr


def known_to_the_parser(name):
    # "--name=": the parser knows the name before it reads the value, and
    # refuses the empty value (or a value for an option that takes none)
    # before any work; only "unknown option" says it lacks the name.
    status, _, err = run(name + '=')
    return status != 0 and err != '' and 'unknown option' not in err


status, usage, _ = run('--help')
if status != 0:
    sys.exit(f'vpscan --help: status {status}')
# The option lines of the help: "  --name ..." (or "  --name, -h").
help_names = set(re.findall(r'^  (--[a-z][a-z-]*)', usage, re.M))
if len(help_names) < 10:
    sys.exit(f'vpscan --help lists only {sorted(help_names)}')
# The usage's synopsis: its lines up to the first that is neither "usage:"
# nor a continuation.
synopsis_end = next(i for i, line in enumerate(usage.splitlines())
                    if not line.startswith(('usage:', ' ')) or line.startswith('  -'))
usage_synopsis_names = set(re.findall(r'--[a-z][a-z-]*', '\n'.join(usage.splitlines()[:synopsis_end])))
parser_names = {name for name in help_names if known_to_the_parser(name)}
for name in sorted(help_names - parser_names):
    failures.append(f'vpscan --help lists {name}, which the parser refuses as unknown')
# The check can tell: a name the parser lacks is refused as unknown.
if known_to_the_parser('--no-such-option'):
    failures.append('vpscan does not refuse --no-such-option as unknown: the check cannot tell')


def man_section(text, title):
    match = re.search(r'^\.SH ' + title + r'\n(.*?)(?=^\.SH )', text, re.M | re.S)
    return match.group(1) if match else ''


def man_names(text):
    return set(name.replace('\\-', '-') for name in re.findall(r'\\-\\-[a-z](?:[a-z]|\\-)*', text))


man = open(man_path, encoding='utf-8').read()
options = man_section(man, 'OPTIONS')
# Each entry is the line after a .TP; its first name is the option.
entries = set()
for entry in re.findall(r'^\.TP\n(.*)$', options, re.M):
    first = re.search(r'\\-\\-[a-z](?:[a-z]|\\-)*', entry)
    if first:
        entries.add(first.group(0).replace('\\-', '-'))
synopsis = man_names(man_section(man, 'SYNOPSIS'))

readme = open(readme_path, encoding='utf-8').read()
match = re.search(r'^## Options\n(.*?)(?=^## )', readme, re.M | re.S)
readme_options = match.group(1) if match else ''
# The README's list: an item per option (or a few), each starting "- `--name".
readme_items = set()
for item in re.findall(r'^- (.*(?:\n  .*)*)', readme_options, re.M):
    head = item.split(':', 1)[0]
    readme_items |= set(re.findall(r'`(--[a-z][a-z-]*)', head))
# The synopsis: the section's first indented block.
block = re.search(r'^(    .*\S.*\n)+', readme_options, re.M)
readme_synopsis = set(re.findall(r'--[a-z][a-z-]*', block.group(0) if block else ''))

# --help and --version end the reading and need no entry of their own in a
# list that tells what a run does; every other option does.
informational = {'--help', '--version'}
places = [
    ('the man page\'s OPTIONS', entries, set()),
    ('the man page\'s SYNOPSIS', synopsis, set()),
    ('the usage\'s synopsis', usage_synopsis_names, set()),
    ('the README\'s list of options', readme_items, informational),
    ('the README\'s synopsis', readme_synopsis, set()),
]
for place, names, exempt in places:
    for name in sorted(parser_names - names - exempt):
        failures.append(f'{place} lacks {name}, which the parser takes')
    for name in sorted(names - parser_names):
        failures.append(f'{place} names {name}, which the parser does not take')

if failures:
    print('\n'.join(failures))
    sys.exit(1)
print(f'options: the man page and the README name the parser\'s {len(parser_names)} options')
