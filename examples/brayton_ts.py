#!/usr/bin/env python3
"""A Brayton cycle in a notebook style: build it, calculate it, sweep its
pressure ratio with pandas, and draw its T-s diagram with the process curves.

Air at 100 kPa and 300 K is compressed (efficiency 0.85), heated at constant
pressure to 1400 K, expanded in a turbine (efficiency 0.90) to 100 kPa and
cooled at constant pressure back to the start.

    PYTHONPATH=build/python python3 examples/brayton_ts.py docs/python-brayton-ts.png
"""
import math
import sys
from typing import Dict, List, Tuple

import kalvex

# -- the cycle -------------------------------------------------------------------
doc = kalvex.Document()
doc.analysis = "SSSF"
air = doc.add_source(composition={"AiR": 1.0})
compressor = doc.add_process("Compressor", air)
heater = doc.add_process("Isobaric", compressor.exit)
turbine = doc.add_process("Turbine", heater.exit)
cooler = doc.add_process("Isobaric", turbine.exit)

for state in doc.states:
    state.Ve = 0.0                      # m/s: kinetic energy neglected
air.P, air.T = 100e3, 300.0             # Pa, K
compressor.exit.P = 1e6                 # a pressure ratio of 10
heater.exit.T = 1400.0                  # K
turbine.exit.P = 100e3
cooler.exit.T = 300.0
compressor.efficiency, turbine.efficiency = 0.85, 0.90
compressor.MO = 1.0                     # kg-mole/s

result = doc.calculate()
net_work = compressor.W + turbine.W     # J/kg, the work the gas does (the compressor's is negative)
efficiency = net_work / heater.Q
print(f"net work {net_work / 1e3:.1f} kJ/kg, thermal efficiency {efficiency:.3f}")

# -- the pressure ratio swept ----------------------------------------------------
ratios: List[float] = [2.0 + i for i in range(19)]
table = doc.sweep({"state 1 P": [r * 100e3 for r in ratios]}, ["process 0 W", "process 1 Q", "process 2 W"],
                  as_frame=False)
best = max(range(len(ratios)),
           key=lambda i: (table["process 0 W"][i] + table["process 2 W"][i]) / table["process 1 Q"][i])
print(f"the best efficiency of the sweep is at a pressure ratio of {ratios[best]:.0f}")

# -- the T-s diagram --------------------------------------------------------------
if len(sys.argv) > 1:
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig, ax = plt.subplots(figsize=(6.4, 4.8), dpi=100)
    for process in doc.processes:
        s, t = doc.path(process, x="S", y="T", points=60)
        style = "-" if process.type in ("Isobaric",) else "--"
        ax.plot([x / 1e3 for x in s], t, style, label=f"{process.index}: {process.type}")
    points: Dict[Tuple[float, float], List[int]] = {}   # states at one point share a label ("0, 4")
    for state in doc.states:
        if not math.isnan(state.S):
            points.setdefault((round(state.S / 1e3, 3), round(state.T, 1)), []).append(state.index)
    for (s_point, t_point), indexes in points.items():
        ax.plot(s_point, t_point, "ko", ms=4)
        ax.annotate(", ".join(map(str, indexes)), (s_point, t_point), textcoords="offset points", xytext=(5, 5))
    ax.set_xlabel("specific entropy S [kJ/kg/K]")
    ax.set_ylabel("temperature T [K]")
    ax.set_title(f"Brayton cycle, pressure ratio 10: efficiency {efficiency:.3f}")
    ax.grid(True, alpha=0.3)
    ax.legend()
    fig.tight_layout()
    fig.savefig(sys.argv[1])
    print(f"T-s diagram written to {sys.argv[1]}")
