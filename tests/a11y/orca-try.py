#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The visit tried by ear with Orca: run inside tests/a11y/session (with `scripts/setup orca`).
  orca-try.py HOST
Starts Orca with its speech logged (its debug file; no speech server is needed), the host on the demo database's first
taxpayer, presses the keys of each step as a clerk would, and prints what Orca said per step.
"""
import os
import re
import subprocess
import sys
import tempfile
import time

import pyatspi

INS, KP_ENTER = 0xFF63, 0xFF8D
# Held keys go by key code (those of the virtual screen's keyboard): Insert, Control_L.
HELD = {"Insert": 118, "Control_L": 37}
K = {"Up": 0xFF52, "Down": 0xFF54, "Left": 0xFF51, "Right": 0xFF53, "Tab": 0xFF09, "Return": 0xFF0D,
     "Escape": 0xFF1B, "Delete": 0xFFFF, "Page_Down": 0xFF56, "F10": 0xFFC7, "F12": 0xFFC9, "Insert": INS,
     "n": 0x6E, "Control_L": 0xFFE3, "KP_Enter": KP_ENTER, "KP_Up": 0xFF97, "KP_Page_Up": 0xFF9A,
     "KP_Home": 0xFF95}


def key(name):
    pyatspi.Registry.generateKeyboardEvent(K[name], None, pyatspi.KEY_SYM)
    time.sleep(0.6)


def chord(modifier, name, times=1):
    pyatspi.Registry.generateKeyboardEvent(HELD[modifier], None, pyatspi.KEY_PRESS)
    time.sleep(0.3)
    for _ in range(times):
        pyatspi.Registry.generateKeyboardEvent(K[name], None, pyatspi.KEY_SYM)
        time.sleep(0.1)
    time.sleep(0.3)
    pyatspi.Registry.generateKeyboardEvent(HELD[modifier], None, pyatspi.KEY_RELEASE)
    time.sleep(0.6)


def orca_chord(twice=False):
    chord("Insert", "KP_Enter", 2 if twice else 1)


def type_text(text):
    for ch in text:
        pyatspi.Registry.generateKeyboardEvent(0, ch, pyatspi.KEY_STRING)
        time.sleep(0.15)
    time.sleep(0.5)


def main():
    host = sys.argv[1]
    home = tempfile.mkdtemp(prefix="durf-orca-")
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/data", XDG_CONFIG_HOME=home + "/config",
               XDG_RUNTIME_DIR=home, QT_QPA_PLATFORM="xcb", LANG="C.UTF-8")
    log = os.environ.get("ORCA_LOG") or os.path.join(home, "orca.log")
    # Orca with no speech server: what it would say is in its debug file all the same.
    silent = ("import runpy, sys, orca.settings as s; s.speechFactoryModules = []; s.speechServerFactory = 'none'; "
              "sys.argv = ['orca'] + sys.argv[1:]; runpy.run_path('/usr/bin/orca', run_name='__main__')")
    orca = subprocess.Popen(["/usr/bin/python3", "-c", silent, "--replace", "--debug-file", log], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(6)
    app = subprocess.Popen([host, "--demo", "--client-id", "1"], env=env)
    time.sleep(5)
    steps = [
        ("open", lambda: None),
        ("Up", lambda: key("Up")),
        ("Tab", lambda: key("Tab")),
        ("Down", lambda: key("Down")),
        ("KP_Enter (where am I)", lambda: key("KP_Enter")),
        ("Orca+KP_Enter (title), then twice (status bar)", lambda: (orca_chord(), orca_chord(True))),
        ("flat review: KP_Page_Up x4 (the lines below the focus)", lambda: [key("KP_Page_Up") for _ in range(4)]),
        ("Insert (Orca's own key)", lambda: key("Insert")),
        ("F10", lambda: key("F10")),
        ("Down", lambda: key("Down")),
        ("N", lambda: key("n")),
        ("typing 'Fonds Test'", lambda: type_text("Fonds Test")),
        ("Tab", lambda: key("Tab")),
        ("typing '500'", lambda: type_text("500")),
        ("Up (the line is saved)", lambda: key("Up")),
        ("Delete", lambda: key("Delete")),
        ("Escape (the line stays)", lambda: key("Escape")),
        ("Page Down (the share)", lambda: key("Page_Down")),
        ("Ctrl+Right, Ctrl+Left (word queries)", lambda: (chord("Control_L", "Right"), chord("Control_L", "Left"))),
        ("Page Down (the overview)", lambda: key("Page_Down")),
        ("Tab", lambda: key("Tab")),
        ("Tab", lambda: key("Tab")),
        ("Tab", lambda: key("Tab")),
        ("F10", lambda: key("F10")),
        ("Escape, Escape", lambda: (key("Escape"), key("Escape"))),
        ("flat review: KP_Page_Up x3", lambda: [key("KP_Page_Up") for _ in range(3)]),
        ("F12", lambda: key("F12")),
    ]
    seen = 0
    try:
        for title, act in steps:
            act()
            # Orca has spoken once its log stands still for a while.
            size, still = -1, 0.0
            for _ in range(100):
                time.sleep(0.25)
                now = os.path.getsize(log)
                still = still + 0.25 if now == size else 0.0
                size = now
                if still >= 1.5:
                    break
            with open(log, encoding="utf-8", errors="replace") as f:
                text = f.read()
            said = re.findall(r"SPEECH OUTPUT: '(.*?)'(?: voice=\S+)? ?\{", text[seen:])
            seen = len(text)
            print(f"== {title}")
            for s in said:
                if s.strip():
                    print(f"   {s}")
            sys.stdout.flush()
    finally:
        app.terminate()
        orca.terminate()
        for p in (app, orca):
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                p.kill()


if __name__ == "__main__":
    main()
