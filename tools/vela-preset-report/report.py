"""The preset report: every preset rendered over its category's program and over the full mix,
measured, written as a text table and a CSV file, and checked."""

import csv
import pathlib

import analysis
import programs as reference
import render
import wavfile

INSTRUMENT_TAGS = ("Drums", "Bass", "Guitar", "Synth", "Vocals")


def program_of(preset):
    """The program a preset is judged on: that of its first instrument tag, else the full mix."""
    for tag in preset.tags:
        if tag in INSTRUMENT_TAGS:
            return tag.lower()
    return "mix"


class Entry:
    """One preset with its render over its own program and over the full mix (the same result when
    its own program is the full mix)."""

    def __init__(self, preset, own, mix):
        self.preset = preset
        self.own = own
        self.mix = mix

    def results(self):
        return [self.own] if self.own is self.mix else [self.own, self.mix]


def write_programs(folder):
    """Synthesises the programs into @folder/<name>.wav, unless all are there already; returns
    them measured, by name."""
    folder = pathlib.Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    paths = {name: folder / f"{name}.wav" for name in reference.NAMES}
    if not all(path.exists() for path in paths.values()):
        for name, samples in reference.synthesise().items():
            wavfile.write(paths[name], samples, reference.SAMPLE_RATE)
    measured = {}
    for name, path in paths.items():
        samples, rate = wavfile.read(path)
        measured[name] = analysis.Program(name, path, samples, rate)
    return measured


def measure(executable, presets, programs, jobs):
    """Renders every preset over its own program and the full mix; the report entries in preset order."""
    work = []
    for index, preset in enumerate(presets):
        for program in dict.fromkeys([program_of(preset), "mix"]):
            work.append(((index, program), programs[program].path, preset.path))
    results = {}
    render.render_all(executable, jobs, work,
                      lambda key, samples: results.__setitem__(key, analysis.Result(programs[key[1]], samples)))
    return [Entry(preset, results[(index, program_of(preset))], results[(index, "mix")])
            for index, preset in enumerate(presets)]


def _number(value, digits=1, signed=True):
    if value is None:
        return "-"
    return f"{value:+.{digits}f}" if signed else f"{value:.{digits}f}"


def _sound(result):
    if not result.finite:
        return "NaN/inf"
    return "ok" if result.sound() else f"DC {result.dc_dbfs:.0f} dBFS"


def summary(entries):
    """Per program: (name, preset count, lowest and highest loudness change on it)."""
    rows = []
    for name in reference.NAMES:
        changes = [e.own.loudness_change for e in entries if e.own.program == name and e.own.finite]
        if changes:
            rows.append((name, len(changes), min(changes), max(changes)))
    return rows


def write_text(entries, broken, path):
    """The table as text: one line per preset, the per-program summary, then the broken properties."""
    bands = " ".join(f"{_band_label(centre):>5}" for centre in analysis.OCTAVE_BANDS)
    width = max(len(e.preset.name) for e in entries)
    lines = ["Loudness change (LU) and true peak (dBTP) on the preset's program and on the full mix; level change (dB)",
             "per octave band on the preset's program; NaN, infinity or DC offset above "
             f"{analysis.DC_LIMIT_DBFS:.0f} dBFS in either render.", "",
             f"{'preset':<{width}}  {'program':<7} {'LU':>5} {'dBTP':>5}  {'mix LU':>6} {'dBTP':>5}  {bands}  sound"]
    for entry in entries:
        own, mix = entry.own, entry.mix
        changes = " ".join(f"{_number(c):>5}" for c in own.band_changes) if own.finite else "-"
        sound = _sound(own) if entry.mix is own or _sound(own) != "ok" else _sound(mix)
        lines.append(f"{entry.preset.name:<{width}}  {own.program:<7} {_number(own.loudness_change):>5} "
                     f"{_number(own.true_peak):>5}  {_number(mix.loudness_change):>6} {_number(mix.true_peak):>5}  "
                     f"{changes}  {sound}")
    lines += ["", "program  presets  loudness change"]
    lines += [f"{name:<8} {count:>7}  {low:+.1f} to {high:+.1f} LU" for name, count, low, high in summary(entries)]
    lines += [""] + ([f"{len(broken)} properties broken:"] + [f"  {text}" for text in broken]
                     if broken else ["Every preset and the set keep every property."])
    pathlib.Path(path).write_text("\n".join(lines) + "\n", encoding="utf-8")


def write_csv(entries, path):
    """One row per render: preset, the preset's program, the rendered program and the measurements."""
    with open(path, "w", newline="", encoding="utf-8") as out:
        writer = csv.writer(out)
        writer.writerow(["preset", "preset_program", "program", "loudness_change_lu", "true_peak_dbtp"]
                        + [f"band_{_band_label(c)}_db" for c in analysis.OCTAVE_BANDS] + ["finite", "dc_dbfs"])
        for entry in entries:
            for result in entry.results():
                changes = list(result.band_changes) if result.finite else [None] * len(analysis.OCTAVE_BANDS)
                writer.writerow([entry.preset.name, entry.own.program, result.program,
                                 _number(result.loudness_change, 2, False), _number(result.true_peak, 2, False)]
                                + [_number(c, 2, False) for c in changes]
                                + ["yes" if result.finite else "no", _number(result.dc_dbfs, 1, False)])


def _band_label(centre):
    return f"{centre / 1000:g}k" if centre >= 1000 else f"{centre:g}"
