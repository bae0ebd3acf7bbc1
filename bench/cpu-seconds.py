#!/usr/bin/env python3
"""Runs each command ROUNDS times, the rounds interleaved, with standard input
from INPUT and standard output to OUT-<index>; prints, one line per command,
the least processor time (user + system, in seconds) any run took. Processor
time is far steadier than wall time on a shared machine. A run that fails
stops everything with its status.

usage: cpu-seconds.py ROUNDS INPUT OUT -- COMMAND... [-- COMMAND...]
"""
import os
import sys


def run(command, input_path, output_path):
    pid = os.fork()
    if pid == 0:
        os.dup2(os.open(input_path, os.O_RDONLY), 0)
        os.dup2(os.open(output_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644), 1)
        try:
            os.execvp(command[0], command)
        finally:
            os._exit(127)
    _, status, usage = os.wait4(pid, 0)
    if status != 0:
        sys.exit(f"cpu-seconds: {' '.join(command)} failed (wait status {status})")
    return usage.ru_utime + usage.ru_stime


def main():
    if len(sys.argv) < 6 or sys.argv[4] != "--":
        sys.exit(__doc__.strip())
    rounds, input_path, output_prefix = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    commands, current = [], []
    for word in sys.argv[5:]:
        if word == "--":
            commands.append(current)
            current = []
        else:
            current.append(word)
    commands.append(current)
    best = [float("inf")] * len(commands)
    for _ in range(rounds):
        for k, command in enumerate(commands):
            best[k] = min(best[k], run(command, input_path, f"{output_prefix}-{k}"))
    for seconds in best:
        print(f"{seconds:.4f}")


if __name__ == "__main__":
    main()
