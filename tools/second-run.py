"""After a first run of the tests that failed: decides whether the failed
tests may run a second time, says why, and runs them again when they may.

A failed test runs again only when all three hold:
- it ended by itself and its output shows no crash: ctest names no signal
  for it (its status in the first run's list of failures is "Failed" or
  "Timeout", not "SEGFAULT", "Subprocess aborted" and so on), and its output
  holds none of CRASH_SIGNS (a sanitizer's report, an uncaught exception);
- it needs the shared JACK server (it holds the MIDI port lock);
- the JACK server stalled during the first run: the server's log of that
  run, or the test's output, holds one of STALL_SIGNS, the words the dummy
  server writes when a cycle of its clients did not finish in time.
A crash is never run again, whatever else failed.

Usage: second-run.py BUILD FIRST_OUTPUT SERVER_LOG [JOBS]
  BUILD         the build folder the tests ran in (ctest's Testing/Temporary
                there holds the failures and each test's output)
  FIRST_OUTPUT  what ctest printed in the first run
  SERVER_LOG    what the JACK server wrote during the first run; empty when
                the server is not ours to read (then no stall can be shown)
  JOBS          ctest's -j for the second run
Exit status: the second run's, or 1 when there is none.
"""
import json
import os
import re
import subprocess
import sys

CRASH_SIGNS = (
    "ERROR: AddressSanitizer",
    "runtime error:",
    "ThreadSanitizer",
    "LeakSanitizer",
    "terminate called",
)
STALL_SIGNS = (
    "engine may now behave abnormally",
    "was not finished",
)
# ctest's statuses of a test that ended by itself; any other names a signal
# or a test that could not run.
ENDED_BY_ITSELF = ("Failed", "Timeout")
JACK_LOCK = "jack_midi_ports"


def read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def failed_tests(build):
    """The names of the failed tests, in ctest's order."""
    text = read(os.path.join(build, "Testing", "Temporary", "LastTestsFailed.log"))
    return [line.split(":", 1)[1] for line in text.splitlines() if ":" in line]


def outputs(build):
    """Each test's output in the last run, by name."""
    text = read(os.path.join(build, "Testing", "Temporary", "LastTest.log"))
    found = {}
    pattern = r"^\d+/\d+ Test: (.*)\n(?:.*\n)*?Output:\n-+\n((?:.*\n)*?)<end of output>"
    for m in re.finditer(pattern, text, re.MULTILINE):
        found[m.group(1)] = m.group(2)
    return found


def statuses(first_output):
    """Each failed test's status as ctest listed it ("Failed", "SEGFAULT")."""
    found = {}
    listing = first_output.split("The following tests FAILED:", 1)
    if len(listing) == 2:
        for m in re.finditer(r"^\s*\d+ - (.*) \(([^()]*)\)\s*$", listing[1], re.MULTILINE):
            found[m.group(1)] = m.group(2)
    return found


def tests_needing_jack(build):
    listed = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, capture_output=True, text=True, check=True)
    names = set()
    for test in json.loads(listed.stdout).get("tests", []):
        for prop in test.get("properties", []):
            if prop.get("name") == "RESOURCE_LOCK" and JACK_LOCK in prop.get("value", []):
                names.add(test["name"])
    return names


def crash_sign(status, output):
    """What shows the test crashed, or None."""
    if status is not None and status not in ENDED_BY_ITSELF:
        return "ended by " + status
    for sign in CRASH_SIGNS:
        if sign in output:
            return '"' + sign + '" in its output'
    return None


def main(argv):
    build, first_output_path, server_log_path = argv[1:4]
    jobs = argv[4] if len(argv) > 4 else "1"
    failed = failed_tests(build)
    if not failed:
        print("failed, and ctest names no failed test: no second run", file=sys.stderr)
        return 1
    output = outputs(build)
    status = statuses(read(first_output_path))
    server_log = read(server_log_path) if server_log_path else ""
    jack = tests_needing_jack(build)

    crashed, no_jack, no_stall = [], [], []
    for name in failed:
        own = output.get(name, "")
        sign = crash_sign(status.get(name), own)
        if sign:
            crashed.append("%s (%s)" % (name, sign))
        elif name not in jack:
            no_jack.append(name)
        elif not any(s in server_log or s in own for s in STALL_SIGNS):
            no_stall.append(name)

    refusals = (
        ("failed with a crash (never run again):", crashed),
        ("failed (no second run: they do not need the JACK server):", no_jack),
        ("failed (no second run: the JACK server showed no stall):", no_stall),
    )
    if any(names for _, names in refusals):
        for title, names in refusals:
            if names:
                print(title, file=sys.stderr)
                for name in names:
                    print("  " + name, file=sys.stderr)
        return 1

    print("run a second time (they need the shared JACK server, failed once while it stalled, and show no crash):")
    for name in failed:
        print("  " + name)
    sys.stdout.flush()
    return subprocess.run(["ctest", "--output-on-failure", "-j" + jobs, "--rerun-failed"], cwd=build).returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv))
