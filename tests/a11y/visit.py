#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A whole visit as a blind clerk makes it, through the AT-SPI tree of the real host.

Run inside tests/a11y/session (a virtual screen, a session bus and the accessibility bus):
  visit.py HOST [--keep-going] [CASE...]
The host opens the demo database's first taxpayer (J. de Vries: two loss lines, 12.500 and
3.250, the partner's share 40 %). Keys go in through the accessibility registry (XTest), as a
screen reader's own would; what the clerk would hear is read from the events and the tree,
the way a screen reader reads it. Each case below names what it shows; the run stops at the
first case that fails. Afterwards the database is read with SQLite.
"""
import os
import sqlite3
import subprocess
import sys
import tempfile
import time
import traceback

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402
import pyatspi  # noqa: E402

# A call into the host that does not come back within this bounds the case (a frozen host).
CALL_TIMEOUT_MS = 3000
Atspi.set_timeout(CALL_TIMEOUT_MS, 30000)

BOUNDARIES = {
    "CHAR": pyatspi.TEXT_BOUNDARY_CHAR,
    "WORD_START": pyatspi.TEXT_BOUNDARY_WORD_START,
    "WORD_END": pyatspi.TEXT_BOUNDARY_WORD_END,
    "SENTENCE_START": pyatspi.TEXT_BOUNDARY_SENTENCE_START,
    "SENTENCE_END": pyatspi.TEXT_BOUNDARY_SENTENCE_END,
    "LINE_START": pyatspi.TEXT_BOUNDARY_LINE_START,
    "LINE_END": pyatspi.TEXT_BOUNDARY_LINE_END,
}


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Reader:
    """Follows the focus as a screen reader does: the object whose focused state came on last."""

    def __init__(self):
        self.events = []
        pyatspi.Registry.registerEventListener(self._on_event, "object:state-changed:focused", "focus:",
                                               "object:children-changed", "object:property-change:accessible-name",
                                               "object:property-change:accessible-description")

    def _on_event(self, event):
        self.events.append(event)

    def pump(self, seconds):
        end = time.monotonic() + seconds
        context = GLib.MainContext.default()
        while time.monotonic() < end:
            while context.iteration(False):
                pass
            time.sleep(0.01)

    def mark(self):
        return len(self.events)

    def focus_events(self, since=0):
        return [e for e in self.events[since:] if e.type == "object:state-changed:focused" and e.detail1 == 1]

    def wait_focus(self, predicate, since, seconds=10, what="a focus event"):
        """The last focus event since `since` once it satisfies the predicate."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.pump(0.05)
            events = self.focus_events(since)
            if events and predicate(events[-1].source):
                self.pump(0.3)  # what follows at once (a handed-on focus) belongs to the same step
                last = self.focus_events(since)[-1].source
                if predicate(last):
                    return last
        events = self.focus_events(since)
        seen = [describe(e.source) for e in events]
        raise Failure(f"no focus event for {what}; heard {seen}")


def describe(o):
    try:
        return f"{o.getRoleName()} {o.name!r} ({o.description!r})"
    except Exception as e:  # noqa: BLE001
        return f"<gone: {e}>"


def press(keysym, reader, settle=0.15):
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)
    reader.pump(settle)


def type_text(text, reader):
    for ch in text:
        pyatspi.Registry.generateKeyboardEvent(0, ch, pyatspi.KEY_STRING)
        reader.pump(0.05)
    reader.pump(0.2)


K = {
    "Up": 0xFF52, "Down": 0xFF54, "Tab": 0xFF09, "Return": 0xFF0D, "Escape": 0xFF1B, "Delete": 0xFFFF,
    "Page_Down": 0xFF56, "F10": 0xFFC7, "F12": 0xFFC9, "n": 0x006E,
}


def role(o):
    return o.getRoleName()


def states(o):
    return o.getState()


def children(o):
    return [o.getChildAtIndex(i) for i in range(o.childCount)]


def walk(o):
    yield o
    for c in children(o):
        if c is not None:
            yield from walk(c)


def find(root, predicate):
    for o in walk(root):
        if predicate(o):
            return o
    return None


def text_of(o):
    t = o.queryText()
    return t.getText(0, -1)


def cell_is(name):
    return lambda o: role(o) == "table cell" and o.name == name


