#!/usr/bin/env python3
"""Prints the benchmark table from the results folder of scripts/bench: each figure, its peer
measured in the same run, the ratio module / peer and the goal it should stay at or under."""
import json
import pathlib
import statistics
import sys

out = pathlib.Path(sys.argv[1])

seconds = {}  # benchmark run name -> median real time in seconds
lower_bounds = {}  # benchmark name prefix -> seconds it ran without finishing
for path in sorted(out.glob("*.json")):
    results = json.loads(path.read_text())
    if "timed_out_after_s" in results:
        lower_bounds[results["benchmark"]] = results["timed_out_after_s"]
    elif "benchmarks" in results:
        for b in results["benchmarks"]:
            # The median of the repetitions; a single run has none, only its one figure.
            single = b.get("run_type") == "iteration" and b["run_name"] not in seconds
            if b.get("aggregate_name") == "median" or single:
                unit = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
                seconds[b["run_name"].removesuffix("/manual_time")] = b["real_time"] * unit
    else:
        for side, values in results.items():
            seconds[f"startup/{side}"] = statistics.median(values)


def peak_memory(which):
    path = out / f"memory-{which}.txt"
    return float(path.read_text().split()[0]) * 1024 if path.exists() else None


def duration(s):
    for unit, scale, least in (("s", 1.0, 10.0), ("ms", 1e-3, 1e-3), ("us", 1e-6, 0.0)):
        if s >= least:
            return f"{s / scale:.1f} {unit}"


def size(b):
    return f"{b / 2 ** 20:.1f} MiB"


def figure(name):
    """(value, text) of a timed benchmark; value None when it is missing; text '> x' for a bound."""
    if name in seconds:
        return seconds[name], duration(seconds[name])
    for prefix, bound in lower_bounds.items():
        if name.startswith(prefix):
            return bound, "> " + duration(bound)
    return None, "missing"


rows = [
    ("Open a visit, large vs small set, same row", "BM_OpenVisit/large/same_place", "BM_OpenVisit/small/same_place",
     1.1),
    ("Open a visit, any taxpayer vs the first", "BM_OpenVisit/large/middle", "BM_OpenVisit/large/first", 1.1),
    ("RecalcTotals after an edit, 1,000 lines, vs raw", "BM_RecalcTotals", "BM_RawRecalcTotals", 1.1),
    ("Post one line vs raw insert and total", "BM_PostLine", "BM_RawPostLine", 1.1),
    ("(reading) post one line vs flush of a page", "BM_PostLine", "BM_FlushOnePage", 1.3),
    ("Grid, 10,000 lines paged, same view, vs QTableView", "BM_LossGridPaging", "BM_TableViewPaging", 0.8),
    ("Form open, 100,000 lines vs 10", "BM_FormOpen/hundred_thousand_lines", "BM_FormOpen/ten_lines", 1.1),
    ("Host start to form filled, 100,000 vs bare Qt", "startup/host", "startup/peer", 1.3),
    ("Host list reload after a visit, 100,000 vs 10", "BM_HostReload/large", "BM_HostReload/small", 1.1),
]

width = 52
print(f"| {'Measure':<{width}} | {'Module':>12} | {'Peer':>12} | {'Ratio':>8} | {'Goal':>5} | Met |")
print(f"|{'-' * (width + 2)}|{'-' * 14}|{'-' * 14}|{'-' * 10}|{'-' * 7}|-----|")


def row(title, module, module_text, peer, peer_text, goal, bound=False):
    if module is None or peer is None:
        ratio, met = "", " - "
    else:
        r = module / peer
        ratio = (f"> {r:.0f}" if r >= 100 else f"> {r:.2f}") if bound else f"{r:.2f}"
        met = "yes" if r <= goal and not bound else "NO"
    print(f"| {title:<{width}} | {module_text:>12} | {peer_text:>12} | {ratio:>8} | {goal:>5} | {met:^3} |")


for title, mine, peer, goal in rows:
    (m, m_text), (p, p_text) = figure(mine), figure(peer)
    row(title, m, m_text, p, p_text, goal, bound=m_text.startswith(">"))
many, few = peak_memory("many"), peak_memory("few")
row("Peak memory of a visit paged through, 100,000 vs 10", many, size(many) if many else "missing", few,
    size(few) if few else "missing", 1.1)
