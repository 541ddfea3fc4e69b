"""Runs every benchmark program of a build once, briefly: one repetition of
each case with the least time that still runs it (a case with a fixed
count of iterations runs them all). A benchmark must give a figure: a
case that reports an error instead (state.SkipWithError), or a program
that fails or crashes, fails the run. No figure is compared with anything:
the timings are for whoever reads them, not for this run.

Usage: bench-once.py BENCH_DIR
  BENCH_DIR  the build's bench folder: every executable file named
             vivivi_*bench in it runs, in name order
Exit status: 0 when every case of every program gave a figure, else 1.
"""
import json
import os
import subprocess
import sys
import tempfile


def run(program, out):
    """Runs one program; its cases that reported an error, or a line
    telling why the program itself failed."""
    command = [program, "--benchmark_repetitions=1", "--benchmark_min_time=0.001",
               "--benchmark_out=" + out, "--benchmark_out_format=json"]
    print("bench-once: " + " ".join(command), flush=True)
    status = subprocess.call(command)
    try:
        with open(out) as stream:
            cases = json.load(stream).get("benchmarks", [])
    except (OSError, ValueError):
        cases = []
    errors = ["%s: %s" % (c.get("name", "?"), c.get("error_message", "an error"))
              for c in cases if c.get("error_occurred")]
    if status != 0:
        errors.append("%s ended with status %d" % (os.path.basename(program), status))
    elif not cases:
        errors.append("%s gave no figure" % os.path.basename(program))
    return errors


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    folder = sys.argv[1]
    programs = sorted(os.path.join(folder, name) for name in os.listdir(folder)
                      if name.startswith("vivivi_") and name.endswith("bench")
                      and os.access(os.path.join(folder, name), os.X_OK))
    if not programs:
        print("bench-once: no benchmark in " + folder)
        return 1
    errors = []
    with tempfile.TemporaryDirectory(prefix="bench-once-") as scratch:
        for program in programs:
            errors += run(program, os.path.join(scratch, os.path.basename(program) + ".json"))
    for error in errors:
        print("bench-once: FAILED " + error)
    print("bench-once: %d programs, %d errors" % (len(programs), len(errors)))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
