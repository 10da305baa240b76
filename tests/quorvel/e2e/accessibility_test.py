#!/usr/bin/python3
"""The calculator as assistive technology sees it: the real program on a private X server, its
session's accessibility turned on, read and driven through the accessibility bus with pyatspi while
xdotool types as a user does. Run under dbus-run-session, which gives the test a session bus of its
own; the bus and its registry are started on demand by that bus."""

import argparse
import os
import sqlite3
import struct
import subprocess
import sys
import tempfile
import unittest

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import GLib  # noqa: E402
import pyatspi  # noqa: E402

QUORVEL = None
WAIT_SECONDS = 30


def wait_for(predicate, what):
    """Serves the bus's events until predicate() holds; fails after WAIT_SECONDS."""
    context = GLib.MainContext.default()
    deadline = GLib.get_monotonic_time() + WAIT_SECONDS * 1000000
    checks = {"due": False}

    def tick():
        checks["due"] = True
        return True

    source = GLib.timeout_add(50, tick)
    try:
        while True:
            value = predicate()
            if value:
                return value
            if GLib.get_monotonic_time() > deadline:
                raise AssertionError("timed out waiting for " + what)
            checks["due"] = False
            while not checks["due"]:
                context.iteration(True)
    finally:
        GLib.source_remove(source)


def descendants(node, role=None):
    found = []
    for child in node:
        if child is None:
            continue
        if role is None or child.getRole() == role:
            found.append(child)
        found.extend(descendants(child, role))
    return found


def text_of(node):
    text = node.queryText()
    return text.getText(0, -1)


def has_state(node, state):
    return node.getState().contains(state)


def run(*argv):
    return subprocess.run(argv, capture_output=True, text=True, timeout=WAIT_SECONDS)


def set_accessibility(on):
    """Turns the session's accessibility on or off, as the desktop's settings do."""
    result = run("dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                 "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:IsEnabled",
                 "variant:boolean:" + ("true" if on else "false"))
    assert result.returncode == 0, result.stderr


class Display:
    """A private X server on a display number that it chose itself."""

    def __init__(self):
        read, write = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
            pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as pipe:
            self.name = ":" + pipe.readline().strip()

    def close(self):
        self.server.kill()
        self.server.wait()


