#!/usr/bin/env python3
"""Benchmarks of the Python package, run by hand (results in docs/performance.md):

    PYTHONPATH=build/python python3 bench/python_documents.py

attribute read and write, a switch between two documents, one calculate, a
1000-point sweep, a 40x40 grid with one worker and with one per core.
"""
import os
import time
import timeit

import kalvex


def brayton():
    doc = kalvex.Document()
    air = doc.add_source()
    comp = doc.add_process("Compressor", air)
    heat = doc.add_process("Isobaric", comp.exit)
    turb = doc.add_process("Turbine", heat.exit)
    for s in doc.states:
        s.Ve = 0.0
    air.P, air.T = 1e5, 300.0
    comp.exit.P, heat.exit.T, turb.exit.P = 1e6, 1400.0, 1e5
    comp.efficiency, turb.efficiency, comp.MO = 0.85, 0.90, 1.0
    return doc


def per_call(statement, setup_globals, number):
    best = min(timeit.repeat(statement, globals=setup_globals, number=number, repeat=5))
    return best / number


def main():
    try:
        import numpy  # noqa: F401  the first sweep would otherwise pay numpy's import (about 35 ms)
    except ImportError:
        pass
    doc = brayton()
    doc.calculate()
    state = doc.states[1]
    other = brayton()
    other_state = other.states[1]
    kalvex.reset()
    kalvex.add_source()
    kalvex.set_value("state 0 P", 1e5)
    g = {"doc": doc, "state": state, "other_state": other_state}
    rows = [
        ("read state.T", per_call("state.T", g, 200000)),
        ("write state.P = 1e6", per_call("state.P = 1e6", g, 200000)),
        ("read doc.states[1].T (views made)", per_call("doc.states[1].T", g, 100000)),
        ("read alternating two documents", per_call("state.T; other_state.T", g, 20000) / 2),
        ("flat kalvex.value('state 0 P')", per_call("kalvex.value('state 0 P')", {"kalvex": kalvex}, 100000)),
    ]
    rows.append(("one calculate", per_call("doc.calculate()", g, 2000)))
    pressures = [1e5 * (2 + 18 * i / 999) for i in range(1000)]
    start = time.perf_counter()
    doc.sweep({"state 1 P": pressures}, ["process 0 W", "process 2 W"], as_frame=False)
    rows.append(("sweep of 1000 points", time.perf_counter() - start))
    grid = {"state 1 P": [1e5 * (2 + 18 * i / 39) for i in range(40)],
            "state 2 T": [1000.0 + 600.0 * i / 39 for i in range(40)]}
    start = time.perf_counter()
    doc.sweep(grid, ["process 0 W", "process 2 W"], as_frame=False)
    rows.append(("40x40 grid, workers=1", time.perf_counter() - start))
    cores = os.cpu_count() or 1
    start = time.perf_counter()
    doc.sweep(grid, ["process 0 W", "process 2 W"], as_frame=False, workers=cores)
    rows.append((f"40x40 grid, workers={cores}", time.perf_counter() - start))
    for label, seconds in rows:
        if seconds < 1e-3:
            print(f"{label:40s} {seconds * 1e9:10.0f} ns")
        else:
            print(f"{label:40s} {seconds * 1e3:10.2f} ms")


if __name__ == "__main__":
    main()
