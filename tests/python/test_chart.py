"""Charts from Python: curves as arrays per process, state points, files
written by extension, and the SVG a notebook shows."""
import math
import os
import struct
import tempfile
import unittest

import kalvex

CP, R = 1029.6, 8314.34 / 28.97   # the built-in air: constant cp, J/kg/K


def isentropic_then_isobar():
    """Air 100 kPa, 300 K compressed isentropically to 1 MPa, then heated at that pressure to 900 K."""
    kalvex.reset()
    s0 = kalvex.add_source()
    p0 = kalvex.add_process("Isentropic", s0, -1)
    s1 = kalvex.exit_of(p0)
    p1 = kalvex.add_process("Isobaric", s1, -1, 300, 200)
    s2 = kalvex.exit_of(p1)
    for name, value in [("state 0 P", 1e5), ("state 0 T", 300.0), (f"state {s1} P", 1e6), (f"state {s2} T", 900.0),
                        ("process 0 MO", 1.0)] + [(f"state {s} Ve", 0.0) for s in (s0, s1, s2)]:
        kalvex.set_value(name, value)
    return s1, s2


class Chart(unittest.TestCase):
    def setUp(self):
        self.s1, self.s2 = isentropic_then_isobar()
        self.assertEqual(kalvex.calculate(), 1, kalvex.messages())

    def test_curves_are_arrays_per_process_on_their_paths(self):
        c = kalvex.chart("s", "T")
        self.assertEqual([k["type"] for k in c.curves], ["Isentropic", "Isobaric"])
        self.assertEqual(c.x_label, "Entropy s [J/kg/K]")
        self.assertEqual(c.y_label, "Temperature T [Kelvin]")
        compression, heating = c.curves
        self.assertEqual((compression["inlet"], compression["exit"]), (0, self.s1))
        self.assertGreater(len(compression["x"]), 30)
        self.assertEqual(len(compression["x"]), len(compression["y"]))
        s0 = compression["x"][0]
        for s in compression["x"]:
            self.assertAlmostEqual(s, s0, delta=1e-3 * abs(s0))
        t_exit = 300.0 * 10.0 ** (R / CP)   # constant cp, isentropic
        self.assertAlmostEqual(compression["y"][-1], t_exit, delta=0.5)
        # along the isobar s rises with ln T: ds = cp dT / T
        for s, t in zip(heating["x"], heating["y"]):
            self.assertAlmostEqual(s - heating["x"][0], CP * math.log(t / heating["y"][0]), delta=0.5)
        self.assertEqual([p["label"] for p in c.states], ["0", str(self.s1), str(self.s2)])
        self.assertAlmostEqual(c.states[2]["y"], 900.0, delta=1e-3)

    def test_english_units_and_the_ideal_gas_on_a_pv_chart(self):
        kalvex.set_english(True)
        try:
            c = kalvex.chart("v", "P")
            heating = c.curves[1]
            for v, p in zip(heating["x"], heating["y"]):
                self.assertAlmostEqual(p, 1e6 * 1.4503775e-4, delta=0.01)   # 1 MPa in psia
            self.assertEqual(c.y_label, "Pressure P [PSIA]")
        finally:
            kalvex.set_english(False)
        c = kalvex.chart("v", "T")
        for v, t in zip(c.curves[1]["x"], c.curves[1]["y"]):
            self.assertAlmostEqual(v, R * t / 1e6, delta=3e-3 * v)

    def test_save_by_extension_and_the_notebook_svg(self):
        c = kalvex.chart("s", "T")
        with tempfile.TemporaryDirectory() as d:
            for name, magic in [("ts.svg", b"<?xml"), ("ts.png", b"\x89PNG"), ("ts.pdf", b"%PDF"), ("ts.ps", b"%!PS")]:
                path = os.path.join(d, name)
                c.save(path)
                with open(path, "rb") as f:
                    head = f.read(32)
                self.assertTrue(head.startswith(magic), name)
            c.save(os.path.join(d, "small.png"), width=600)
            with open(os.path.join(d, "small.png"), "rb") as f:
                width, = struct.unpack(">I", f.read(24)[16:20])
            self.assertEqual(width, 600)
            with self.assertRaises(ValueError):
                c.save(os.path.join(d, "ts.jpg"))
            with self.assertRaises(OSError):
                c.save(os.path.join(d, "missing", "ts.png"))
        svg = c._repr_svg_()
        self.assertIn('class="curve"', svg)
        self.assertIn(">Entropy s [J/kg/K]</text>", svg)
        self.assertEqual(kalvex.chart_svg().count('class="state"'), 3)

    def test_bad_variables_and_an_empty_document(self):
        with self.assertRaises(ValueError):
            kalvex.chart("s", "Q")
        kalvex.reset()
        with self.assertRaises(ValueError):
            kalvex.chart("s", "T")
        self.assertIsNone(kalvex.chart_svg())


if __name__ == "__main__":
    unittest.main()
