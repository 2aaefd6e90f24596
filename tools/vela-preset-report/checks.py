"""The properties every factory preset and the set as a whole must have, checked over the report."""

import itertools

import promises
from presets import BANDS, FEEDBACK_MODES, MODULES

LOUDNESS_TOLERANCE_LU = 1.0
LOUD_MAX_LU = 3.0
TRUE_PEAK_LIMIT_DBTP = 1.0
NEAR_DUPLICATE_DB = 0.5
MIN_PRESETS = 80
MIN_REORDERING = 8
MIN_REORDERING_PER_BAND = 2
MIN_PER_FEEDBACK_MODE = 4
MIN_PER_LAYOUT = 8
MIN_PER_CATEGORY = 3
CATEGORY_TAGS = ("Drums", "Bass", "Guitar", "Synth", "Vocals", "Mix Bus", "Lo-Fi", "Tape", "Glitch", "Multiband")


def reordered_bands(preset):
    """The bands whose acting modules run in an order other than the default one."""
    return [band for band in preset.processing_bands()
            if preset.chain(band) != sorted(preset.chain(band), key=MODULES.index)]


def tempo_synced(preset):
    return any(preset.feedback_mode(band) == "Tempo" for band in preset.processing_bands())


def check_preset(entry, programs):
    """What one preset (a report entry: preset, own and mix results) breaks, as texts."""
    preset, own = entry.preset, entry.own
    broken = []
    for result in entry.results():
        if not result.finite:
            broken.append(f"holds NaN or infinity on the {result.program} program")
        elif not result.sound():
            broken.append(f"has a DC offset of {result.dc_dbfs:.1f} dBFS on the {result.program} program")
        elif result.true_peak >= TRUE_PEAK_LIMIT_DBTP:
            broken.append(f"peaks at {result.true_peak:+.1f} dBTP on the {result.program} program")
    if not own.finite:
        return broken

    low = -LOUDNESS_TOLERANCE_LU
    high = LOUD_MAX_LU if "Loud" in preset.tags else LOUDNESS_TOLERANCE_LU
    if not low <= own.loudness_change <= high:
        broken.append(f"changes the loudness by {own.loudness_change:+.1f} LU (allowed {low:+.0f} to {high:+.0f})")

    multiband = len(preset.active_bands()) > 1
    if multiband != ("Multiband" in preset.tags):
        broken.append(f"has {len(preset.active_bands())} active band(s) " + ("without" if multiband else "with")
                      + " the tag Multiband")
    if tempo_synced(preset) != ("Tempo" in preset.tags):
        broken.append(("feeds back in time with the tempo without" if tempo_synced(preset) else "has no tempo-synced feedback but")
                      + " the tag Tempo")
    broken += promises.check(preset, own, programs[own.program])
    return broken


def _near_duplicates(entries):
    broken = []
    for a, b in itertools.combinations(entries, 2):
        pairs = [(a.mix, b.mix)] + ([(a.own, b.own)] if a.own.program == b.own.program != "mix" else [])
        for first, second in pairs:
            if not (first.finite and second.finite):
                continue
            distance = max([abs(first.loudness_change - second.loudness_change)]
                           + [abs(x - y) for x, y in zip(first.band_changes, second.band_changes)])
            if distance <= NEAR_DUPLICATE_DB:
                broken.append(f"'{a.preset.name}' and '{b.preset.name}' are near-duplicates on the {first.program} "
                              f"program (within {distance:.2f} dB in loudness and every octave band)")
                break
    return broken


def _coverage(entries):
    presets = [entry.preset for entry in entries]
    broken = []
    if len(presets) < MIN_PRESETS:
        broken.append(f"the set has {len(presets)} presets; it needs at least {MIN_PRESETS}")

    reordering = [p for p in presets if reordered_bands(p)]
    if len(reordering) < MIN_REORDERING:
        broken.append(f"{len(reordering)} presets reorder modules; the set needs at least {MIN_REORDERING}")
    for band in BANDS:
        count = sum(band in reordered_bands(p) for p in presets)
        if count < MIN_REORDERING_PER_BAND:
            broken.append(f"{count} presets reorder the modules of the {band} band; the set needs at least "
                          f"{MIN_REORDERING_PER_BAND}")
    leaders = {p.chain(band)[0] for p in reordering for band in reordered_bands(p)}
    for module in MODULES:
        if module not in leaders:
            broken.append(f"no preset reorders a band to lead with the {module}")

    for mode in FEEDBACK_MODES:
        count = sum(any(p.feedback_mode(b) == mode for b in p.processing_bands()) for p in presets)
        if count < MIN_PER_FEEDBACK_MODE:
            broken.append(f"{count} presets feed back in {mode} mode; the set needs at least {MIN_PER_FEEDBACK_MODE}")

    for layout in (1, 2, 3):
        count = sum(len(p.active_bands()) == layout for p in presets)
        if count < MIN_PER_LAYOUT:
            broken.append(f"{count} presets use {layout} band(s); the set needs at least {MIN_PER_LAYOUT}")

    for tag in CATEGORY_TAGS:
        count = sum(tag in p.tags for p in presets)
        if count < MIN_PER_CATEGORY:
            broken.append(f"{count} presets carry the tag {tag}; the set needs at least {MIN_PER_CATEGORY}")
    return broken


def check_set(entries, programs):
    """Every broken property of the set: per preset (prefixed with its name), near-duplicates and coverage."""
    broken = []
    for entry in entries:
        broken += [f"'{entry.preset.name}' {text}" for text in check_preset(entry, programs)]
    return broken + _near_duplicates(entries) + _coverage(entries)
