#!/usr/bin/env python3
"""Prints the benchmark table from the results folder of scripts/bench."""
import json
import pathlib
import sys

out = pathlib.Path(sys.argv[1])
medians = {}
for name in ("data.json", "grid.json"):
    for b in json.loads((out / name).read_text())["benchmarks"]:
        if b.get("aggregate_name") == "median":
            unit = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b["time_unit"]]
            medians[b["run_name"]] = b["real_time"] * unit  # microseconds


def peak_kib(which):
    return float((out / f"memory-{which}.txt").read_text().split()[0])


rows = [
    ("Open a visit (large vs small data set)", "BM_OpenVisit/large", "BM_OpenVisit/small", 1.1, "us"),
    ("RecalcTotals, 1,000 lines (vs raw SQLite)", "BM_RecalcTotals", "BM_RawRecalcTotals", 1.1, "us"),
    ("Post one loss line (vs raw insert)", "BM_PostLine", "BM_RawInsertLine", 1.2, "us"),
    ("Loss grid, 10,000 lines paged (vs QTableView)", "BM_LossGridPaging", "BM_TableViewPaging", 1.0, "us"),
]
print(f"| {'Measure':<48} | {'Module':>12} | {'Peer':>12} | {'Ratio':>6} | {'Goal':>6} | Met |")
print(f"|{'-' * 50}|{'-' * 14}|{'-' * 14}|{'-' * 8}|{'-' * 8}|-----|")
for title, mine, peer, goal, unit in rows:
    if mine not in medians or peer not in medians:
        print(f"| {title:<48} | {'missing':>12} | {'':>12} | {'':>6} | {goal:>6} |  -  |")
        continue
    m, p = medians[mine], medians[peer]
    ratio = m / p
    print(f"| {title:<48} | {m:>9.1f} us | {p:>9.1f} us | {ratio:>6.2f} | {goal:>6} | {'yes' if ratio <= goal else 'NO':^3} |")
# Not a goal: the same statements on raw SQLite, large against small, show how much of the
# visit's growth with the database is the database's own.
if "BM_RawOpenVisit/large" in medians and "BM_RawOpenVisit/small" in medians:
    m, p = medians["BM_RawOpenVisit/large"], medians["BM_RawOpenVisit/small"]
    title = "(reading) a visit's statements on raw SQLite"
    print(f"| {title:<48} | {m:>9.1f} us | {p:>9.1f} us | {m / p:>6.2f} | {'-':>6} |  -  |")
large, small = peak_kib("large"), peak_kib("small")
ratio = large / small
print(f"| {'Peak memory of a visit, 10,000 vs 10 lines':<48} | {large / 1024:>8.1f} MiB | {small / 1024:>8.1f} MiB "
      f"| {ratio:>6.2f} | {1.5:>6} | {'yes' if ratio <= 1.5 else 'NO':^3} |")
