#!/usr/bin/python3
"""The preset report's checks on presets made to break them: each fault is caught and named, and a
preset that keeps its words passes. Runs the real vela-factory-presets and vela-render.

    preset_report_test.py VELA_RENDER VELA_FACTORY_PRESETS"""

import json
import pathlib
import subprocess
import sys
import tempfile
import unittest

TOOL = pathlib.Path(__file__).resolve().parents[2] / "tools" / "vela-preset-report"
sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, str(TOOL))

import analysis  # noqa: E402
import checks  # noqa: E402
import presets  # noqa: E402
import report  # noqa: E402

RENDER, WRITER = sys.argv[1], sys.argv[2]

TAGS = ["Bass", "Drums", "Multiband", "Tempo", "Subtle", "Loud", "Crush", "FX"]

# Each entry: a preset and faults the report must find in it, or none when it must find none.
CASES = [
    ({"name": "Honest Crush", "description": "A 6-bit crush at 1/4 rate with a 30 ms feedback; the low end stays.",
      "tags": ["Bass", "Crush"],
      "parameters": {"distortion_mix": 0.3, "distortion_bits": 6.0, "distortion_sample_rate_reduction": 4.0,
                     "distortion_feedback_gain": 0.3, "distortion_feedback_time": 30.0,
                     "distortion_wavefolder_enabled": False, "distortion_clipper_enabled": False,
                     "distortion_pedal_enabled": False, "output_gain": -0.4}}, []),
    ({"name": "Too Loud", "description": "Clipped hard.", "tags": ["Drums", "FX"],
      "parameters": {"distortion_mix": 1.0, "distortion_hard_clip_gain": 10.0}},
     ["changes the loudness by +"]),
    ({"name": "Loud On Purpose", "description": "Clipped hard and meant to be loud.", "tags": ["Drums", "Loud"],
      "parameters": {"distortion_mix": 1.0, "distortion_hard_clip_gain": 10.0, "output_gain": -13.3}}, []),
    ({"name": "Wrong Words", "description": "Six-bit crush at 1/8 rate, 20 ms, 1/4D, C2, 500 Hz and 12 dB.",
      "tags": ["Bass", "Crush"],
      "parameters": {"distortion_mix": 0.3, "distortion_bits": 5.0, "distortion_sample_rate_reduction": 4.0,
                     "distortion_wavefolder_enabled": False, "distortion_clipper_enabled": False,
                     "distortion_pedal_enabled": False}},
     ["says Six-bit, but no band crushes to 6 bits", "says 1/8 rate, but no band reduces the rate by 8",
      "says 20 ms, but no band feeds back", "says 1/4D, but no band's feedback follows the tempo",
      "says C2, but no band's feedback is tuned to C2", "says 500 Hz, but neither a crossover",
      "names a figure the report cannot check: 12"]),
    ({"name": "Thin Bottom", "description": "Bright grit; the low end stays.", "tags": ["Bass", "FX"],
      "parameters": {"distortion_mix": 1.0, "pedal_blend": 1.0, "pedal_mix": 1.0, "distortion_wavefolder_enabled": False,
                     "distortion_clipper_enabled": False}},
     ["promises the low end stays, but the 63 Hz band loses"]),
    ({"name": "Not Subtle", "description": "Folds.", "tags": ["Bass", "Subtle"],
      "parameters": {"distortion_mix": 1.0, "distortion_wavefold_gain": 12.0, "distortion_wavefold_mix": 1.0,
                     "distortion_clipper_enabled": False, "distortion_pedal_enabled": False}},
     ["is subtle, but an octave band moves"]),
    ({"name": "Untagged Split", "description": "Two bands, tempo echo.", "tags": ["Bass", "FX"],
      "parameters": {"band_low_active": True, "distortion_feedback_gain": 0.3, "distortion_feedback_mode": "Tempo"}},
     ["has 2 active band(s) without the tag Multiband", "feeds back in time with the tempo without the tag Tempo"]),
    ({"name": "Tagged Alone", "description": "One band, no echo.", "tags": ["Bass", "Multiband", "Tempo"],
      "parameters": {"distortion_mix": 0.3}},
     ["has 1 active band(s) with the tag Multiband", "has no tempo-synced feedback but the tag Tempo"]),
]


class PresetReportChecks(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="preset-report-test-")
        root = pathlib.Path(cls.folder.name)
        cls.programs = report.write_programs(root / "programs")
        table = {"tags": TAGS, "presets": [dict(entry, author="Velatone") for entry, _ in CASES]}
        (root / "table.json").write_text(json.dumps(table), encoding="utf-8")
        finished = subprocess.run([WRITER, str(root / "table.json"), str(root / "presets")],
                                  capture_output=True, text=True, check=False)
        assert finished.returncode == 0, finished.stderr
        cls.entries = {entry.preset.name: entry
                       for entry in report.measure(RENDER, presets.read_folder(root / "presets"), cls.programs, 2)}

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_each_fault_is_found_and_honest_presets_pass(self):
        for entry, faults in CASES:
            with self.subTest(preset=entry["name"]):
                found = checks.check_preset(self.entries[entry["name"]], self.programs)
                for fault in faults:
                    self.assertTrue(any(fault in text for text in found), f"{fault!r} not in {found}")
                if not faults:
                    self.assertEqual(found, [])

    def test_near_duplicates_and_thin_coverage_fail_the_set(self):
        honest = self.entries["Honest Crush"]
        twin = report.Entry(presets.read(honest.preset.path), honest.own, honest.mix)
        twin.preset.name = "Honest Twin"
        broken = checks.check_set([honest, twin], self.programs)
        self.assertIn("'Honest Crush' and 'Honest Twin' are near-duplicates on the mix program (within 0.00 dB in "
                      "loudness and every octave band)", broken)
        self.assertIn("the set has 2 presets; it needs at least 80", broken)
        self.assertIn("0 presets feed back in Note mode; the set needs at least 4", broken)
        self.assertIn("no preset reorders a band to lead with the pedal", broken)

    def test_a_render_that_is_not_finite_or_carries_dc_is_reported(self):
        program = self.programs["bass"]
        broken = program.samples.copy()
        broken[1000, 0] = float("nan")
        self.assertFalse(analysis.Result(program, broken).finite)
        offset = analysis.Result(program, program.samples - program.samples.mean(axis=0) + 0.01)
        self.assertFalse(offset.sound())
        self.assertAlmostEqual(offset.dc_dbfs, -40.0, delta=0.5)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
