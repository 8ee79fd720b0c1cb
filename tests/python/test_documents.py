"""kalvex.Document against closed forms: independent documents, threads,
pickles in worker processes, the data window's refusals, stopped
calculations, sweeps, paths and a decimal-comma host locale."""
import concurrent.futures
import copy
import ctypes
import json
import math
import os
import pickle
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

import kalvex

CP, R = 1029.6, 8314.34 / 28.97   # the built-in air: constant cp, J/kg/K
K = R / CP


def compressor(p2=1e6, eff=0.85):
    doc = kalvex.Document()
    air = doc.add_source()
    comp = doc.add_process("compressor", air)
    air.P, air.T, air.Ve = 1e5, 300.0, 0.0
    comp.exit.P, comp.exit.Ve = p2, 0.0
    comp.efficiency, comp.MO = eff, 1.0
    return doc


def exit_temperature(p2, eff=0.85, t1=300.0, p1=1e5):
    return t1 + (t1 * (p2 / p1) ** K - t1) / eff


def brayton(ratio=10.0):
    doc = kalvex.Document()
    air = doc.add_source()
    comp = doc.add_process("Compressor", air)
    heat = doc.add_process("Isobaric", comp.exit)
    turb = doc.add_process("Turbine", heat.exit)
    for s in doc.states:
        s.Ve = 0.0
    air.P, air.T = 1e5, 300.0
    comp.exit.P = ratio * 1e5
    heat.exit.T = 1400.0
    turb.exit.P = 1e5
    comp.efficiency, turb.efficiency, comp.MO = 0.85, 0.90, 1.0
    return doc


def run_in_worker(doc):  # a ProcessPoolExecutor's task: a document that travelled by pickle
    doc.calculate()
    return doc.states[1].T, doc.processes[0].W


def comma_locale(libc, test):
    """A decimal-comma locale the C library takes: an installed one, else one made with localedef."""
    def first():
        for candidate in (b"de_DE.UTF-8", b"de_DE.utf8", b"fr_FR.UTF-8"):
            if libc.setlocale(6, candidate):  # LC_ALL
                libc.setlocale(6, b"C")
                return candidate
        return None
    name = first()
    if name is None and shutil.which("localedef"):
        folder = tempfile.mkdtemp(prefix="kalvex-locale-")
        test.addCleanup(shutil.rmtree, folder, True)
        made = subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", os.path.join(folder, "de_DE.UTF-8")],
                              capture_output=True)
        if made.returncode in (0, 1):  # 1: made, with warnings
            os.environ["LOCPATH"] = folder
            test.addCleanup(os.environ.pop, "LOCPATH", None)
            name = first()
    if name is None:
        test.skipTest("no decimal-comma locale can be made on this machine")
    return name


