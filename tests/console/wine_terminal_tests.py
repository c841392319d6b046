#!/usr/bin/env python3
"""orvlog under Wine at a unix terminal, as a user there meets it.

Each test runs `wine orvlog.exe ...` on a pseudo-terminal of its own (its
controlling terminal, so that this works without one, as under CI) and reads
the bytes that Wine's console sends to the terminal. Wine wraps each write
to the console in cursor escapes (hide, show); a message that reaches the
console in whole lines therefore shows as one run of text between escapes.

    wine_terminal_tests.py WINE [unittest options]

run in the folder that holds orvlog.exe and orvlog_console_cells.exe, in a
Wine prefix where the component and the simulator are registered.
"""

import fcntl
import os
import pty
import re
import select
import struct
import sys
import tempfile
import termios
import time
import unittest

WINE = None  # set from the command line

# Wider than any line here: Wine's console breaks lines at the terminal's
# width, which would split a line for reasons of its own.
COLUMNS = 200
ROWS = 50

ESCAPE = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]")
EMOJI = "\U0001F600"
CTRL_C = b"\x03"


class Terminal:
    """One program on a pseudo-terminal; standard output there too, or to a file."""

    def __init__(self, argv, env=None, stdout_path=None):
        environment = dict(os.environ, LC_ALL="C.UTF-8", **(env or {}))
        self.raw = b""
        self.status = None
        self.ended = None
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
                if stdout_path:
                    out = os.open(stdout_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
                    os.dup2(out, 1)
                    os.close(out)
                os.execvpe(argv[0], argv, environment)
            finally:
                os._exit(127)

    def read(self, timeout):
        """Reads what the terminal has within timeout seconds; False at its end."""
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return True
        try:
            chunk = os.read(self.master, 65536)
        except OSError:  # EIO: every writer has gone
            return False
        self.raw += chunk
        return bool(chunk)

    def poll(self):
        """True once the program has ended; records when that was seen."""
        if self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.ended = time.monotonic()
                self.status = os.waitstatus_to_exitcode(status)
        return self.status is not None

    def wait(self, timeout):
        """Reads until the program has ended and the terminal is quiet."""
        deadline = time.monotonic() + timeout
        while not self.poll():
            if time.monotonic() > deadline:
                os.kill(self.pid, 9)
                os.waitpid(self.pid, 0)
                os.close(self.master)
                raise AssertionError("still running after %s s; terminal so far: %r"
                                     % (timeout, self.raw[-2000:]))
            self.read(0.005)
        # What the console still had to send.
        while self.read(0.3) and time.monotonic() < deadline:
            pass
        os.close(self.master)
        return self

    def press(self, key):
        """A key as the user presses it: the terminal's line discipline sees it."""
        os.write(self.master, key)


def run(args, env=None, stdout_path=None, timeout=20):
    return Terminal([WINE] + args, env, stdout_path).wait(timeout)


def writes(raw):
    """The text of each write to the console, as the escapes around it delimit it."""
    return [part.decode("utf-8", "replace") for part in ESCAPE.split(raw) if part]


def screen(raw):
    """The terminal's lines as a user sees them: a carriage return goes back
    to the start of the line, text overwrites, erase-line clears the rest."""
    lines, line, column = [], [], 0
    for token in re.split(rb"(\x1b\[[0-9;?]*[A-Za-z]|\r|\n)", raw):
        if token == b"\r":
            column = 0
        elif token == b"\n":
            lines.append("".join(line))
            line, column = [], 0
        elif token == b"\x1b[K":
            del line[column:]
        elif token.startswith(b"\x1b"):
            continue
        else:
            for char in token.decode("utf-8", "replace"):
                if column < len(line):
                    line[column] = char
                else:
                    line.append(char)
                column += 1
    if line:
        lines.append("".join(line))
    return lines


def malformed_reply(*records):
    """A fault plan whose second Log reply holds these records (the first
    finds the newest event)."""
    text = "-NoMess,All %d,1\t" % len(records) + "".join(r + "\t" for r in records)
    return {"ORVSIM_FAULTS": "item=Log,kind=malformed,after=1,times=1,text=" + text}


def record(sequence, argument):
    return ('-Type "Warning" -SQN %d -Domain 1 -Number 5 -TimeStamp 1000000000'
            ' -paramType S -params "%s"' % (sequence, argument))


EVENT_TIME = re.compile(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ")


class WholeLines(unittest.TestCase):
    """Diagnostics reach the console a line at a time, never a character."""

    def assert_written_whole(self, result, line):
        self.assertIn(line, "".join(writes(result.raw)), result.raw)
        self.assertTrue(any(line in text for text in writes(result.raw)),
                        "%r is split across writes: %r" % (line, writes(result.raw)))

    def test_an_error_message_is_one_write(self):
        result = run(["orvlog.exe", "/whole/EVENTLOGS/1", "count"],
                     {"ORVSIM_FAULTS": "item=NoOfEvents,kind=fail,text=controller link down"})
        self.assertEqual(1, result.status, result.raw)
        self.assertRegex("".join(writes(result.raw)),
                         r"orvlog: GetNumberOfEvents failed with 0x80004005: controller link down"
                         r" \(at [^)]+\)\r\r\n")
        self.assert_written_whole(
            result, "orvlog: GetNumberOfEvents failed with 0x80004005: controller link down (at ")

    def test_usage_after_a_bad_option_comes_in_whole_lines(self):
        result = run(["orvlog.exe", "/whole/EVENTLOGS/1", "list", "--frobnicate"])
        self.assertEqual(2, result.status, result.raw)
        self.assert_written_whole(result, 'orvlog: unknown option "--frobnicate"\r\r\n')
        self.assert_written_whole(result, "usage: orvlog URL list [--fifo | --lifo]")

    def test_progress_updates_each_in_one_write_and_the_screen_keeps_them_apart(self):
        with tempfile.TemporaryDirectory() as folder:
            listed = os.path.join(folder, "events.csv")
            result = run(["orvlog.exe", "/whole/EVENTLOGS/1", "list", "--batch", "100",
                          "--format", "csv", "--no-header"],
                         {"ORVSIM_HISTORY": "3000", "ORVSIM_CAPACITY": "3000"}, listed)
            with open(listed, "rb") as events:
                self.assertEqual(3000, events.read().count(b"\n"))
        self.assertEqual(0, result.status, result.raw)
        updates = [text for text in writes(result.raw) if "events read" in text]
        self.assertGreater(len(updates), 10, result.raw)
        for text in updates:
            self.assertRegex(text, r"^\r?orvlog: \d+ events read in \d+ batch(es)?\s*$")
        self.assertEqual(["orvlog: 3000 events listed, 3000 read in 30 batches"],
                         [line for line in screen(result.raw) if line])
        # The closing line ends the progress: its line end comes in the same write.
        self.assertTrue(any(re.search(r"orvlog: 3000 events listed, 3000 read in 30 batches\r*\n",
                                      text) for text in writes(result.raw)),
                        "the closing line is split from its end: %r" % writes(result.raw))


class ProgressBesideEvents(unittest.TestCase):
    """With the events on the terminal too, no message runs into an event."""

    def test_no_screen_line_holds_an_event_and_a_message(self):
        for options, listed in ((["--batch", "50"], 1000),
                                (["--max", "700", "--batch", "optimal"], 700)):
            with self.subTest(options=options):
                result = run(["orvlog.exe", "/beside/EVENTLOGS/1", "list"] + options,
                             {"ORVSIM_HISTORY": "1000", "ORVSIM_CAPACITY": "1000"})
                self.assertEqual(0, result.status, result.raw)
                lines = screen(result.raw)
                events = [line for line in lines if EVENT_TIME.search(line)]
                self.assertEqual(listed, len(events), lines[-5:])
                mixed = [line for line in lines if "orvlog:" in line and EVENT_TIME.search(line)]
                self.assertEqual([], mixed)
                for line in events:
                    self.assertRegex(line, r"^" + EVENT_TIME.pattern + r"  [a-z]+ +\d+ ")


class CharactersOutsideTheBmp(unittest.TestCase):
    """orvlog hands the console a character outside the BMP whole: the
    console's own cells hold the surrogate pair. (What Wine's console then
    sends to a unix terminal is its own affair: today two U+FFFD.)"""

    def cells(self, expected, args, env):
        return run(["orvlog_console_cells.exe", expected, "orvlog.exe"] + args, env)

    def test_an_event_argument_and_an_error_text_reach_the_console_as_a_pair(self):
        cases = [
            ("event on standard output",
             r'"smile \ud83d\ude00 end"',
             ["/cells/EVENTLOGS/1", "list", "--after", "298"],
             malformed_reply(record(299, "smile " + EMOJI + " end"))),
            ("message on standard error",
             r"link \ud83d\ude00 down",
             ["/cells/EVENTLOGS/1", "count"],
             {"ORVSIM_FAULTS": "item=NoOfEvents,kind=fail,text=link " + EMOJI + " down"}),
        ]
        for name, expected, args, env in cases:
            with self.subTest(name):
                result = self.cells(expected, args, env)
                self.assertEqual(0, result.status, "".join(writes(result.raw)))

    def test_the_check_tells_a_pair_that_is_not_there(self):
        # The checker itself: a pair that orvlog did not write is missing,
        # and the cells that are there are shown.
        result = self.cells(r"link \ud83d\ude01 down", ["/cells/EVENTLOGS/1", "count"],
                            {"ORVSIM_FAULTS": "item=NoOfEvents,kind=fail,text=link " + EMOJI +
                             " down"})
        self.assertEqual(1, result.status, "".join(writes(result.raw)))
        self.assertIn(r"link \uD83D\uDE00 down", "".join(writes(result.raw)))


def lines_in(path):
    if not os.path.exists(path):
        return 0
    with open(path, "rb") as written:
        return written.read().count(b"\n")


class CtrlC(unittest.TestCase):
    """Ctrl-C while orvlog lists, both ways it arrives under Wine: pressed at
    the unix terminal (the terminal's SIGINT, which Wine turns into the
    console's Ctrl-C event), and sent by the console to every program on it
    (GenerateConsoleCtrlEvent, as a Windows console does)."""

    # The promise, held by the best of a few attempts so that a loaded
    # machine's pause does not fail it; every attempt is held to the bound.
    PROMISE = 0.200
    BOUND = 2.0
    ATTEMPTS = 3
    LARGE_LOG = {"ORVSIM_HISTORY": "300000", "ORVSIM_CAPACITY": "300000"}
    # The first Log request finds the newest event, the next four bring 400
    # events, the sixth waits for its answer far longer than anyone would.
    STALLED_LOG = {"ORVSIM_HISTORY": "3000", "ORVSIM_CAPACITY": "3000",
                   "ORVSIM_FAULTS": "item=Log,kind=slow,ms=20000,after=5"}

    @staticmethod
    def list_command(batch):
        return ["orvlog.exe", "/ctrlc/EVENTLOGS/1", "list", "--format", "csv", "--no-header",
                "--batch", batch]

    def pressed_at_the_terminal(self, batch, env, lines, listed):
        """The seconds from the key to the end, and the terminal."""
        terminal = Terminal([WINE] + self.list_command(batch), env, listed)
        deadline = time.monotonic() + 20
        while lines_in(listed) < lines:
            self.assertFalse(terminal.poll(), terminal.raw)
            self.assertLess(time.monotonic(), deadline, "%d events written: %r"
                            % (lines_in(listed), terminal.raw))
            terminal.read(0.01)
        # Well into the list (or the stalled request), between or inside
        # requests as it happens.
        settle = time.monotonic() + 0.1
        while time.monotonic() < settle:
            terminal.read(0.01)
        pressed = time.monotonic()
        terminal.press(CTRL_C)
        terminal.wait(30)
        return terminal.ended - pressed, terminal

    def sent_by_the_console(self, batch, env, lines, listed):
        """The seconds from the event to the end, as the sender measured
        them, and the terminal (the sender's report taken off)."""
        # A unix path is one on the drive of the build folder, Z:, to Wine.
        terminal = run(["orvlog_console_ctrl_c.exe", listed, str(lines)] +
                       self.list_command(batch), env, timeout=40)
        text = "".join(writes(terminal.raw))
        report = re.search(r"ctrl-c: ended after ([0-9.]+) ms, exit status (\d+)\r\r\n$", text)
        self.assertTrue(report, text[-500:])
        self.assertEqual(0, terminal.status, text[-500:])
        terminal.status = int(report.group(2))
        terminal.raw = terminal.raw[:terminal.raw.rindex(b"ctrl-c: ended after")]
        return float(report.group(1)) / 1000, terminal

    def test_a_list_ends_soon_and_says_what_it_wrote(self):
        ways = [("pressed at the terminal", self.pressed_at_the_terminal),
                ("sent by the console", self.sent_by_the_console)]
        cases = [
            # name, --batch, environment, events to wait for, events in all
            ("batches of 200", "200", self.LARGE_LOG, 1, 300000),
            ("the controller's batches", "optimal", self.LARGE_LOG, 1, 300000),
            ("while a request waits", "100", self.STALLED_LOG, 400, 400),
        ]
        for way, interrupt in ways:
            for name, batch, env, lines, most in cases:
                with self.subTest(way=way, case=name):
                    took = []
                    for _ in range(self.ATTEMPTS):
                        with tempfile.TemporaryDirectory() as folder:
                            listed = os.path.join(folder, "events.csv")
                            seconds, terminal = interrupt(batch, env, lines, listed)
                            written = lines_in(listed)
                        took.append(seconds)
                        print("Ctrl-C %s (%s): ended after %.1f ms, %d events written"
                              % (way, name, seconds * 1000, written), file=sys.stderr)
                        text = "".join(writes(terminal.raw))
                        self.assertEqual(130, terminal.status, text[-500:])
                        closing = re.search(r"orvlog: interrupted after (\d+) events?\r\r\n$",
                                            text)
                        self.assertTrue(closing, text[-500:])
                        self.assertEqual(written, int(closing.group(1)))
                        if most == lines:
                            self.assertEqual(most, written)
                        else:
                            self.assertLess(written, most)
                        self.assertLess(seconds, self.BOUND)
                        if seconds < self.PROMISE:
                            break
                    self.assertLess(min(took), self.PROMISE, "seconds from Ctrl-C to the end: %s"
                                    % ", ".join("%.3f" % t for t in took))


if __name__ == "__main__":
    WINE = sys.argv.pop(1)
    unittest.main(verbosity=2)
