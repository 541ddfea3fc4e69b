"""Copies lines, each preceded by the time it was read (seconds since the
epoch, to the microsecond) and a blank, so that what a server or ctest
printed can be placed in time (tools/second-run.py reads such lines).

Usage: stamp-lines.py                 its input, to the end
       stamp-lines.py --follow FILE   the lines written to FILE from now on,
                                      until it is stopped (TERM), after a
                                      first line "(following FILE)"
Each line is written out as soon as it is whole.
"""
import os
import sys
import time


def stamp(out, line):
    text = line.decode("utf-8", errors="replace").rstrip("\r\n")
    out.write("%.6f %s\n" % (time.time(), text))


def copy(read, out, wait):
    """Copies the lines read() returns, each stamped as soon as it is whole;
    an empty read ends the copy unless wait, which then pauses a moment."""
    pending = b""
    while True:
        chunk = read()
        if not chunk:
            if not wait:
                break
            time.sleep(0.05)
            continue
        pending += chunk
        *lines, pending = pending.split(b"\n")
        for line in lines:
            stamp(out, line)
        out.flush()
    if pending:
        stamp(out, pending)
        out.flush()


def main(argv):
    if len(argv) == 3 and argv[1] == "--follow":
        with open(argv[2], "rb", buffering=0) as f:
            f.seek(0, os.SEEK_END)
            # A first line of its own says that what follows is followed.
            stamp(sys.stdout, ("(following %s)" % argv[2]).encode())
            sys.stdout.flush()
            copy(lambda: f.read(65536), sys.stdout, True)
        return 0
    copy(lambda: os.read(0, 65536), sys.stdout, False)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