def text_named(name):
    return lambda o: role(o) == "text" and o.name == name


def with_timeout(what, call):
    """A call into the host; a host that does not answer in time fails the case."""
    started = time.monotonic()
    try:
        result = call()
    except GLib.Error as e:
        raise Failure(f"{what}: no answer within {CALL_TIMEOUT_MS} ms ({e.message})") from None
    check(time.monotonic() - started < CALL_TIMEOUT_MS / 1000, f"{what}: took {time.monotonic() - started:.1f} s")
    return result


def every_text_query(o, expected):
    """Every offset and boundary answers, with the segment the text has there, and fast."""
    t = o.queryText()
    check(t.characterCount == len(expected), f"{o.name}: {t.characterCount} characters, not {len(expected)}")
    check(t.getText(0, -1) == expected, f"{o.name}: text {t.getText(0, -1)!r}, not {expected!r}")
    for offset in range(len(expected) + 1):
        for name, boundary in BOUNDARIES.items():
            for query in ("getTextAtOffset", "getTextBeforeOffset", "getTextAfterOffset"):
                got = with_timeout(f"{o.name}: {query}({offset}, {name})",
                                   lambda: getattr(t, query)(offset, boundary))
                segment, start, end = got
                check(0 <= start <= end <= len(expected), f"{o.name}: {query}({offset}, {name}) gave {start}..{end}")
                check(segment == expected[start:end],
                      f"{o.name}: {query}({offset}, {name}) gave {segment!r}, the text there is {expected[start:end]!r}")
        attributes, start, end = with_timeout(f"{o.name}: getAttributeRun({offset})",
                                              lambda: t.getAttributeRun(offset, False))
        if offset < len(expected):
            check(start <= offset < end, f"{o.name}: the attribute run at {offset} is {start}..{end}, empty")
    # What a reader speaks as the line: the whole value.
    line, start, end = t.getTextAtOffset(t.caretOffset, pyatspi.TEXT_BOUNDARY_LINE_START)
    check(line == expected, f"{o.name}: the line at the caret reads {line!r}, not {expected!r}")


