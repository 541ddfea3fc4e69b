"""After a first run of the tests that failed: decides whether the failed
tests may run a second time, says why, and runs them again when they may.

A failed test runs again only when all three hold:
- it failed by itself and its output shows no crash and no hang: ctest
  names no signal and no timeout for it (its status in the first run's list
  of failures is "Failed", not "Timeout", "SEGFAULT", "Subprocess aborted"
  and so on), and its output holds none of CRASH_SIGNS (a sanitizer's
  report, an uncaught exception);
- it needs the shared JACK server (it holds the MIDI port lock);
- the JACK server stalled while the test ran: a line of the server's log
  stamped between the test's start and its end, or the test's own output,
  holds one of STALL_SIGNS, the words the dummy server writes when a cycle
  of its clients did not finish in time. A stall while other tests ran
  excuses nothing.
A crash or a hang (a deadlock shows as one) is never run again, whatever
else failed.

Usage: second-run.py BUILD FIRST_OUTPUT SERVER_LOG [JOBS]
  BUILD         the build folder the tests ran in (ctest's Testing/Temporary
                there holds the failures and each test's output)
  FIRST_OUTPUT  what ctest printed in the first run, each line stamped
  SERVER_LOG    what the JACK server wrote during the first run, each line
                stamped; empty when the server is not ours to read (then no
                stall can be shown)
  JOBS          ctest's -j for the second run
A stamped line is the time it was written, in seconds since the epoch, a
blank and the line (tools/stamp-lines.py writes them).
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
# ctest's status of a test that failed by itself; any other names a signal,
# a timeout or a test that could not run.
FAILED_BY_ITSELF = "Failed"
TIMEOUT = "Timeout"
JACK_LOCK = "jack_midi_ports"


def read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def stamped(text):
    """The (time, line) pairs of stamped lines; lines without a stamp are
    left out."""
    pairs = []
    for line in text.splitlines():
        m = re.match(r"^(\d+(?:\.\d+)?) (.*)$", line)
        if m:
            pairs.append((float(m.group(1)), m.group(2)))
    return pairs


def failed_tests(build):
    """The failed tests as (ctest's number, name), in ctest's order."""
    text = read(os.path.join(build, "Testing", "Temporary", "LastTestsFailed.log"))
    return [tuple(line.split(":", 1)) for line in text.splitlines() if ":" in line]


def outputs(build):
    """Each test's output in the last run, by name."""
    text = read(os.path.join(build, "Testing", "Temporary", "LastTest.log"))
    found = {}
    pattern = r"^\d+/\d+ Test: (.*)\n(?:.*\n)*?Output:\n-+\n((?:.*\n)*?)<end of output>"
    for m in re.finditer(pattern, text, re.MULTILINE):
        found[m.group(1)] = m.group(2)
    return found


def statuses(first_lines):
    """Each failed test's status as ctest listed it ("Failed", "SEGFAULT")."""
    found = {}
    listing = "\n".join(line for _, line in first_lines).split("The following tests FAILED:", 1)
    if len(listing) == 2:
        for m in re.finditer(r"^\s*\d+ - (.*) \(([^()]*)\)\s*$", listing[1], re.MULTILINE):
            found[m.group(1)] = m.group(2)
    return found


def run_times(first_lines):
    """When each test ran, by ctest's number: (start, end) from the times
    ctest printed its start and its result."""
    starts, times = {}, {}
    for time, line in first_lines:
        m = re.match(r"^\s*Start\s+(\d+): ", line)
        if m:
            starts[m.group(1)] = time
            continue
        m = re.match(r"^\s*\d+/\d+ Test\s+#(\d+): ", line)
        if m and m.group(1) in starts:
            times[m.group(1)] = (starts[m.group(1)], time)
    return times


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
    if status is not None and status not in (FAILED_BY_ITSELF, TIMEOUT):
        return "ended by " + status
    for sign in CRASH_SIGNS:
        if sign in output:
            return '"' + sign + '" in its output'
    return None


def stalled_while(window, server_lines):
    """Whether a stall of the server is stamped inside window (start, end)."""
    if window is None:
        return False
    start, end = window
    return any(start <= time <= end and any(s in line for s in STALL_SIGNS) for time, line in server_lines)


def main(argv):
    build, first_output_path, server_log_path = argv[1:4]
    jobs = argv[4] if len(argv) > 4 else "1"
    failed = failed_tests(build)
    if not failed:
        print("failed, and ctest names no failed test: no second run", file=sys.stderr)
        return 1
    output = outputs(build)
    first_lines = stamped(read(first_output_path))
    status = statuses(first_lines)
    times = run_times(first_lines)
    server_lines = stamped(read(server_log_path)) if server_log_path else []
    jack = tests_needing_jack(build)

    crashed, hung, no_jack, no_stall = [], [], [], []
    for number, name in failed:
        own = output.get(name, "")
        sign = crash_sign(status.get(name), own)
        if sign:
            crashed.append("%s (%s)" % (name, sign))
        elif status.get(name) == TIMEOUT:
            hung.append(name)
        elif name not in jack:
            no_jack.append(name)
        elif not (any(s in own for s in STALL_SIGNS) or stalled_while(times.get(number), server_lines)):
            no_stall.append(name)

    refusals = (
        ("failed with a crash (never run again):", crashed),
        ("ended by a timeout (never run again: a deadlock shows as a hang):", hung),
        ("failed (no second run: they do not need the JACK server):", no_jack),
        ("failed (no second run: the JACK server showed no stall while they ran):", no_stall),
    )
    if any(names for _, names in refusals):
        for title, names in refusals:
            if names:
                print(title, file=sys.stderr)
                for name in names:
                    print("  " + name, file=sys.stderr)
        return 1

    print("run a second time (they need the shared JACK server, failed while it stalled, and show no crash):")
    for _, name in failed:
        print("  " + name)
    sys.stdout.flush()
    return subprocess.run(["ctest", "--output-on-failure", "-j" + jobs, "--rerun-failed"], cwd=build).returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv))
