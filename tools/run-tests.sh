#!/usr/bin/env bash
# Installs what is missing, checks that the C++ sources are formatted with the
# checked-in .clang-format, builds the debug tree with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test (the fuzz targets' corpora and
# findings among them) and every benchmark once, briefly, then builds the
# threaded tests with ThreadSanitizer and runs them again. Starts a JACK
# server (dummy back end) for the MIDI tests and an Xvfb display for the window
# tests when none is running, and stops them again at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/setup-debian.sh"

# Formatting: every tracked C++ source as clang-format writes it.
(cd "$root" && git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror)

build="${VIVIVI_BUILD_DIR:-$root/build/debug-sanitize}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DVIVIVI_SANITIZE=ON -DVIVIVI_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
# ThreadSanitizer: a tree of its own that builds only the threaded tests and
# what they start.
tsan_build="${VIVIVI_TSAN_BUILD_DIR:-$root/build/tsan}"
cmake -S "$root" -B "$tsan_build" -DCMAKE_BUILD_TYPE=Debug -DVIVIVI_TSAN=ON -DVIVIVI_BENCH=OFF -DVIVIVI_WERROR=ON >/dev/null
cmake --build "$tsan_build" -j"$(nproc)" --target threaded_tests

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

# MIDI: a JACK server with the dummy back end; -S keeps MIDI between clients
# lossless. Its log tells whether it stalled (see tools/second-run.py); for a
# server already running, VIVIVI_JACKD_LOG may name the file it writes to.
server_log="${VIVIVI_JACKD_LOG:-}"
if ! jack_lsp >/dev/null 2>&1; then
  server_log="$build/jackd.log"
  jackd -S --no-realtime -d dummy -r 48000 -p 128 >"$server_log" 2>&1 &
  pids+=($!)
  jack_wait -w -t 10 >/dev/null
fi
# Windows: an X display.
if [ -z "${DISPLAY:-}" ]; then
  display=99
  while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  # Kept as it is when its last client leaves: a program opening it just
  # then would find it resetting and be refused.
  Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp -noreset >"$build/xvfb.log" 2>&1 &
  pids+=($!)
  export DISPLAY=":$display"
  for _ in $(seq 300); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi

export VIVIVI_MIDI_API="${VIVIVI_MIDI_API:-jack}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tools/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Every test runs once. A failed test may run a second time only when it
# needs the shared JACK server, failed while the dummy server stalled its
# clients under the full sanitizer load ("engine may now behave abnormally")
# and shows no crash and no hang; tools/second-run.py decides and names
# each. ctest's lines and the server's are stamped with the time they were
# written, so that a stall counts only for the tests that ran while it
# happened. Each test's output is kept whole, so that a sanitizer's report
# at its end is read.
server_run_log="$build/jackd-first-run.log"
: >"$server_run_log"
follower=""
if [ -n "$server_log" ] && [ -f "$server_log" ]; then
  python3 -u "$root/tools/stamp-lines.py" --follow "$server_log" >"$server_run_log" &
  follower=$!
  pids+=("$follower")
  # The tests start once it follows.
  for _ in $(seq 300); do [ -s "$server_run_log" ] && break; sleep 0.1; done
fi
first_output="$build/first-run.log"
status=0
(cd "$build" && ctest --output-on-failure --test-output-size-failed 100000000 \
  --test-output-truncation middle -j"$(nproc)" "$@") 2>&1 | python3 -u "$root/tools/stamp-lines.py" |
  tee "$first_output" | sed -u 's/^[^ ]* //' || status=$?
if [ -n "$follower" ]; then kill "$follower" 2>/dev/null || true; fi
if [ "$status" -ne 0 ]; then
  python3 "$root/tools/second-run.py" "$build" "$first_output" "${follower:+$server_run_log}" "$(nproc)"
fi
# Every benchmark once, briefly (one repetition, the least time): each case
# must give a figure, not an error. No timing is judged here.
python3 "$root/tools/bench-once.py" "$build/bench"
# ThreadSanitizer: no second run for any test. Suppressions name only
# third-party frames; a report of ours fails the run.
export TSAN_OPTIONS="${TSAN_OPTIONS:-suppressions=$root/tools/tsan.supp:halt_on_error=1:second_deadlock_stack=1}"
(cd "$tsan_build" && ctest --output-on-failure -j"$(nproc)" -L threaded "$@")
