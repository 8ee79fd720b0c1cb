#!/usr/bin/env python3
"""A Brayton cycle's efficiency against its pressure ratio, printed as a table.

Air at 100 kPa and 300 K is compressed (efficiency 0.85), heated at constant
pressure to 1400 K and expanded in a turbine (efficiency 0.90) back to 100 kPa.
The efficiency is the net work over the heat added. Run it with the module on
the path:  PYTHONPATH=build/python python3 examples/brayton_sweep.py
"""
import kalvex

kalvex.reset()
inlet = kalvex.add_source(60, 200)
compressor = kalvex.add_process("Compressor", inlet, -1, 120, 200)
heater = kalvex.add_process("Isobaric", kalvex.exit_of(compressor), -1, 240, 200)
turbine = kalvex.add_process("Turbine", kalvex.exit_of(heater), -1, 360, 200)

for state in range(kalvex.state_count()):
    kalvex.set_value(f"state {state} Ve", 0.0)          # kinetic energy neglected
kalvex.set_value("state 0 P", 100e3)
kalvex.set_value("state 0 T", 300.0)
kalvex.set_value("state 2 T", 1400.0)
kalvex.set_value("state 3 P", 100e3)
kalvex.set_value("process 0 Eff", 0.85)
kalvex.set_value("process 2 Eff", 0.90)
kalvex.set_value("process 0 MO", 1.0)
kalvex.set_value("state 1 P", 1e6)

rows = kalvex.sweep("state 1 P 2e5 2e6 10", ["process 0 W", "process 1 Q", "process 2 W"])
print(f"{'pressure ratio':>14}  {'efficiency':>10}")
for row in rows:
    w_compressor, q_heater, w_turbine = row["values"]
    if not row["calculated"] or None in row["values"]:
        print(f"{row['swept'] / 100e3:14.0f}  {'-':>10}  {row['messages']}")
        continue
    print(f"{row['swept'] / 100e3:14.0f}  {(w_compressor + w_turbine) / q_heater:10.4f}")
