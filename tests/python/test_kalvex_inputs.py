"""What Python gives the module is checked before anything is stored: a path
with a NUL, a position outside the diagram, an integer out of range."""
import os
import stat
import tempfile
import unittest

import kalvex


class CheckedInputs(unittest.TestCase):
    def setUp(self):
        kalvex.reset()
        self.folder = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.folder.cleanup()

    def test_a_path_with_a_nul_is_refused_and_nothing_is_written(self):
        kalvex.add_source()
        short = os.path.join(self.folder.name, "cycle")
        with self.assertRaises(ValueError):
            kalvex.save(short + "\0.kx1")
        self.assertEqual(os.listdir(self.folder.name), [])
        with self.assertRaises(ValueError):
            kalvex.open(short + "\0.kx1")
        self.assertEqual(kalvex.state_count(), 1)

    def test_positions_outside_the_diagram_and_huge_integers_are_refused(self):
        for x, y in [(2**31 - 1, 200), (100, -2**31), (2**64, 0), (1281, 0), (0, -1281)]:
            with self.assertRaises(ValueError, msg=(x, y)):
                kalvex.add_source(x=x, y=y)
        self.assertEqual(kalvex.state_count(), 0)
        s = kalvex.add_source(x=1280, y=-1280)
        for arguments in [dict(x=2**31 - 1), dict(y=2**40), dict(exit=2**63), dict(inlet=2**70), dict(inlet=-5)]:
            with self.assertRaises(ValueError, msg=arguments):
                kalvex.add_process("Compressor", **{"inlet": s, **arguments})
        self.assertEqual(kalvex.process_count(), 0)
        with self.assertRaises(ValueError):
            kalvex.exit_of(2**40)
        with self.assertRaises(TypeError):
            kalvex.add_source(x=1.5)

    def test_save_keeps_mode_and_link_and_refuses_a_read_only_file(self):
        kalvex.add_source()
        real = os.path.join(self.folder.name, "real.kx1")
        link = os.path.join(self.folder.name, "link.kx1")
        kalvex.save(real)
        os.chmod(real, 0o600)
        os.symlink("real.kx1", link)
        kalvex.add_source(x=300, y=200)
        kalvex.save(link)
        self.assertTrue(os.path.islink(link))
        self.assertEqual(stat.S_IMODE(os.stat(real).st_mode), 0o600)
        kalvex.reset()
        kalvex.open(real)
        self.assertEqual(kalvex.state_count(), 2)
        os.chmod(real, 0o400)
        before = open(real, "rb").read()
        with self.assertRaisesRegex(RuntimeError, "read-only"):
            kalvex.save(real)
        self.assertEqual(open(real, "rb").read(), before)
        self.assertEqual(sorted(os.listdir(self.folder.name)), ["link.kx1", "real.kx1"])


if __name__ == "__main__":
    unittest.main()
