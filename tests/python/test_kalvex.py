"""The Python module against closed forms: build, calculate, read values and
statuses, messages, sweeps, explain, JSON and files."""
import json
import math
import os
import tempfile
import unittest

import kalvex

CP, R = 1029.6, 8314.34 / 28.97   # the built-in air: constant cp, J/kg/K


def compressor_chain():
    kalvex.reset()
    inlet = kalvex.add_source()
    p = kalvex.add_process("Compressor", inlet, -1)
    exit_ = kalvex.exit_of(p)
    for name, value in [("state 0 P", 1e5), ("state 0 T", 300.0), ("state 0 Ve", 0.0),
                        (f"state {exit_} P", 1e6), (f"state {exit_} Ve", 0.0),
                        ("process 0 Eff", 0.85), ("process 0 MO", 1.0)]:
        kalvex.set_value(name, value)
    return exit_


class Module(unittest.TestCase):
    def test_compressor_against_the_closed_form(self):
        exit_ = compressor_chain()
        self.assertEqual(kalvex.calculate(), 1, kalvex.messages())
        t2s = 300.0 * 10.0 ** (R / CP)
        t2 = 300.0 + (t2s - 300.0) / 0.85
        value, status = kalvex.value(f"state {exit_} T")
        self.assertAlmostEqual(value, t2, delta=0.05)
        self.assertEqual(status, "C")
        work, status = kalvex.value("process 0 W")
        self.assertAlmostEqual(work, -CP * (t2 - 300.0), delta=CP * 0.05)
        self.assertEqual(kalvex.value("state 0 P"), (1e5, "U"))

    def test_unknown_values_and_bad_names(self):
        compressor_chain()
        self.assertEqual(kalvex.value("state 1 T"), (None, "?"))
        with self.assertRaisesRegex(ValueError, "state 7 does not exist"):
            kalvex.value("state 7 T")
        with self.assertRaisesRegex(ValueError, "unknown state variable"):
            kalvex.set_value("state 0 Q", 1.0)
        with self.assertRaisesRegex(ValueError, "status must be"):
            kalvex.set_value("state 0 P", 1.0, "X")
        refused = [("state 0 P", -5.0, "not positive"), ("state 0 T", 0.0, "not positive"),
                   ("state 0 Ve", -1.0, "is negative"), ("process 0 MO", -1.0, "not positive"),
                   ("state 0 Z", 1.0, "always calculated"), ("state 0 P", math.inf, "out of range")]
        for name, value, why in refused:  # what the data window refuses
            with self.subTest(name=name, value=value):
                before = kalvex.value(name)
                with self.assertRaisesRegex(ValueError, why):
                    kalvex.set_value(name, value)
                self.assertEqual(kalvex.value(name), before)

    def test_messages_of_an_abandoned_calculation(self):
        kalvex.reset()
        inlet = kalvex.add_source()
        kalvex.add_process("Isobaric", inlet, -1)
        for name, value in [("state 0 P", 1e5), ("state 0 T", 300.0), ("state 0 Ve", 0.0),
                            ("state 1 Ve", 0.0), ("process 0 Q", -1e6), ("process 0 MO", 1.0)]:
            kalvex.set_value(name, value)
        self.assertEqual(kalvex.calculate(), -1)
        self.assertIn("Unrealistic data set.", kalvex.messages())

    def test_sweep_rows(self):
        exit_ = compressor_chain()
        rows = kalvex.sweep(f"state {exit_} P 2e5 2e6 4", ["process 0 W"], log=True)
        self.assertEqual([round(r["swept"]) for r in rows], [200000, 430887, 928318, 2000000])
        works = [r["values"][0] for r in rows]
        self.assertTrue(all(r["calculated"] for r in rows))
        self.assertTrue(works[0] > works[1] > works[2] > works[3])  # more work put in at higher ratios
        with self.assertRaisesRegex(ValueError, "always calculated"):
            kalvex.sweep("state 0 Z 1 2 3", ["process 0 W"])

    def test_explain_and_json_round_trip_through_a_file(self):
        compressor_chain()
        kalvex.clear("process 0 Eff")
        kalvex.calculate()
        self.assertIn("process 0 (Compressor): give one of W or Effic", kalvex.explain())
        text = kalvex.to_json()
        doc = json.loads(text)
        self.assertEqual(doc["processes"][0]["name"], "Compressor")
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "c.kx1")
            kalvex.save(path)
            kalvex.open(path)
            self.assertEqual(kalvex.to_json(), text)
            with open(os.path.join(folder, "c.json"), "w") as f:
                f.write(text)
            kalvex.open(os.path.join(folder, "c.json"))
            self.assertEqual(kalvex.process_count(), 1)
            with self.assertRaisesRegex(ValueError, "no such file"):
                kalvex.open(os.path.join(folder, "missing.kx1"))
        with self.assertRaisesRegex(ValueError, "flowType: missing"):
            kalvex.from_json('{"states": [], "processes": []}')

    def test_a_document_that_does_not_load_leaves_the_one_there_was(self):
        with tempfile.TemporaryDirectory() as folder:
            damaged = os.path.join(folder, "damaged.kx1")
            with open(damaged, "wb") as f:
                f.write(b"not a document")
            cases = [("open missing", lambda: kalvex.open(os.path.join(folder, "missing.kx1"))),
                     ("open damaged", lambda: kalvex.open(damaged)),
                     ("open folder", lambda: kalvex.open(folder)),
                     ("bad JSON", lambda: kalvex.from_json("{")),
                     ("refused JSON", lambda: kalvex.from_json('{"flowType": 1, "states": 3}'))]
            for label, load in cases:
                with self.subTest(label):
                    compressor_chain()
                    self.assertEqual(kalvex.calculate(), 1)
                    text = kalvex.to_json()
                    with self.assertRaises(ValueError):
                        load()
                    self.assertEqual(kalvex.to_json(), text)

    def test_an_equilibrium_reactor_against_the_published_flame(self):
        # lesson 4's mixture burnt frozen (process 0) and at equilibrium (process 1)
        example = os.path.join(os.environ.get("KX_RUNTIME_DIR", "."), "equilib.kx1")
        if not os.path.exists(example):
            self.skipTest("the example document is built with the program")
        kalvex.open(example)
        self.assertEqual(kalvex.calculate(), 1, kalvex.messages())
        self.assertEqual(kalvex.equilibrium(0), "frozen")
        self.assertEqual(kalvex.equilibrium(1), "found")
        self.assertAlmostEqual(kalvex.value("state 1 T")[0], 2323.0, delta=3.0)
        self.assertAlmostEqual(kalvex.value("state 3 T")[0], 2224.0, delta=3.0)
        doc = json.loads(kalvex.to_json())
        self.assertTrue(doc["processes"][1]["equilibrium"])
        self.assertNotIn("equilibrium", doc["processes"][0])
        names = [e["name"] for e in doc["states"][3]["composition"]]
        for gas in ["CO", "H2", "OH", "H", "O", "NO"]:
            self.assertIn(gas, names)
        kalvex.set_equilibrium(1, False)
        self.assertEqual(kalvex.calculate(), 1, kalvex.messages())
        self.assertAlmostEqual(kalvex.value("state 3 T")[0], kalvex.value("state 1 T")[0], delta=0.01)
        kalvex.set_equilibrium(0)
        self.assertEqual(kalvex.calculate(), 1, kalvex.messages())
        self.assertAlmostEqual(kalvex.value("state 1 T")[0], 2224.0, delta=3.0)
        with self.assertRaisesRegex(ValueError, "no Reactor"):
            kalvex.set_equilibrium(2)
        with self.assertRaisesRegex(ValueError, "no Reactor"):
            kalvex.equilibrium(-1)


if __name__ == "__main__":
    unittest.main()
