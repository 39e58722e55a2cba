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
K = {"Up": 0xFF52, "Down": 0xFF54, "Left": 0xFF51, "Right": 0xFF53, "Tab": 0xFF09, "Return": 0xFF0D,
     "Escape": 0xFF1B, "Delete": 0xFFFF, "Page_Down": 0xFF56, "F10": 0xFFC7, "F12": 0xFFC9, "Insert": INS,
     "n": 0x6E, "Control_L": 0xFFE3}


def key(name):
    pyatspi.Registry.generateKeyboardEvent(K[name], None, pyatspi.KEY_SYM)
    time.sleep(0.6)


def chord(modifier, name):
    pyatspi.Registry.generateKeyboardEvent(K[modifier], None, pyatspi.KEY_PRESS)
    pyatspi.Registry.generateKeyboardEvent(K[name], None, pyatspi.KEY_SYM)
    pyatspi.Registry.generateKeyboardEvent(K[modifier], None, pyatspi.KEY_RELEASE)
    time.sleep(0.6)


def orca_chord(twice=False):
    pyatspi.Registry.generateKeyboardEvent(INS, None, pyatspi.KEY_PRESS)
    for _ in range(2 if twice else 1):
        pyatspi.Registry.generateKeyboardEvent(KP_ENTER, None, pyatspi.KEY_SYM)
        time.sleep(0.05)
    pyatspi.Registry.generateKeyboardEvent(INS, None, pyatspi.KEY_RELEASE)
    time.sleep(0.8)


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
        ("1 open, the loss grid: Up, Tab, Down", lambda: (key("Up"), key("Tab"), key("Down"))),
        ("title and status bar (Orca+KP_Enter, twice)", lambda: (orca_chord(), orca_chord(True))),
        ("2 Insert (Orca's own key), then F10, Down, N", lambda: (key("Insert"), key("F10"), key("Down"), key("n"))),
        ("3 typing a line: Fonds Test, Tab, 500, Up", lambda: (type_text("Fonds Test"), key("Tab"), type_text("500"),
                                                               key("Up"))),
        ("1 delete the line: Delete, Escape", lambda: (key("Delete"), key("Escape"))),
        ("5/6 the share: Page Down, Ctrl+Left, Ctrl+Right", lambda: (key("Page_Down"), chord("Control_L", "Right"),
                                                                     chord("Control_L", "Left"))),
        ("4/5 the overview: Page Down, Tab, Tab, Tab", lambda: (key("Page_Down"), key("Tab"), key("Tab"), key("Tab"))),
        ("7 F10, Escape, Escape", lambda: (key("F10"), key("Escape"), key("Escape"))),
        ("8 status bar on the overview (Orca+KP_Enter twice)", lambda: orca_chord(True)),
        ("F12", lambda: key("F12")),
    ]
    seen = 0
    try:
        for title, act in steps:
            act()
            time.sleep(1.5)
            with open(log, encoding="utf-8", errors="replace") as f:
                text = f.read()
            said = re.findall(r"SPEECH OUTPUT: '(.*?)'", text[seen:])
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
