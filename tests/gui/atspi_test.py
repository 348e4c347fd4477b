#!/usr/bin/python3
"""Marquill as a screen reader meets it: the real program on a private X server, read
through a real accessibility bus (AT-SPI) with pyatspi.

The test starts an X server (Xvfb), a session bus of its own and, through it, the
accessibility bus; it turns accessibility on as a screen reader does, starts the program
and reads its window: the frame and its title, the fields and their names, a long text
held whole, the pane's text and events counted in characters after a run, and the error
dialog as a modal alert; a fast run's events, bounded by a frame rate, and its characters read
whole. Every wait has a deadline; everything
the test started is ended, by its process id, whatever happens.

    atspi_test.py PATH/TO/marquill

Exit code 77 (a skip) when the machine lacks a tool the test needs.
"""

import importlib.util
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
WAIT_S = 15


class Failure(Exception):
    pass


def wait_for(what, probe, timeout=WAIT_S):
    """Polls `probe` until it returns something true; fails after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        pump_events()
        try:
            found = probe()
        except Exception:  # the bus may not answer yet, or an object went away meanwhile
            found = None
        if found:
            return found
        if time.monotonic() > deadline:
            raise Failure(f"gave up waiting for {what} after {timeout} s")
        time.sleep(0.05)


def pump_events():
    """Lets libatspi take in the bus's events, so its cache follows the program."""
    if "gi.repository.GLib" in sys.modules:
        context = sys.modules["gi.repository.GLib"].MainContext.default()
        while context.pending():
            context.iteration(False)


def read_line(fd, timeout=WAIT_S):
    """The first line a child writes to the pipe, read whole: the child dies of SIGPIPE if
    the pipe is closed before it has written all of it."""
    deadline = time.monotonic() + timeout
    line = b""
    while not line.endswith(b"\n"):
        ready, _, _ = select.select([fd], [], [], max(0.0, deadline - time.monotonic()))
        chunk = os.read(fd, 4096) if ready else b""
        if not chunk:
            break
        line += chunk
    os.close(fd)
    return line.decode().strip() if line.endswith(b"\n") else ""