class Documents(unittest.TestCase):
    def test_two_documents_side_by_side(self):
        a, b = compressor(1e6), compressor(4e5)
        a.calculate()
        self.assertTrue(math.isnan(b.states[1].T))      # b not calculated yet
        b.calculate()
        self.assertAlmostEqual(a.states[1].T, exit_temperature(1e6), delta=0.05)
        self.assertAlmostEqual(b.states[1].T, exit_temperature(4e5), delta=0.05)
        b.states[1].P = 2e6
        b.calculate()
        self.assertAlmostEqual(a.states[1].T, exit_temperature(1e6), delta=0.05)  # a untouched
        self.assertAlmostEqual(b.states[1].T, exit_temperature(2e6), delta=0.05)
        self.assertEqual(a.states[1].status["T"], "calculated")
        self.assertEqual(a.states[1].status["P"], "given")

    def test_eight_threads_on_eight_documents_equal_one_thread(self):
        ratios = [2, 3, 4, 6, 8, 10, 15, 20]

        def work(ratio):
            doc = compressor(ratio * 1e5)
            out = []
            for eff in (0.7, 0.8, 0.9) * 20:
                doc.processes[0].efficiency = eff
                doc.calculate()
                out.append((doc.states[1].T, doc.processes[0].W, doc.processes[0].MA))
            return out

        alone = [work(r) for r in ratios]
        results = [None] * len(ratios)

        def thread(i):
            results[i] = work(ratios[i])

        threads = [threading.Thread(target=thread, args=(i,)) for i in range(len(ratios))]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertEqual(results, alone)
        self.assertAlmostEqual(alone[5][2][0], exit_temperature(1e6, 0.9), delta=0.05)

    def test_copies_and_pickles_are_independent_and_equal(self):
        doc = compressor()
        doc.calculate()
        for twin in (copy.deepcopy(doc), copy.copy(doc), pickle.loads(pickle.dumps(doc))):
            self.assertEqual(twin.to_json(), doc.to_json())
            twin.states[1].P = 2e6
            twin.calculate()
            self.assertAlmostEqual(doc.states[1].T, exit_temperature(1e6), delta=0.05)
            self.assertAlmostEqual(twin.states[1].T, exit_temperature(2e6), delta=0.05)

    def test_pickled_documents_calculate_the_same_in_worker_processes(self):
        docs = [compressor(r * 1e5) for r in (2, 5, 10, 20)]
        here = [run_in_worker(d.copy()) for d in docs]
        with concurrent.futures.ProcessPoolExecutor(max_workers=2) as pool:
            there = list(pool.map(run_in_worker, docs))
        self.assertEqual(there, here)
        sweep = {"state 1 P": [2e5 * i for i in range(1, 21)]}
        one = brayton().sweep(sweep, ["process 0 W", "state 2 T"], as_frame=False)
        two = brayton().sweep(sweep, ["process 0 W", "state 2 T"], as_frame=False, workers=3)
        self.assertEqual(list(one["process 0 W"]), list(two["process 0 W"]))
        self.assertEqual(list(one["messages"]), list(two["messages"]))

    def test_values_read_as_their_shortest_decimal_and_unknowns_as_nan(self):
        doc = compressor()
        self.assertEqual(doc.processes[0].efficiency, 0.85)
        self.assertEqual(doc.processes[0].status["Eff"], "given")
        self.assertTrue(math.isnan(doc.states[1].T))
        self.assertEqual(doc.states[1].status["T"], "unknown")
        doc.calculate()
        row = json.loads(doc.to_json())["states"][1]
        self.assertEqual(doc.states[1].T, row["var"][1])  # the JSON's shortest decimal
        doc.states[0].T = None
        self.assertEqual(doc.states[0].status["T"], "unknown")
        doc.units = "English"
        self.assertAlmostEqual(doc.states[1].P, 1e6 * 1.4503775e-4, delta=1e-3)  # psia

    def test_building_any_diagram_by_names(self):
        doc = kalvex.Document()
        doc.analysis = "usuf"
        gas = doc.add_source(composition={"N2": 0.79, "o2": 0.21})
        self.assertEqual(gas.kind, "Finite Source")
        self.assertEqual(gas.composition, {"N2": 0.79, "O2": 0.21})
        heat = doc.add_process("ISOCHORIC", gas)
        self.assertEqual(heat.type, "Isochoric")
        self.assertEqual(heat.status["W"], "preset")
        self.assertGreater(heat.exit.index, gas.index)
        fuel = kalvex.Document()
        ch4 = fuel.add_source(composition={"CH4": 1})
        o2 = fuel.add_source(composition={"O2": 1})
        mix = fuel.add_process("Mixer", ch4)
        fuel.add_process("Mixer", o2, mix.exit)
        burn = fuel.add_process("Reactor", mix.exit, products=["CO2", "H2O"])
        composition = burn.exit.composition
        self.assertEqual(list(composition), ["CO2", "H2O"])
        self.assertTrue(all(math.isnan(x) for x in composition.values()))
        xs = [s.index for s in fuel.states]
        self.assertEqual(xs, [0, 1, 2, 3])
        with self.assertRaisesRegex(ValueError, "the diagram is already drawn for SSSF"):
            fuel.analysis = "USUF"

    def test_refusals_name_the_reason(self):
        def loop():  # a Mixer whose exit leads back to its own inlet
            doc = kalvex.Document()
            src = doc.add_source()
            mix = doc.add_process("Mixer", src)
            back = doc.add_process("Isobaric", mix.exit)
            doc.add_process("Mixer", back.exit, mix.exit)

        doc = compressor()
        cases = [
            ("unknown process type", lambda: doc.add_process("Compresor", 0), r"no process type 'Compresor' \(Compressor, Turbine"),
            ("unknown specie", lambda: doc.add_source(composition={"XeF6": 1}), r"no specie 'XeF6'.*AiR"),
            ("bad value name", lambda: doc.value("state 0 Q"), "unknown state variable 'Q'"),
            ("missing state", lambda: doc.value("state 9 T"), "state 9 does not exist"),
            ("missing state by index", lambda: doc.states[9], "state 9 does not exist"),
            ("pressure not positive", lambda: setattr(doc.states[0], "P", -5.0), "pressure .* is not positive"),
            ("zero temperature", lambda: setattr(doc.states[0], "T", 0.0), "is not positive"),
            ("negative velocity", lambda: setattr(doc.states[0], "Ve", -1.0), "is negative"),
            ("out of range", lambda: setattr(doc.states[0], "P", math.inf), "out of range"),
            ("not a number", lambda: setattr(doc.states[0], "P", math.nan), "out of range"),
            ("always calculated", lambda: setattr(doc.states[0], "Z", 1.0), "always calculated"),
            ("preset", lambda: setattr(doc.processes[0], "Q", 1.0), "preset"),
            ("fraction beyond 1", lambda: setattr(doc.states[0], "composition", {"AiR": 2}), "must be 0..1"),
            ("analysis", lambda: setattr(doc, "analysis", "steady"), "SSSF .* or USUF"),
            ("closed mixer loop", loop, "CLOSED flow loop"),
        ]
        for label, act, why in cases:
            with self.subTest(label):
                before = doc.to_json()
                with self.assertRaisesRegex((ValueError, IndexError), why):
                    act()
                self.assertEqual(doc.to_json(), before)

    def test_stopped_and_abandoned_calculations_raise(self):
        over = compressor()
        over.states[0].SV = R * 300.0 / 1e5 * 1.5  # a third property, at odds with P and T
        with self.assertRaises(kalvex.CalculationStopped) as stopped:
            over.calculate()
        self.assertFalse(stopped.exception.abandoned)
        self.assertTrue(any("state 0 is over-specified" in c for c in stopped.exception.conflicts),
                        stopped.exception.conflicts)
        for sentence in stopped.exception.conflicts:  # each said once in the exception's text
            self.assertEqual(str(stopped.exception).count(sentence.split(". ")[0]), 1, str(stopped.exception))
        species = compressor()
        species.states[0].composition = {"AiR": 0.5, "O2": 0.7}
        with self.assertRaises(kalvex.CalculationStopped) as stopped:
            species.calculate()
        self.assertIn("Species over-specified in state 0", stopped.exception.messages)
        self.assertFalse(stopped.exception.abandoned)
        impossible = kalvex.Document()
        src = impossible.add_source()
        cool = impossible.add_process("Isobaric", src)
        src.P, src.T, src.Ve, cool.exit.Ve, cool.Q, cool.MO = 1e5, 300.0, 0.0, 0.0, -1e6, 1.0
        with self.assertRaises(kalvex.CalculationStopped) as abandoned:
            impossible.calculate()
        self.assertTrue(abandoned.exception.abandoned)
        self.assertIn("Unrealistic data set.", abandoned.exception.messages)
        result = compressor(eff=0.85)
        result.processes[0].efficiency = None
        done = result.calculate()
        self.assertFalse(done.complete)
        self.assertTrue(any("process 0 (Compressor)" in u for u in done.unknown), done.unknown)

    def test_files_and_tables(self):
        doc = brayton()
        doc.calculate()
        with tempfile.TemporaryDirectory() as folder:
            binary, text = os.path.join(folder, "b.kx1"), os.path.join(folder, "b.json")
            doc.save(binary)
            with open(text, "w") as f:
                f.write(doc.to_json())
            for path in (binary, text):
                with self.subTest(path):
                    again = kalvex.Document.open(path)
                    self.assertEqual(again.states[2].T, 1400.0)
                    self.assertEqual(again.processes[2].type, "Turbine")
            with self.assertRaisesRegex(ValueError, "no such file"):
                kalvex.Document.open(os.path.join(folder, "missing.kx1"))
        with self.assertRaisesRegex(ValueError, "flowType: missing"):
            kalvex.Document.from_json('{"states": [], "processes": []}')
        try:
            import pandas  # noqa: F401
        except ImportError:
            self.skipTest("pandas is not installed")
        states, processes = doc.states.to_pandas(), doc.processes.to_pandas()
        self.assertEqual(list(states["T"]), [s.T for s in doc.states])
        self.assertEqual(list(states["kind"]), [s.kind for s in doc.states])
        self.assertEqual(list(processes["W"]), [p.W for p in doc.processes])
        self.assertEqual(list(processes["exit"]), [p.exit.index for p in doc.processes])
        frame = doc.sweep({"state 1 P": [5e5, 1e6]}, ["process 0 W"])
        self.assertEqual(list(frame.columns), ["state 1 P", "process 0 W", "calculated", "messages"])

    def test_sweep_over_a_grid(self):
        doc = compressor()
        out = doc.sweep({"state 1 P": [2e5, 1e6], "process 0 Eff": [0.7, 0.9]}, ["state 1 T"], as_frame=False)
        self.assertEqual(list(out["state 1 P"]), [2e5, 2e5, 1e6, 1e6])
        self.assertEqual(list(out["process 0 Eff"]), [0.7, 0.9, 0.7, 0.9])
        for p, e, t in zip(out["state 1 P"], out["process 0 Eff"], out["state 1 T"]):
            self.assertAlmostEqual(t, exit_temperature(p, e), delta=0.05)
        self.assertTrue(all(out["calculated"]))
        self.assertTrue(math.isnan(doc.states[1].T))  # the document is left as it was
        with self.assertRaisesRegex(ValueError, "is not positive"):
            doc.sweep({"state 1 P": [1e5, -1.0]}, ["state 1 T"])

    def test_path_of_an_isentropic_process_follows_the_closed_form(self):
        doc = kalvex.Document()
        src = doc.add_source()
        exp = doc.add_process("Isentropic", src)
        src.P, src.T, src.Ve, exp.exit.P, exp.exit.Ve, exp.MO = 1e6, 1000.0, 0.0, 1e5, 0.0, 1.0
        doc.calculate()
        ps, ts = doc.path(exp, x="P", y="T", points=21)
        self.assertEqual(len(ps), 21)
        self.assertEqual((ps[0], ps[-1]), (1e6, 1e5))
        for p, t in zip(ps, ts):
            self.assertAlmostEqual(t, 1000.0 * (p / 1e6) ** K, delta=0.05)
        comp = compressor()
        comp.calculate()
        self.assertEqual(len(comp.path(0, "s", "T")[0]), 2)  # a machine: the straight segment

    def test_the_engine_prints_nothing(self):
        script = ("import kalvex\n"
                  "d = kalvex.Document(); s = d.add_source(); p = d.add_process('Isobaric', s)\n"
                  "s.P, s.T, s.Ve, p.exit.Ve, p.Q, p.MO = 1e5, 300.0, 0.0, 0.0, -1e6, 1.0\n"
                  "try:\n    d.calculate()\nexcept kalvex.CalculationStopped:\n    pass\n")
        run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=60)
        self.assertEqual((run.returncode, run.stdout, run.stderr), (0, "", ""))

    def test_a_comma_locale_changes_nothing(self):
        class LConv(ctypes.Structure):
            _fields_ = [("decimal_point", ctypes.c_char_p)]

        libc = ctypes.CDLL(None)
        libc.setlocale.restype = ctypes.c_char_p
        libc.setlocale.argtypes = [ctypes.c_int, ctypes.c_char_p]
        libc.localeconv.restype = ctypes.POINTER(LConv)
        name = comma_locale(libc, self)
        doc = compressor()
        doc.calculate()
        before = doc.to_json()
        rows_before = kalvex.Document.from_json(before).sweep({"state 1 P": [1.5e5, 2.5e5]}, ["state 1 T"], as_frame=False)
        try:
            libc.setlocale(6, name)
            self.assertEqual(libc.localeconv().contents.decimal_point, b",")  # the host's C library now writes commas
            after = doc.to_json()
            again = kalvex.Document.from_json(after)
            again.calculate()
            sweep_after = again.sweep({"state 1 P": [1.5e5, 2.5e5]}, ["state 1 T"], as_frame=False)
            kalvex.reset()
            kalvex.from_json(before)
            rows = kalvex.sweep("state 1 P 1.5e5 2.5e5 2", ["state 1 T"])
        finally:
            libc.setlocale(6, b"C")
        self.assertEqual(after, before)
        self.assertIn("617.6374", after)
        self.assertEqual(again.to_json(), before)
        self.assertEqual(list(sweep_after["state 1 T"]), list(rows_before["state 1 T"]))
        self.assertEqual([r["values"][0] for r in rows], list(rows_before["state 1 T"]))


class Installation(unittest.TestCase):
    def test_version_and_stubs(self):
        self.assertRegex(kalvex.__version__, r"^\d+\.\d+")
        folder = os.path.dirname(kalvex.__file__)
        self.assertTrue(os.path.exists(os.path.join(folder, "py.typed")))
        self.assertTrue(os.path.exists(os.path.join(folder, "__init__.pyi")))
        import inspect
        self.assertIn("points", str(inspect.signature(kalvex.Document.path)))


if __name__ == "__main__":
    unittest.main()
