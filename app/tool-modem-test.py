#!/usr/bin/env python3
"""tarnhollow-tool modem against a scripted modem on a pseudo-terminal.

Checks that the modem is set up and its rings counted, that a modem whose
line hangs up ends the tool at once (instead of spinning until --seconds),
and that a missing device or a directory is not called "in use".
Usage: tool-modem-test.py TARNHOLLOW-TOOL
"""
import os
import pty
import select
import subprocess
import sys
import time

TOOL = sys.argv[1]
failures = []


def check(what, ok, detail=""):
    if not ok:
        failures.append(what)
        print("FAIL:", what, detail)


def answer(line):
    if line == b"ATI3":
        return b"Sportster 33600\r\n\r\nOK"
    return b"OK"


def scripted_run():
    master, slave = pty.openpty()
    path = os.ttyname(slave)
    tool = subprocess.Popen([TOOL, "modem", path, "--rings", "2",
                             "--seconds", "120"],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True)
    pending = b""
    set_up = False
    deadline = time.monotonic() + 60
    while not set_up and time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.1)
        if not ready:
            continue
        pending += os.read(master, 256)
        while b"\r" in pending:
            line, pending = pending.split(b"\r", 1)
            line = line.strip()
            if not line:
                continue
            os.write(master, b"\r\n" + answer(line) + b"\r\n")
            set_up = set_up or line == b"ATE0X3V1&D1"
    check("the tool set the modem up", set_up)
    # The tool listens once it has printed its report; wait for it.
    report = ""
    while "modem type" not in report and time.monotonic() < deadline:
        report += tool.stdout.readline()
    for _ in range(2):
        os.write(master, b"\r\nRING\r\n")
        line = tool.stdout.readline()
        report += line
    hung_up_at = time.monotonic()
    os.close(slave)
    os.close(master)
    try:
        tool.wait(timeout=60)
    except subprocess.TimeoutExpired:
        tool.kill()
        tool.wait()
        check("a hang-up ends the tool", False, "still running after 60 s")
        return
    out, err = tool.stdout.read(), tool.stderr.read()
    took = time.monotonic() - hung_up_at
    out = report + out
    check("identification printed", "identification: Sportster 33600" in out,
          out)
    check("two rings counted, then a toggle",
          "ring 1\nring 2\ntoggle\n" in out, out)
    check("a hang-up ends the tool with an error", tool.returncode == 1,
          str(tool.returncode))
    check("a hang-up is reported", "has gone away" in err, err)
    check("the tool ended on the hang-up, not on --seconds", took < 60,
          "%.1f s" % took)


def refused_run(device, wrong):
    result = subprocess.run([TOOL, "modem", device], capture_output=True,
                            text=True, timeout=60)
    check(device + " is refused", result.returncode == 1)
    check(device + " is not called in use", wrong not in result.stderr,
          result.stderr)
    check(device + " says why", "cannot be opened (" in result.stderr,
          result.stderr)


scripted_run()
refused_run("/nonexistent/modem", "in use")
refused_run("/", "in use")
print("modem tool test: %s" % ("passed" if not failures else
                                 "%d checks failed" % len(failures)))
sys.exit(1 if failures else 0)