def start_xvfb():
    """An X server that never resets: by default Xvfb resets when its last client leaves, and
    the accessibility bus's launcher opens and closes a connection just as the program
    connects, which then finds no display one start in three under load."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"],
        pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = read_line(read_end)
    if not number:
        server.kill()
        raise Failure("Xvfb did not report its display")
    return server, ":" + number


def start_session_bus(environment):
    """A session bus in a process group of its own: the accessibility bus and its registry,
    which the bus starts on demand, land in that group and end with it."""
    read_end, write_end = os.pipe()
    bus = subprocess.Popen(
        ["dbus-daemon", "--session", "--nofork", f"--print-address={write_end}"],
        pass_fds=[write_end], env=environment, start_new_session=True,
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    address = read_line(read_end)
    if not address:
        os.killpg(bus.pid, signal.SIGKILL)
        raise Failure("the session bus did not report its address")
    return bus, address


def end(process, group=False):
    """Ends a process the test started (with a group, every process in it), by its id."""
    if process is None or process.poll() is not None:
        return
    kill = (lambda s: os.killpg(process.pid, s)) if group else process.send_signal
    kill(signal.SIGTERM)
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        kill(signal.SIGKILL)
        process.wait(timeout=5)


def descendants(accessible):
    for child in accessible:
        if child is not None:
            yield child
            yield from descendants(child)


def check(condition, message):
    if not condition:
        raise Failure(message)


def run_checks(marquill_pid):
    import pyatspi  # only now: it connects to the bus named in the environment

    def application():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == marquill_pid:
                app.clearCache()
                return app
        return None

    def window(role):
        app = application()
        return next((w for w in app if w is not None and w.getRole() == role), None) if app else None

    frame = wait_for("the main window on the accessibility bus", lambda: window(pyatspi.ROLE_FRAME))
    check(frame.name == "Marquill", f"the frame is named {frame.name!r}, not by the window's title")

    def field(name):
        return next((a for a in descendants(frame) if a.getRole() == pyatspi.ROLE_TEXT and a.name == name
                     and a.getState().contains(pyatspi.STATE_EDITABLE)), None)

    text_field = wait_for("a field named 'Text to write'", lambda: field("Text to write"))
    interval_field = wait_for("a field named 'Interval'", lambda: field("Interval"))

    # 100,000 characters, every tenth word an emoji, written and read back over the bus.
    long_text = ("Marquill " * 9 + "\U0001F600 ") * 1205
    long_text = long_text[:100_000]
    for named in (text_field, interval_field):
        check(named.queryEditableText().setTextContents(long_text), f"{named.name}: the text was refused")
        held = named.queryText().getText(0, -1)
        check(held == long_text, f"{named.name}: {len(long_text)} characters written, {len(held)} held")

    # The fields: focusable, editable, enabled single-line text, whose changes are told as
    # they are made: what went, what came and where the caret went, in characters.
    for named in (text_field, interval_field):
        states = named.getState()
        for state in (pyatspi.STATE_FOCUSABLE, pyatspi.STATE_EDITABLE, pyatspi.STATE_ENABLED,
                      pyatspi.STATE_SENSITIVE):
            check(states.contains(state), f"{named.name}: not {state}")
        check(not states.contains(pyatspi.STATE_MULTI_LINE), f"{named.name}: multi-line")
    changes = []

    def changed(event):
        if event.source == interval_field:
            changes.append((event.type, event.detail1, event.any_data))

    kinds = ("object:text-changed:insert", "object:text-changed:delete", "object:text-caret-moved")
    pyatspi.Registry.registerEventListener(changed, *kinds)
    editable = interval_field.queryEditableText()
    check(editable.setTextContents("\U0001F600" + "12"), "the interval was refused")
    check(editable.insertText(3, "3", 1), "an insertion was refused")
    check(editable.deleteText(1, 2), "a deletion was refused")
    wanted = [("object:text-changed:insert", 3, "3"), ("object:text-changed:delete", 1, "1")]
    wait_for("the interval's changes told", lambda: all(change in changes for change in wanted))
    pyatspi.Registry.deregisterEventListener(changed, *kinds)
    check(interval_field.queryText().getText(0, -1) == "\U0001F600" + "23", "the interval's text after the changes")
    check(any(kind == "object:text-caret-moved" for kind, _, _ in changes), "no caret move told")

    # The pane: read-only, selectable text that counts characters (code points) in every
    # call and event, as a short run with a family emoji writes into it.
    pane = wait_for("the pane", lambda: next((a for a in descendants(frame) if a.getRole() == pyatspi.ROLE_TEXT
                                              and a.getState().contains(pyatspi.STATE_MULTI_LINE)), None))
    states = pane.getState()
    check(states.contains(pyatspi.STATE_READ_ONLY) and not states.contains(pyatspi.STATE_EDITABLE),
          "the pane is not read-only")
    check(pane.name == "Output", f"the pane is named {pane.name!r}")
    # The pane says it holds selectable text (tests/gui/pane_test.cpp), but Qt 6.4's bridge
    # passes that state on for no widget, its own text fields included: not looked for here.
    inserted = []

    def heard(event):
        if event.source == pane:
            inserted.append((event.detail1, event.any_data))

    pyatspi.Registry.registerEventListener(heard, "object:text-changed:insert")
    run = "Hi \U0001F468\u200D\U0001F469\u200D\U0001F467 done"
    check(text_field.queryEditableText().setTextContents(run), "the text to write was refused")
    check(interval_field.queryEditableText().setTextContents("10"), "the interval was refused")
    start = next(a for a in descendants(frame) if a.getRole() == pyatspi.ROLE_PUSH_BUTTON and a.name == "Start")
    actions = start.queryAction()
    press = next(i for i in range(actions.nActions) if actions.getName(i) == "Press")
    check(actions.doAction(press), "Start could not be pressed")
    text = pane.queryText()
    wait_for("the run to end", lambda: text.getText(0, -1) == run and text.caretOffset == len(run))
    wait_for("every insertion heard", lambda: "".join(data for _, data in inserted) == run)
    pyatspi.Registry.deregisterEventListener(heard, "object:text-changed:insert")
    check(text.characterCount == len(run), f"the pane counts {text.characterCount} characters, not {len(run)}")
    check(text.getText(9, 13) == "done", f"characters 9 to 13 read {text.getText(9, 13)!r}")
    at = 0
    for position, data in inserted:
        check(position == at, f"an insertion of {data!r} at {position}, not at {at}")
        at += len(data)
    # Where a run leaves the caret: the end of the text.
    word = text.getTextAtOffset(len(run), pyatspi.TEXT_BOUNDARY_WORD_START)
    check((word[0], word[1], word[2]) == ("done", 9, 13), f"the word at the end reads {tuple(word)!r}")
    before = text.getTextBeforeOffset(len(run), pyatspi.TEXT_BOUNDARY_CHAR)
    check((before[0], before[1]) == ("e", 12), f"the character before the end reads {tuple(before)!r}")

    # A run at 1 ms: the pane's events a second stay within a frame rate of 60, every
    # character arrives in them in order, and a character is read whole, as a tick writes it.
    clean = next(a for a in descendants(frame) if a.getRole() == pyatspi.ROLE_PUSH_BUTTON and a.name == "Clean")
    check(clean.queryAction().doAction(0), "Clean could not be pressed")
    wait_for("the pane to be empty", lambda: text.characterCount == 0)
    hard = ["a", "e\u0301", " ", "\U0001F44D\U0001F3FD", "\U0001F1EB\U0001F1F7", "b"]
    ticks = 1500
    fast = "".join(hard[i % len(hard)] for i in range(ticks))
    events = []

    def told(event):
        if event.source == pane:
            events.append((event.type, event.detail1, event.any_data))

    pyatspi.Registry.registerEventListener(told, "object:text-changed:insert", "object:text-caret-moved")
    check(text_field.queryEditableText().setTextContents(fast), "the text to write was refused")
    check(interval_field.queryEditableText().setTextContents("1"), "the interval was refused")
    started = time.monotonic()
    check(actions.doAction(press), "Start could not be pressed")
    inserted = lambda: "".join(data for kind, _, data in events if kind.endswith("insert"))
    wait_for("every character of the fast run heard, and the caret after it",
             lambda: inserted() == fast and events[-1][:2] == ("object:text-caret-moved", len(fast)), timeout=60)
    elapsed = time.monotonic() - started
    pyatspi.Registry.deregisterEventListener(told, "object:text-changed:insert", "object:text-caret-moved")
    check(len(events) <= 60 * elapsed + 2, f"{len(events)} events in {elapsed:.2f} s for {ticks} characters")
    at = 0
    for kind, position, data in events:
        if kind.endswith("insert"):
            check(position == at, f"an insertion of {len(data)} characters at {position}, not at {at}")
            at += len(data)
    for offset, character, start in [(1, "e\u0301", 1), (2, "e\u0301", 1), (5, "\U0001F44D\U0001F3FD", 4),
                                     (6, "\U0001F1EB\U0001F1F7", 6), (7, "\U0001F1EB\U0001F1F7", 6)]:
        got = text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_CHAR)
        check(tuple(got) == (character, start, start + len(character)),
              f"the character at {offset} reads {tuple(got)!r}")
    got = text.getTextAfterOffset(4, pyatspi.TEXT_BOUNDARY_CHAR)
    check(tuple(got) == ("\U0001F1EB\U0001F1F7", 6, 8), f"the character after 4 reads {tuple(got)!r}")
    got = text.getTextBeforeOffset(6, pyatspi.TEXT_BOUNDARY_CHAR)
    check(tuple(got) == ("\U0001F44D\U0001F3FD", 4, 6), f"the character before 6 reads {tuple(got)!r}")

    # The error dialog: an interval that is not a number, and Start.
    check(interval_field.queryEditableText().setTextContents("abc"), "the interval was refused")
    check(actions.doAction(press), "Start could not be pressed")

    alert = wait_for("the error dialog as an alert", lambda: window(pyatspi.ROLE_ALERT))
    check(alert.name == "Marquill", f"the alert is named {alert.name!r}, not by its caption")
    check(alert.getState().contains(pyatspi.STATE_MODAL), "the alert is not modal")
    inside = list(descendants(alert))
    icons = [a for a in inside if a.getRole() == pyatspi.ROLE_IMAGE]
    check([icon.name for icon in icons] == ["Error"], f"the icons are named {[i.name for i in icons]!r}")
    labels = [a for a in inside if a.getRole() == pyatspi.ROLE_LABEL]
    check(len(labels) == 1, f"{len(labels)} labels in the alert")
    message = labels[0].queryText().getText(0, -1)
    check("abc" in message and message == labels[0].name, f"the message reads as {message!r}")

    ok = next(a for a in inside if a.getRole() == pyatspi.ROLE_PUSH_BUTTON and a.name == "OK")
    check(ok.queryAction().doAction(0), "OK could not be pressed")
    wait_for("the alert to go", lambda: application() is not None and window(pyatspi.ROLE_ALERT) is None)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    program = sys.argv[1]
    needed = ["Xvfb", "dbus-daemon", "gdbus"]
    missing = [tool for tool in needed if shutil.which(tool) is None]
    missing += [path for path in ["/usr/libexec/at-spi-bus-launcher"] if not os.path.exists(path)]
    if importlib.util.find_spec("pyatspi") is None:  # not imported here: it connects to a bus as it loads
        missing.append("pyatspi")
    if missing:
        print("skipped: the machine lacks " + ", ".join(missing), file=sys.stderr)
        return SKIP

    xvfb = bus = marquill = None
    with tempfile.TemporaryDirectory(prefix="marquill-atspi-") as runtime:
        os.chmod(runtime, 0o700)
        try:
            xvfb, display = start_xvfb()
            environment = {key: value for key, value in os.environ.items()
                           if key not in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "AT_SPI_BUS_ADDRESS")}
            environment.update(DISPLAY=display, XDG_RUNTIME_DIR=runtime, NO_AT_BRIDGE="0")
            bus, address = start_session_bus(environment)
            environment["DBUS_SESSION_BUS_ADDRESS"] = address
            # What a screen reader does when it starts: accessibility on, for every program.
            subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                            "--method", "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", "IsEnabled",
                            "<true>"], env=environment, check=True, timeout=WAIT_S, stdout=subprocess.DEVNULL)
            marquill = subprocess.Popen([program], env=dict(environment, QT_QPA_PLATFORM="xcb"))
            os.environ.clear()
            os.environ.update(environment)
            run_checks(marquill.pid)
            check(marquill.poll() is None, f"the program ended with {marquill.returncode}")
            print("ok: frame, field names, a long text held whole, the fields' states and changes, the pane named"
                  " and in characters, a fast run's events, the modal alert")
            return 0
        except Failure as failure:
            print(f"FAILED: {failure}", file=sys.stderr)
            return 1
        finally:
            end(marquill)
            end(bus, group=True)
            end(xvfb)


if __name__ == "__main__":
    sys.exit(main())
