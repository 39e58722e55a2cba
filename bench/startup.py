#!/usr/bin/env python3
"""Times a start of the real host, from launch to the module's window shown and filled, against a
bare Qt program that opens a dialog with a table view on the same database. Both run with the
first-paint probe preloaded, which prints the moment the first modal window has painted and ends
the program there. Runs alternate, after one warm-up each; writes the times in seconds as JSON.

    startup.py BIN_DIR DATA_DIR OUT_JSON [REPETITIONS]
"""
import json
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

# BenchData.h's MiddleTaxpayer: 10 lines, halfway through the large data set.
TAXPAYER = "50000"


def first_paint_seconds(argv, env):
    launched = time.monotonic_ns()
    run = subprocess.run(argv, env=env, capture_output=True, text=True, timeout=600)
    for line in run.stdout.splitlines():
        if line.startswith("first-paint-ns="):
            return (int(line.split("=", 1)[1]) - launched) / 1e9
    sys.exit(f"startup: {argv[0]} showed no window (exit {run.returncode}): {run.stderr.strip()}")


def main():
    bin_dir, data_dir, out = (pathlib.Path(a).resolve() for a in sys.argv[1:4])
    # A start is tens of milliseconds and moves by a third from one to the next on a shared
    # machine; fifteen of each side make the median hold from run to run.
    repetitions = max(15, int(sys.argv[4]) if len(sys.argv) > 4 else 15)
    large = data_dir / "large"
    database = large / "ovix.sqlite"
    if not (large / ".complete").exists():
        sys.exit(f"startup: no data set in {large}; the benchmark programs make it")
    with tempfile.TemporaryDirectory() as home:
        home = pathlib.Path(home)
        aliases = home / "aliases.ini"
        aliases.write_text(f"[OVIX11]\nDRIVER=SQLITE\nPATH={large}\n")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", OVIX_ALIASES=str(aliases),
                   OVIX_REGISTRY=str(home / "no-registry.reg"), XDG_CONFIG_HOME=str(home / "config"),
                   XDG_DATA_HOME=str(home / "data"), XDG_RUNTIME_DIR=str(home),
                   LD_PRELOAD=str(bin_dir / "libfirst_paint_probe.so"))
        sides = {
            "host": [str(bin_dir / "durfkapitaal-host"), "--client-id", TAXPAYER, "--once"],
            "peer": [str(bin_dir / "PeerStart"), str(database), TAXPAYER],
        }
        times = {side: [] for side in sides}
        for repetition in range(repetitions + 1):
            for side, argv in sides.items():
                seconds = first_paint_seconds(argv, env)
                if repetition > 0:
                    times[side].append(seconds)
    out.write_text(json.dumps(times, indent=1))
    for side, values in times.items():
        print(f"startup: {side} median {statistics.median(values) * 1e3:.1f} ms over {len(values)} starts",
              file=sys.stderr)


main()