class QuorvelAccessibility(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = Display()
        os.environ["DISPLAY"] = cls.display.name
        set_accessibility(True)
        # The bus now known to libatspi too: it was asked for before the desktop existed.
        cls.desktop = pyatspi.Registry.getDesktop(0)

    @classmethod
    def tearDownClass(cls):
        cls.display.close()

    def setUp(self):
        self.events = []
        self.listeners = []
        self.profile = tempfile.NamedTemporaryFile(suffix=".sqlite", delete=False).name
        os.unlink(self.profile)
        env = dict(os.environ, PM_PROFILE=self.profile)
        # Said again for each case: the desktop's bus launcher, started again, would begin with it off.
        set_accessibility(True)
        self.program = subprocess.Popen([QUORVEL], env=env)
        self.addCleanup(self.end_program)
        try:
            self.app = wait_for(self.find_application, 'the application "quorvel" on the bus')
        except AssertionError:
            status = run("dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                         "org.freedesktop.DBus.Properties.GetAll", "string:org.a11y.Status")
            names = [a.name for a in self.desktop if a is not None]
            raise AssertionError("not on the bus; program ended: %s; status: %s; applications: %s" %
                                 (self.program.poll(), status.stdout.split(), names))
        self.frame = wait_for(lambda: self.find_frame("Quorvel"), 'its frame "Quorvel"')
        window = wait_for(lambda: run("xdotool", "search", "--name", "^Quorvel$").stdout.split(), "its X window")
        self.window = window[0]
        wait_for(lambda: run("xdotool", "getwindowfocus").stdout.strip() == self.window, "the keyboard focus")

    def tearDown(self):
        for callback, event in self.listeners:
            pyatspi.Registry.deregisterEventListener(callback, event)

    def end_program(self):
        if self.program.poll() is None:
            self.program.kill()
        self.program.wait()
        if os.path.exists(self.profile):
            os.unlink(self.profile)

    def find_application(self):
        for app in self.desktop:
            if app is not None and app.name == "quorvel":
                return app
        return None

    def find_frame(self, name):
        for child in self.app:
            if child is not None and child.name == name and child.getRole() == pyatspi.ROLE_FRAME:
                return child
        return None

    def listen(self, event):
        def record(e):
            self.events.append((e.type, e.source.name, e.source.getRole(), e.detail1, e.detail2, e.any_data))

        pyatspi.Registry.registerEventListener(record, event)
        self.listeners.append((record, event))

    def keys(self, *keys):
        self.assertEqual(run("xdotool", "key", "--clearmodifiers", *keys).returncode, 0)

    def type(self, text):
        self.assertEqual(run("xdotool", "type", "--delay", "20", text).returncode, 0)

    def fields(self):
        return descendants(self.frame, pyatspi.ROLE_TEXT)

    def status_bar(self):
        bars = descendants(self.frame, pyatspi.ROLE_STATUS_BAR)
        self.assertEqual(len(bars), 1)
        return bars[0]

    def test_the_frame_shows_two_fields_two_buttons_and_the_status_bar(self):
        self.assertEqual(self.app.getRole(), pyatspi.ROLE_APPLICATION)
        self.assertTrue(has_state(self.frame, pyatspi.STATE_ACTIVE))
        input_field, output_field = self.fields()
        self.assertTrue(has_state(input_field, pyatspi.STATE_EDITABLE))
        self.assertTrue(has_state(input_field, pyatspi.STATE_FOCUSED))
        self.assertFalse(has_state(output_field, pyatspi.STATE_EDITABLE))
        self.assertTrue(has_state(output_field, pyatspi.STATE_READ_ONLY))
        self.assertEqual(text_of(output_field), "Null")
        self.assertEqual(input_field.description, "Input Field - type here your expression")
        buttons = [b.name for b in descendants(self.frame, pyatspi.ROLE_PUSH_BUTTON)]
        self.assertIn("InFieldButton", buttons)
        self.assertIn("OutFieldButton", buttons)
        bar = self.status_bar()
        self.assertEqual(text_of(bar), "Ready!")
        self.assertEqual(bar.getAttributes().count("container-live:polite"), 1)

    def test_a_calculation_is_read_from_the_output_field_and_told_by_the_status_bar(self):
        self.listen("object:text-changed")
        self.listen("object:text-caret-moved")
        input_field, output_field = self.fields()
        bar = self.status_bar()
        self.type("1+2*3")
        wait_for(lambda: text_of(input_field) == "1+2*3", "the typed expression")
        self.assertEqual(input_field.queryText().caretOffset, 5)
        wait_for(lambda: any(e[0] == "object:text-caret-moved" and e[3] == 5 for e in self.events), "the caret's move told")
        self.keys("Return")
        wait_for(lambda: text_of(output_field) == "7.000", 'the result "7.000"')
        wait_for(lambda: text_of(bar) == "Run: OK !", 'the status "Run: OK !"')
        wait_for(lambda: any(e[2] == pyatspi.ROLE_STATUS_BAR and e[5] == "Run: OK !" for e in self.events),
                 "the status bar's change told")
        said = [e[5] for e in self.events if e[2] == pyatspi.ROLE_STATUS_BAR and e[0].endswith(":insert")]
        self.assertIn("Compiling...", said)
        self.assertEqual(said[-1], "Run: OK !")
        typed = [e[5] for e in self.events if e[2] == pyatspi.ROLE_TEXT and e[0].endswith(":insert")]
        self.assertEqual("".join(typed[:5]), "1+2*3")

    def test_the_input_field_is_edited_through_its_text_interfaces_and_the_clipboard(self):
        input_field = self.fields()[0]
        editable = input_field.queryEditableText()
        self.assertTrue(editable.setTextContents("1+2*3"))
        wait_for(lambda: text_of(input_field) == "1+2*3", "the text set")
        self.assertTrue(editable.cutText(2, 5))
        wait_for(lambda: text_of(input_field) == "1+", "the cut")
        self.assertEqual(run("xclip", "-o", "-selection", "clipboard").stdout, "2*3")
        self.assertTrue(editable.pasteText(0))
        wait_for(lambda: text_of(input_field) == "2*31+", "the paste at the start")
        self.assertTrue(editable.insertText(5, "4", 1))
        self.assertTrue(editable.deleteText(0, 3))
        wait_for(lambda: text_of(input_field) == "1+4", "the insert and the delete")
        text = input_field.queryText()
        self.assertTrue(text.setSelection(0, 1, 3))
        self.assertEqual(text.getSelection(0), (1, 3))
        self.assertEqual(text.getTextAtOffset(2, pyatspi.TEXT_BOUNDARY_CHAR), ("4", 2, 3))
        output = self.fields()[1]
        with self.assertRaises(NotImplementedError):
            output.queryEditableText()

    def test_tab_moves_a_focus_event_between_the_fields(self):
        self.listen("object:state-changed:focused")
        input_field, output_field = self.fields()
        self.keys("Tab")
        wait_for(lambda: any(e[3] == 1 and e[2] == pyatspi.ROLE_TEXT and e[1] == output_field.name
                             for e in self.events) and has_state(output_field, pyatspi.STATE_FOCUSED),
                 "the focus on the output field")
        self.assertFalse(has_state(input_field, pyatspi.STATE_FOCUSED))
        self.assertTrue(any(e[3] == 0 and e[2] == pyatspi.ROLE_TEXT for e in self.events))

    def test_a_check_box_of_the_settings_is_found_by_name_and_toggled_by_its_action(self):
        settings = [m for m in descendants(self.frame, pyatspi.ROLE_MENU_ITEM) if m.name == "Settings"]
        self.assertEqual(len(settings), 1)
        settings[0].queryAction().doAction(0)
        notebook = wait_for(lambda: self.find_frame("Quorvel - Settings"), "the settings window")
        boxes = {b.name: b for b in descendants(notebook, pyatspi.ROLE_CHECK_BOX)}
        self.assertEqual(sorted(boxes), ["Auto minimize", "Clipboard buttons", "Dynamic Information Line",
                                         "Select all if no selection", "Sound"])
        sound = boxes["Sound"]
        was = has_state(sound, pyatspi.STATE_CHECKED)
        self.assertTrue(has_state(boxes["Clipboard buttons"], pyatspi.STATE_CHECKED))
        action = sound.queryAction()
        self.assertEqual(action.getName(0), "toggle")
        action.doAction(0)
        wait_for(lambda: has_state(sound, pyatspi.STATE_CHECKED) != was, "the check box toggled")
        wait_for(lambda: has_state(notebook, pyatspi.STATE_ACTIVE), "the settings window active")
        self.keys("alt+F4")
        wait_for(lambda: self.find_frame("Quorvel - Settings") is None, "the settings window closed")
        run("xdotool", "windowfocus", self.window)
        wait_for(lambda: has_state(self.frame, pyatspi.STATE_ACTIVE), "the calculator active again")
        self.keys("alt+F4")
        self.assertEqual(self.program.wait(WAIT_SECONDS), 0)
        with sqlite3.connect(self.profile) as db:
            record = db.execute("SELECT value FROM profile WHERE app = 'Quorvel' AND key = 'Settings'").fetchone()[0]
        self.assertEqual(struct.unpack_from("<I", record, 0)[0], 0 if was else 1)

    def test_the_settings_pages_are_tabs_with_labelled_spin_buttons_and_a_slider(self):
        settings = [m for m in descendants(self.frame, pyatspi.ROLE_MENU_ITEM) if m.name == "Settings"]
        settings[0].queryAction().doAction(0)
        notebook = wait_for(lambda: self.find_frame("Quorvel - Settings"), "the settings window")
        tabs = descendants(notebook, pyatspi.ROLE_PAGE_TAB_LIST)[0]
        self.assertEqual([t.name for t in tabs], ["Defaults", "Memory", "Extra"])
        self.assertTrue(has_state(tabs[0], pyatspi.STATE_SELECTED))
        self.listen("object:selection-changed")
        tabs.querySelection().selectChild(1)
        wait_for(lambda: has_state(tabs[1], pyatspi.STATE_SELECTED), "the second page on top")
        wait_for(lambda: any(e[0] == "object:selection-changed" for e in self.events), "the page change told")
        spin = [s for s in descendants(tabs[1], pyatspi.ROLE_SPIN_BUTTON) if s.name == "max chars:"][0]
        self.assertTrue(has_state(spin, pyatspi.STATE_SHOWING))
        labels = [r.getTarget(0) for r in spin.getRelationSet() if r.getRelationType() == pyatspi.RELATION_LABELLED_BY]
        self.assertEqual([label.getRole() for label in labels], [pyatspi.ROLE_LABEL])
        value = spin.queryValue()
        self.assertEqual(value.currentValue, float(text_of(spin)))
        self.assertLess(value.minimumValue, value.currentValue)
        self.assertGreater(value.maximumValue, value.currentValue)
        self.listen("object:property-change:accessible-value")
        value.currentValue = value.currentValue + 1
        wait_for(lambda: text_of(spin) == str(int(value.currentValue)) and any(
            e[0] == "object:property-change:accessible-value" for e in self.events), "the new value shown and told")
        slider = descendants(tabs[2], pyatspi.ROLE_SLIDER)[0]
        self.assertEqual(slider.name, "priority level:")
        self.assertGreater(slider.queryValue().maximumValue, 0)

    def test_the_help_window_reads_its_page(self):
        items = [m for m in descendants(self.frame, pyatspi.ROLE_CHECK_MENU_ITEM) if m.name == "General help"]
        items[0].queryAction().doAction(0)
        help_window = wait_for(lambda: [c for c in self.app if c is not None and "Help" in c.name], "the help window")[0]
        page = wait_for(lambda: descendants(help_window, pyatspi.ROLE_DOCUMENT_TEXT), "the page of text")[0]
        wait_for(lambda: text_of(page).startswith("Quorvel\nQuorvel is a one-line calculator."), "the page's text")
        self.assertTrue(has_state(page, pyatspi.STATE_MULTI_LINE))
        second = page.queryText().getTextAtOffset(10, pyatspi.TEXT_BOUNDARY_LINE_START)
        self.assertTrue(second[0].startswith("Quorvel is a one-line calculator."))
        self.assertEqual(second[1], len("Quorvel\n"))

    def test_the_open_context_menu_shows_its_items(self):
        self.assertEqual(run("xdotool", "mousemove", "--window", self.window, "6", "40", "click", "3").returncode, 0)
        menu = wait_for(lambda: [c for c in self.app if c is not None and c.getRole() == pyatspi.ROLE_POPUP_MENU],
                        "the context menu on show")[0]
        names = [item.name for item in menu if item is not None]
        for name in ("Settings", "Copy result", "Close"):
            self.assertIn(name, names)
        self.assertTrue(has_state(menu, pyatspi.STATE_SHOWING))
        self.keys("Escape")
        wait_for(lambda: not [c for c in self.app if c is not None and c.getRole() == pyatspi.ROLE_POPUP_MENU],
                 "the context menu gone")


def main():
    global QUORVEL
    parser = argparse.ArgumentParser()
    parser.add_argument("--quorvel", required=True)
    args, rest = parser.parse_known_args()
    QUORVEL = args.quorvel
    unittest.main(argv=[sys.argv[0]] + rest)


if __name__ == "__main__":
    main()
