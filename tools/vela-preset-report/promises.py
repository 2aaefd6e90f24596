"""The measurable promises of a preset's description, and whether its values and render keep them.

A description may promise:
- that the low end stays ("low end stays", "keeps the low end", "clean sub", "sub stays clean",
  "lows stay"): the 63 Hz octave band loses at most 1.5 dB relative to the 1 kHz band;
- a bit depth ("6-bit", "six-bit"): a band that crushes at that depth;
- a sample-rate reduction ("1/8 rate"): a band that holds every sample for that many;
- a time: milliseconds ("30 ms": a band's feedback time in Normal mode), a tempo division
  ("1/8D": a band's division in Tempo mode), a note ("A1": a band's note in Note mode);
- a frequency ("150 Hz", "2.5 kHz"): a crossover in use or a band's feedback frequency in Hz mode;
- subtlety ("subtle", or the tag "Subtle"): no octave band moves by more than 3 dB against the
  loudness change, among the bands that carry the program.
Any other number in a description is refused, so that every figure a user reads is checked."""

import re

LOW_END_LOSS_DB = 1.5
SUBTLE_BALANCE_DB = 3.0
CARRYING_BAND_DB = 30.0  # bands within this of the program's strongest band count for balance

_NUMBER_WORDS = {"three": 3, "four": 4, "five": 5, "six": 6, "seven": 7, "eight": 8, "nine": 9, "ten": 10,
                 "eleven": 11, "twelve": 12, "thirteen": 13, "fourteen": 14, "fifteen": 15, "sixteen": 16}
_NOTE_NAMES = ("C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B")
_DIVISIONS = ("1/64T", "1/64", "1/32T", "1/64D", "1/32", "1/16T", "1/32D", "1/16", "1/8T", "1/16D", "1/8",
              "1/4T", "1/8D", "1/4", "1/2T", "1/4D", "1/2", "1/1T", "1/2D", "1/1", "1/1D")

_LOW_END = re.compile(r"low end stays|keeps (?:the|its) low end|clean sub|sub stays clean|lows stay", re.I)
_SUBTLE = re.compile(r"\bsubtle\b", re.I)
_BITS = re.compile(r"\b(\d+|" + "|".join(_NUMBER_WORDS) + r")-bit\b", re.I)
_RATE = re.compile(r"\b1/(\d+) rate\b")
_MS = re.compile(r"\b(\d+(?:\.\d+)?) ms\b")
_DIVISION = re.compile(r"(?<![\w/])(1/\d+[TD]?)(?![\w/])")
_NOTE = re.compile(r"\b([A-G]#?)(\d)\b")
_FREQUENCY = re.compile(r"\b(\d+(?:\.\d+)?) (k?Hz)\b")
_ANY_NUMBER = re.compile(r"\d")


def _close(a, b):
    return abs(a - b) <= 1e-3 * max(1.0, abs(b))


def _note_label(index):
    midi = int(round(index)) + 12
    return f"{_NOTE_NAMES[midi % 12]}{midi // 12 - 1}"


def check(preset, own, program):
    """The promises of @preset that its values or its render @own (on @program) break, as texts."""
    text = preset.description
    broken = []
    bands = preset.processing_bands()
    value = preset.value

    if _LOW_END.search(text):
        loss = own.band_changes[5] - own.band_changes[1]
        if loss > LOW_END_LOSS_DB:
            broken.append(f"promises the low end stays, but the 63 Hz band loses {loss:.1f} dB against 1 kHz")

    if _SUBTLE.search(text) or "Subtle" in preset.tags:
        carrying = program.bands >= program.bands.max() - CARRYING_BAND_DB
        moved = max(abs(change - own.loudness_change) for change, used in zip(own.band_changes, carrying) if used)
        if moved > SUBTLE_BALANCE_DB:
            broken.append(f"is subtle, but an octave band moves {moved:.1f} dB against the loudness change")

    consumed = text
    for match in _BITS.finditer(text):
        word = match.group(1).lower()
        depth = int(word) if word.isdigit() else _NUMBER_WORDS[word]
        if not any(preset.module_active("crusher", b) and _close(value("distortion_bits", b), depth) for b in bands):
            broken.append(f"says {match.group(0)}, but no band crushes to {depth} bits")
    for match in _RATE.finditer(text):
        factor = int(match.group(1))
        if not any(preset.module_active("reducer", b) and _close(value("distortion_sample_rate_reduction", b), factor)
                   for b in bands):
            broken.append(f"says {match.group(0)}, but no band reduces the rate by {factor}")
    for match in _MS.finditer(text):
        ms = float(match.group(1))
        if not any(preset.feedback_mode(b) == "Normal" and _close(value("distortion_feedback_time", b), ms) for b in bands):
            broken.append(f"says {match.group(0)}, but no band feeds back after {match.group(1)} ms")
    for match in _FREQUENCY.finditer(text):
        hz = float(match.group(1)) * (1000.0 if match.group(2) == "kHz" else 1.0)
        crossovers = [value("crossover_low")] if "low" in preset.active_bands() else []
        crossovers += [value("crossover_high")] if "high" in preset.active_bands() else []
        feedback = [value("distortion_feedback_hz", b) for b in bands if preset.feedback_mode(b) == "Hz"]
        if not any(_close(candidate, hz) for candidate in crossovers + feedback):
            broken.append(f"says {match.group(0)}, but neither a crossover in use nor a feedback frequency is {hz:g} Hz")
    for pattern in (_BITS, _RATE, _MS, _FREQUENCY):
        consumed = pattern.sub(" ", consumed)
    for match in _DIVISION.finditer(consumed):
        if not any(preset.feedback_mode(b) == "Tempo"
                   and _DIVISIONS[int(round(value("distortion_feedback_division", b)))] == match.group(1) for b in bands):
            broken.append(f"says {match.group(1)}, but no band's feedback follows the tempo at {match.group(1)}")
    consumed = _DIVISION.sub(" ", consumed)
    for match in _NOTE.finditer(consumed):
        label = match.group(0)
        if not any(preset.feedback_mode(b) == "Note" and _note_label(value("distortion_feedback_note", b)) == label
                   for b in bands):
            broken.append(f"says {label}, but no band's feedback is tuned to {label}")
    consumed = _NOTE.sub(" ", consumed)
    if _ANY_NUMBER.search(consumed):
        broken.append("names a figure the report cannot check: " + " ".join(re.findall(r"\S*\d\S*", consumed)))
    return broken