class Visit:
    def __init__(self, host):
        self.home = tempfile.mkdtemp(prefix="durf-a11y-")
        self.env = dict(os.environ, HOME=self.home, XDG_DATA_HOME=self.home + "/data",
                        XDG_CONFIG_HOME=self.home + "/config", XDG_RUNTIME_DIR=self.home,
                        QT_QPA_PLATFORM="xcb", LANG="C.UTF-8")
        self.env.pop("OVIX_ALIASES", None)
        self.env.pop("OVIX_REGISTRY", None)
        self.reader = Reader()
        self.host = subprocess.Popen([host, "--demo", "--client-id", "1"], env=self.env)
        self.app = None
        self.window = None

    def database(self):
        return sqlite3.connect(os.path.join(self.home, "data", "Ovix", "OVIX11", "ovix.sqlite"))

    def lines(self):
        with self.database() as db:
            return [(d, a / 10000) for d, a in db.execute(
                "SELECT OMSCHRIJVING, BEDRAG FROM Pga_Durfkapitaal WHERE ID = 1 ORDER BY rowid")]

    def close(self):
        if self.host.poll() is None:
            self.host.terminate()
            try:
                self.host.wait(10)
            except subprocess.TimeoutExpired:
                self.host.kill()
                self.host.wait()

    def key(self, name, settle=0.15):
        press(K[name], self.reader, settle)

    def grid(self):
        return find(self.window, lambda o: role(o) == "table" and o.name == "Verliesregels")

    # ---- the cases, in the order of a visit --------------------------------------------------

    def open(self):
        """The window names the taxpayer; the focus is on the last line's description cell."""
        since = 0
        for _ in range(150):
            desktop = pyatspi.Registry.getDesktop(0)
            self.app = next((a for a in desktop if a is not None and a.name == "durfkapitaal-host"), None)
            if self.app:
                self.window = next((w for w in children(self.app) if w is not None and role(w) == "dialog"), None)
            if self.window:
                break
            self.reader.pump(0.2)
        check(self.window is not None, "the module's window never showed in the tree")
        cell = self.reader.wait_focus(cell_is("Achtergestelde lening Startlab BV"), since,
                                      what="the last line's description cell")
        check(cell.description.startswith("OMSCHRIJVING"), f"the cell is told without its column: {describe(cell)}")
        check("J. de Vries" in self.window.name, f"the window is named {self.window.name!r}: whose return?")

    def grid_is_a_table(self):
        """The loss grid: rows and cells, the column titles as headers."""
        grid = self.grid()
        check(grid is not None, "no table 'Verliesregels'")
        table = grid.queryTable()
        check((table.nRows, table.nColumns) == (2, 2), f"the table has {table.nRows} x {table.nColumns} cells")
        headers = [table.getColumnHeader(c).name for c in range(2)]
        check(headers == ["OMSCHRIJVING", "BEDRAG"], f"column headers {headers}")
        rows = [[table.getAccessibleAt(r, c).name for c in range(2)] for r in range(2)]
        check(rows == [["Aandelen Zaaigoed Ventures BV", "12.500"], ["Achtergestelde lening Startlab BV", "3.250"]],
              f"the lines read {rows}")
        cell = table.getAccessibleAt(1, 1)
        check(table.getRowAtIndex(cell.getIndexInParent()) == 1 and table.getColumnAtIndex(cell.getIndexInParent()) == 1,
              "a cell's place in the table does not match its index")

    def read_each_line(self):
        """Up, Tab and Down move the focus from cell to cell, each heard with its text."""
        m = self.reader.mark()
        self.key("Up")
        self.reader.wait_focus(cell_is("Aandelen Zaaigoed Ventures BV"), m, what="Up to the first line")
        m = self.reader.mark()
        self.key("Tab")
        cell = self.reader.wait_focus(cell_is("12.500"), m, what="Tab to its amount")
        check(cell.description.startswith("BEDRAG"), f"the amount cell is told as {describe(cell)}")
        m = self.reader.mark()
        self.key("Down")
        self.reader.wait_focus(cell_is("3.250"), m, what="Down to the second line's amount")

    def add_a_line(self):
        """F10, Down, N (the menu item Nieuw by its mnemonic): a new line, heard as one; the
        line the focus stood on stays as it was."""
        m = self.reader.mark()
        self.key("F10")
        item = self.reader.wait_focus(lambda o: role(o) == "menu item", m, what="the menu bar")
        check(item.name == "Aangifte", f"F10 went to {describe(item)}")
        m = self.reader.mark()
        self.key("Down")
        item = self.reader.wait_focus(lambda o: role(o) == "menu item" and o.name == "Nieuw", m, what="the item Nieuw")
        check("\t" not in item.name, f"the item is named {item.name!r}")
        m = self.reader.mark()
        self.key("n")
        cell = self.reader.wait_focus(lambda o: role(o) == "table cell" and o.name == "", m, what="the new line")
        check("nieuwe regel" in cell.description, f"the new line is not told as one: {describe(cell)}")
        check(self.grid().queryTable().nRows == 3, "the table did not grow by a row")

    def type_and_save_the_line(self):
        """Typing opens the cell editor, heard with its column and what it holds; Tab goes to the
        amount; Up leaves the line and saves it."""
        m = self.reader.mark()
        type_text("Fonds Test", self.reader)
        editor = self.reader.wait_focus(lambda o: role(o) == "text" and o.name == "OMSCHRIJVING", m,
                                        what="the cell editor of the description")
        check(text_of(editor) == "Fonds Test", f"the editor holds {text_of(editor)!r}")
        m = self.reader.mark()
        self.key("Tab")
        self.reader.wait_focus(lambda o: role(o) == "table cell" and o.description.startswith("BEDRAG"), m,
                               what="the new line's amount cell")
        m = self.reader.mark()
        type_text("500", self.reader)
        editor = self.reader.wait_focus(text_named("BEDRAG"), m, what="the cell editor of the amount")
        check(text_of(editor) == "500", f"the amount editor holds {text_of(editor)!r}")
        every_text_query(editor, "500")
        m = self.reader.mark()
        self.key("Up")
        self.reader.wait_focus(lambda o: role(o) == "table cell", m, what="the line above, after the save")
        self.reader.pump(0.5)
        check(("Fonds Test", 500) in self.lines(), f"the new line was not saved: {self.lines()}")
        check(("Achtergestelde lening Startlab BV", 3250) in self.lines(), f"a line was overwritten: {self.lines()}")

    def delete_a_line(self):
        """Delete on the first line: the box is an alert with its text and Dutch buttons; Escape
        keeps the line, OK deletes it and the reader hears where the focus then is."""
        m = self.reader.mark()
        self.key("Up")
        self.key("Up")
        self.reader.wait_focus(cell_is("12.500"), m, what="the first line's amount")
        for answer in ("Escape", "Return"):
            m = self.reader.mark()
            self.key("Delete", settle=0.5)
            button = self.reader.wait_focus(lambda o: role(o) == "push button", m, what="the box's button")
            box = button
            while box is not None and role(box) != "alert":
                box = box.parent
            check(box is not None, f"the box is no alert: {describe(button)}")
            texts = [o.name for o in walk(box) if role(o) == "label"]
            check(any("Regel verwijderen ?" in t for t in texts), f"the box says {texts}")
            buttons = sorted(o.name.replace("&", "") for o in walk(box) if role(o) == "push button")
            check(buttons == ["Annuleren", "OK"], f"the box's buttons are {buttons}")
            m = self.reader.mark()
            self.key(answer, settle=0.5)
            # Back on the line's amount: the cell, or its editor when the grid is in editor mode.
            self.reader.wait_focus(lambda o: role(o) == "table cell" or (role(o) == "text" and o.name == "BEDRAG"), m,
                                   what=f"the grid after {answer}")
            if answer == "Escape":
                check(len(self.lines()) == 3, f"Escape deleted a line: {self.lines()}")
        self.reader.pump(0.5)
        check(self.lines() == [("Achtergestelde lening Startlab BV", 3250), ("Fonds Test", 500)],
              f"after the delete the lines are {self.lines()}")
        check(self.grid().queryTable().nRows == 2, "the table did not lose the row")

    def the_share(self):
        """Page Down: the share's edit, heard with its whole value; every text query answers."""
        m = self.reader.mark()
        self.key("Page_Down", settle=0.5)
        edit = self.reader.wait_focus(text_named("Aandeel Partner"), m, what="the share's edit")
        check(text_of(edit) == "40", f"the share reads {text_of(edit)!r}")
        t = edit.queryText()
        check(t.getNSelections() == 1 and t.getSelection(0) == (0, 2), f"the selection is {t.getSelection(0)}")
        # What froze the module: a word query at the end of the text.
        with_timeout("getTextAtOffset(end, WORD_START)", lambda: t.getTextAtOffset(2, pyatspi.TEXT_BOUNDARY_WORD_START))
        every_text_query(edit, "40")
        panel = edit.parent
        check(role(panel) == "panel", f"the share's panel is a {role(panel)}")

    def the_overview(self):
        """Page Down, then Tab: each value in turn, the one told being the one focused."""
        m = self.reader.mark()
        self.key("Page_Down", settle=0.5)
        pages = self.reader.wait_focus(lambda o: role(o) == "page tab list", m, what="the overview page")
        check(pages.getState().contains(pyatspi.STATE_FOCUSED), "the page control is told but not focused")
        for name, value in (("Totaal durfkapitaal", "3.750"), ("Aandeel belastingplichtige", "2.250"),
                            ("Aandeel partner", "1.500"), ("Totaal durfkapitaal", "3.750")):
            m = self.reader.mark()
            self.key("Tab", settle=0.4)
            edit = self.reader.wait_focus(text_named(name), m, what=f"the value {name}")
            check(edit.getState().contains(pyatspi.STATE_FOCUSED), f"{describe(edit)} is told but not focused")
            check(not pages.getState().contains(pyatspi.STATE_FOCUSED), "two controls are focused at once")
            every_text_query(edit, value)
        overview = find(self.window, lambda o: role(o) == "page tab" and o.name == "Overzicht")
        check(overview is not None and overview.getState().contains(pyatspi.STATE_SELECTED), "the overview tab")

    def f10_and_back(self):
        """F10, Escape, Escape: the focus is back on the form's control, and the reader hears it."""
        m = self.reader.mark()
        self.key("F10")
        self.reader.wait_focus(lambda o: role(o) == "menu item", m, what="the menu bar")
        m = self.reader.mark()
        self.key("Escape")
        self.key("Escape")
        back = self.reader.wait_focus(lambda o: role(o) == "page tab list", m, what="the way back from the menu bar")
        check(back.getState().contains(pyatspi.STATE_FOCUSED), "the focus event names a control without the focus")

    def what_the_eye_sees(self):
        """The status bar's texts, the banner and the roles of what is on the screen."""
        bar = find(self.window, lambda o: role(o) == "status bar" and o.getState().contains(pyatspi.STATE_SHOWING))
        check(bar is not None, "no status bar is showing")
        texts = [c.name for c in children(bar) if role(c) == "label"]
        check("J. de Vries" in texts and "Bel.plichtige" in texts, f"the status bar says {texts}")
        banner = find(self.window, lambda o: role(o) == "tool bar")
        check(any(c.name == "BELASTINGPLICHTIGE & PARTNER" for c in children(banner)), "the banner is not told")
        check(find(self.window, lambda o: role(o) == "frame") is None, "a control is exposed as a frame")
        tabs = [o.name for o in walk(self.window) if role(o) == "page tab"]
        check(tabs == ["Verliezen", "Aandeel in %", "Overzicht"], f"page tabs {tabs}")
        progress = find(self.window, lambda o: role(o) == "progress bar")
        check(progress is not None, "no progress bar")
        try:
            value = progress.queryValue()
            limits = (value.minimumValue, value.maximumValue, value.currentValue)
        except NotImplementedError:
            limits = None
        check(limits is not None and limits[0] <= limits[2] <= limits[1] and limits[0] < limits[1], f"the progress bar's value: {limits}")
        memo = find(self.window, lambda o: o.name == "Huidige kolom")
        check(role(memo) == "label" and not memo.getState().contains(pyatspi.STATE_FOCUSABLE),
              f"the memo is {describe(memo)}, focusable {memo.getState().contains(pyatspi.STATE_FOCUSABLE)}")
        items = [o for o in walk(self.window) if role(o) == "menu item"]
        names = [o.name for o in items]
        check(names == ["Aangifte", "Nieuw", "Afsluiten", "Help"], f"menu items {names}")

    def f12_to_the_list(self):
        """F12 ends the visit: the host's list has the focus, and the shares were handed over."""
        m = self.reader.mark()
        self.key("F12", settle=0.8)
        self.reader.wait_focus(lambda o: o.getApplication().name == "durfkapitaal-host" and role(o) != "table cell"
                               and find_window(o) != "dialog", m, what="the host's list")
        with self.database() as db:
            share = db.execute("SELECT AANDEELPARTNER FROM Pga_DurfkapitaalAlg WHERE ID = 1").fetchone()[0] / 10000
            b = db.execute("SELECT PGA_DURFKAPITAAL FROM B_Totalen WHERE ID = 1").fetchone()[0] / 10000
            p = db.execute("SELECT PGA_DURFKAPITAAL FROM P_Totalen WHERE ID = 1").fetchone()[0] / 10000
        check(share == 40, f"the share stored is {share}")
        check((b, p) == (2250, 1500), f"the shares handed over are {b} and {p}")


def find_window(o):
    while o is not None and role(o) not in ("dialog", "frame", "filler", "window"):
        o = o.parent
    return role(o) if o is not None else None


CASES = ["open", "grid_is_a_table", "read_each_line", "add_a_line", "type_and_save_the_line", "delete_a_line",
         "the_share", "the_overview", "f10_and_back", "what_the_eye_sees", "f12_to_the_list"]


def main():
    # --keep-going: every case is tried, even after one failed (later ones may then fail with it).
    keep_going = "--keep-going" in sys.argv
    # Names after the host pick cases (in the visit's order), to try one defect on its own.
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    host, chosen = args[0], args[1:]
    visit = Visit(host)
    failed = None
    try:
        for name in [c for c in CASES if not chosen or c in chosen]:
            step = getattr(visit, name)
            try:
                step()
                print(f"ok   {name}: {step.__doc__.split(chr(10))[0]}")
            except Failure as e:
                print(f"FAIL {name}: {e}")
                failed = name
            except Exception:  # noqa: BLE001
                print(f"FAIL {name}:")
                traceback.print_exc()
                failed = name
            if failed and not keep_going:
                break
    finally:
        visit.close()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
