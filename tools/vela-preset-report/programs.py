"""The reference programs: drums, bass, guitar, synth, vocals and a full mix, synthesised from
sines, noise and simple physical models. 8 s each at 120 BPM, 48 kHz stereo, levelled to
-18 LUFS integrated with true peaks below -1 dBTP. A fixed seed makes every run write the same
samples."""

import numpy as np

import loudness

SAMPLE_RATE = 48000
SECONDS = 8.0
BEAT = 0.5  # seconds per beat at 120 BPM
TARGET_LUFS = -18.0
PEAK_CEILING_DBTP = -1.0
NAMES = ("drums", "bass", "guitar", "synth", "vocals", "mix")

_FRAMES = int(SECONDS * SAMPLE_RATE)


def _time(seconds):
    return np.arange(int(seconds * SAMPLE_RATE)) / SAMPLE_RATE


def _hz(midi_note):
    return 440.0 * 2.0 ** ((midi_note - 69) / 12.0)


def _shape(signal, gain_of_hz):
    """Filters @signal (1-D) by the zero-phase magnitude response gain_of_hz(frequencies)."""
    spectrum = np.fft.rfft(signal)
    frequencies = np.fft.rfftfreq(len(signal), 1.0 / SAMPLE_RATE)
    return np.fft.irfft(spectrum * gain_of_hz(frequencies), len(signal))


def _lowpass(corner, order=2):
    return lambda f: 1.0 / np.sqrt(1.0 + (f / corner) ** (2 * order))


def _highpass(corner, order=2):
    return lambda f: 1.0 / np.sqrt(1.0 + (corner / np.maximum(f, 1e-9)) ** (2 * order))


def _band(low, high, order=2):
    return lambda f: _highpass(low, order)(f) * _lowpass(high, order)(f)


def _place(track, mono, start, gain=1.0, pan=0.0):
    """Adds @mono into the stereo @track from @start seconds, panned with constant power (-1 left, +1 right)."""
    begin = int(round(start * SAMPLE_RATE))
    end = min(len(track), begin + len(mono))
    if end <= begin:
        return
    angle = (pan + 1.0) * np.pi / 4.0
    track[begin:end, 0] += gain * np.cos(angle) * mono[:end - begin]
    track[begin:end, 1] += gain * np.sin(angle) * mono[:end - begin]


def _additive(frequency, amplitude_of_harmonic, top=16000.0):
    """Band-limited additive tone over the per-sample frequency array @frequency: harmonic k gets
    amplitude_of_harmonic(k, k * frequency) and stops below @top."""
    phase = 2.0 * np.pi * np.cumsum(frequency) / SAMPLE_RATE
    out = np.zeros(len(frequency))
    for k in range(1, int(top / max(np.min(frequency), 1.0)) + 1):
        partial_hz = k * frequency
        audible = partial_hz < top
        if not audible.any():
            break
        out += np.where(audible, amplitude_of_harmonic(k, partial_hz), 0.0) * np.sin(k * phase)
    return out


def _envelope(length, attack, release):
    """Linear attack, hold, linear release over @length seconds."""
    t = _time(length)
    env = np.minimum(1.0, t / max(attack, 1e-4))
    return env * np.clip((length - t) / max(release, 1e-4), 0.0, 1.0)


# Drums ----------------------------------------------------------------------------------------

def _kick(rng):
    t = _time(0.45)
    pitch = 48.0 + 120.0 * np.exp(-t / 0.03)
    body = np.sin(2.0 * np.pi * np.cumsum(pitch) / SAMPLE_RATE) * np.exp(-t / 0.22)
    click = _shape(rng.standard_normal(len(t)), _band(1500.0, 6000.0)) * np.exp(-t / 0.004) * 0.25
    return np.tanh(1.6 * (body + click)) / np.tanh(1.6)


def _snare(rng):
    t = _time(0.35)
    body = (np.sin(2.0 * np.pi * 185.0 * t) + 0.5 * np.sin(2.0 * np.pi * 330.0 * t)) * np.exp(-t / 0.05)
    rattle = _shape(rng.standard_normal(len(t)), _band(900.0, 9000.0)) * np.exp(-t / 0.11)
    return 0.55 * body + 0.5 * rattle / np.max(np.abs(rattle[:2000]))


def _hat(rng, decay):
    t = _time(max(0.08, decay * 5.0))
    noise = _shape(rng.standard_normal(len(t)), _highpass(7000.0, 3))
    return noise / np.max(np.abs(noise)) * np.exp(-t / decay)


def drums(rng):
    """Kick, snare and hats, four bars of a straight rock beat with ghost notes and an open hat."""
    track = np.zeros((_FRAMES, 2))
    kick, snare = _kick(rng), _snare(rng)
    step = BEAT / 4.0
    kicks = {0, 6, 8, 10}
    for bar in range(4):
        for s in range(16):
            at = (bar * 16 + s) * step
            if s in kicks or (bar == 3 and s == 14):
                _place(track, kick, at, 0.9)
            if s in (4, 12):
                _place(track, snare, at, 0.75, -0.05)
            elif s in (7, 15) and bar % 2 == 1:
                _place(track, snare, at, 0.18, -0.05)
            if s % 2 == 0:
                open_hat = s == 14
                _place(track, _hat(rng, 0.18 if open_hat else 0.025), at, 0.28 if s % 4 == 0 else 0.2, 0.35)
    return track


# Bass -----------------------------------------------------------------------------------------

_BASS_LINE = [  # (beat, beats, MIDI note): E1 (41.2 Hz) up to D2
    (0, 1.5, 28), (1.5, 0.5, 28), (2, 1, 31), (3, 1, 33),
    (4, 1.5, 28), (5.5, 0.5, 40), (6, 1, 38), (7, 1, 35),
    (8, 1.5, 29), (9.5, 0.5, 29), (10, 1, 31), (11, 1, 33),
    (12, 1, 28), (13, 1, 31), (14, 1, 33), (15, 1, 35),
]


def bass(rng):
    """A saw bass for the first two bars, a sine sub bass for the last two, E1 (41 Hz) to E2."""
    del rng
    track = np.zeros((_FRAMES, 2))
    for beat, beats, note in _BASS_LINE:
        length = beats * BEAT * 0.95
        frequency = np.full(int(length * SAMPLE_RATE), _hz(note))
        t = _time(length)
        if beat < 8:
            tone = _additive(frequency, lambda k, f: 1.0 / k, 8000.0)
            cutoff = 350.0 + 1800.0 * np.exp(-t / 0.08)  # a filter that closes after the pluck
            bright = _shape(tone, _lowpass(2150.0, 2))
            dark = _shape(tone, _lowpass(350.0, 2))
            mix = (cutoff - 350.0) / 1800.0
            voice = (mix * bright + (1.0 - mix) * dark) * 0.55
        else:
            voice = np.sin(2.0 * np.pi * _hz(note) * t) + 0.12 * np.sin(4.0 * np.pi * _hz(note) * t)
        voice *= _envelope(length, 0.004, 0.03)
        _place(track, voice, beat * BEAT, 0.8)
    return track


# Guitar ---------------------------------------------------------------------------------------

def _pluck(rng, note, seconds, brightness):
    """Karplus-Strong string: a filtered noise burst circulating in a delay of one period."""
    period = max(2, int(round(SAMPLE_RATE / _hz(note) - 0.5)))
    length = int(seconds * SAMPLE_RATE)
    out = np.zeros(length + period + 1)
    out[1:period + 1] = _shape(rng.uniform(-1.0, 1.0, period), _lowpass(brightness, 1))
    loss = 0.996
    for start in range(period + 1, len(out), period):
        stop = min(start + period, len(out))
        count = stop - start
        out[start:stop] = loss * 0.5 * (out[start - period:start - period + count]
                                         + out[start - period - 1:start - period - 1 + count])
    tone = out[1:length + 1]
    return tone * _envelope(seconds, 0.001, 0.05)


_CHORDS = [(0, [40, 47, 52, 56, 59, 64]), (2, [45, 52, 57, 61, 64]), (4, [38, 45, 50, 54, 57]),
           (6, [40, 47, 52, 56, 59, 64])]  # E, A, D, E: beat and strings low to high
_STRUMS = [0.0, 1.0, 1.5]  # beats after the chord change
_MELODY = [(8, 0.5, 64), (8.5, 0.5, 66), (9, 1, 68), (10, 0.5, 71), (10.5, 0.5, 69), (11, 1, 68),
           (12, 0.5, 66), (12.5, 0.5, 64), (13, 1, 61), (14, 0.75, 64), (14.75, 0.25, 66), (15, 1, 64)]


def guitar(rng):
    """Strummed open chords for two bars, then a single-note line, from plucked-string synthesis."""
    track = np.zeros((_FRAMES, 2))
    for beat, strings in _CHORDS:
        for strum in _STRUMS:
            down = strum != 1.5
            order = strings if down else list(reversed(strings))
            for index, note in enumerate(order):
                at = (beat + strum) * BEAT + index * 0.012
                ring = (2.0 - strum) * BEAT
                _place(track, _pluck(rng, note, ring, 3500.0), at, 0.22 if down else 0.15, -0.3 + 0.12 * index)
    for beat, beats, note in _MELODY:
        _place(track, _pluck(rng, note, beats * BEAT * 1.4, 5000.0), beat * BEAT, 0.6, 0.15)
    body = _band(90.0, 6000.0, 1)
    return np.stack([_shape(track[:, 0], body), _shape(track[:, 1], body)], axis=1)


# Synth ----------------------------------------------------------------------------------------

_PAD_CHORDS = [[45, 52, 57, 60, 64], [41, 48, 53, 57, 60], [43, 50, 55, 59, 62], [40, 47, 52, 55, 59]]
_LEAD = [(0.5, 1.5, 76), (2, 0.5, 74), (2.5, 0.5, 72), (3, 1, 71), (4.5, 1, 72), (5.5, 0.5, 74),
         (6, 2, 76), (8.5, 1, 79), (9.5, 0.5, 77), (10, 1.5, 76), (12, 0.5, 74), (12.5, 0.5, 72),
         (13, 1, 71), (14, 2, 69)]


def synth(rng):
    """A detuned saw pad changing chord every bar under a square-wave lead with vibrato and glide."""
    track = np.zeros((_FRAMES, 2))
    for bar, chord in enumerate(_PAD_CHORDS):
        length = 4 * BEAT + 0.3
        for index, note in enumerate(chord):
            for detune, pan in ((-0.08, -0.6), (0.08, 0.6)):
                frequency = np.full(int(length * SAMPLE_RATE), _hz(note + detune))
                voice = _additive(frequency, lambda k, f: 1.0 / k, 6000.0)
                voice = _shape(voice, _lowpass(1800.0, 2)) * _envelope(length, 0.35, 0.3)
                _place(track, voice, bar * 4 * BEAT, 0.06, pan * (0.5 + 0.1 * index))
    lead = np.zeros(_FRAMES)
    target = np.zeros(_FRAMES)
    gate = np.zeros(_FRAMES)
    for beat, beats, note in _LEAD:
        begin, end = int(beat * BEAT * SAMPLE_RATE), int((beat + beats) * BEAT * SAMPLE_RATE)
        target[begin:] = _hz(note)
        gate[begin:end - 600] = 1.0
    glide = np.exp(-1.0 / (0.03 * SAMPLE_RATE))
    smoothed = np.copy(target)
    smoothed[0] = target[np.argmax(target > 0)]
    for i in range(1, _FRAMES):  # portamento: a one-pole glide between notes
        smoothed[i] = target[i] + glide * (smoothed[i - 1] - target[i])
    vibrato = 2.0 ** (0.25 / 12.0 * np.sin(2.0 * np.pi * 5.5 * np.arange(_FRAMES) / SAMPLE_RATE))
    frequency = np.maximum(smoothed, 20.0) * vibrato
    lead = _additive(frequency, lambda k, f: (k % 2) / k, 12000.0)
    lead = _shape(lead, _lowpass(4000.0, 1))
    attack = np.exp(-1.0 / (0.005 * SAMPLE_RATE))
    level = np.zeros(_FRAMES)
    for i in range(1, _FRAMES):
        level[i] = gate[i] + attack * (level[i - 1] - gate[i])
    _place(track, lead * level, 0.0, 0.22)
    del rng
    return track


# Vocals ---------------------------------------------------------------------------------------

_VOWELS = {  # formant frequencies (Hz), bandwidths (Hz) and levels (dB)
    "a": ((800, 1150, 2900, 3900), (80, 90, 120, 130), (0, -4, -20, -30)),
    "e": ((400, 1700, 2600, 3300), (60, 80, 120, 150), (0, -12, -16, -26)),
    "i": ((280, 2250, 2900, 3500), (50, 90, 100, 120), (0, -16, -14, -24)),
    "o": ((450, 800, 2830, 3500), (70, 80, 100, 130), (0, -6, -26, -34)),
    "u": ((325, 700, 2530, 3500), (50, 60, 170, 180), (0, -12, -30, -38)),
}
_PHRASES = [  # (start seconds, syllables of (beats, MIDI note, vowel, consonant before it))
    (0.25, [(1, 62, "a", ""), (0.5, 64, "e", "s"), (0.5, 66, "i", "t"), (1.5, 64, "o", "")]),
    (2.75, [(0.5, 66, "a", "t"), (0.5, 67, "e", ""), (1, 69, "i", "s"), (1, 67, "a", ""), (1, 66, "u", "")]),
    (6.0, [(0.5, 64, "e", "s"), (0.5, 62, "o", ""), (2, 61, "a", "t")]),
]


def _formants(vowel):
    centres, widths, levels = (np.array(v, dtype=float) for v in _VOWELS[vowel])
    gains = 10.0 ** (levels / 20.0)

    def envelope(frequency):
        response = np.zeros_like(frequency)
        for centre, width, gain in zip(centres, widths, gains):
            response += gain / np.sqrt(1.0 + ((frequency - centre) / (width / 2.0)) ** 2)
        return response
    return envelope


def vocals(rng):
    """A sung line of three phrases with pauses: a glottal buzz with vibrato shaped by vowel
    formants, with sibilant and plosive noise between syllables."""
    track = np.zeros((_FRAMES, 2))
    for start, syllables in _PHRASES:
        at = start
        for beats, note, vowel, consonant in syllables:
            length = beats * BEAT
            t = _time(length)
            scoop = 1.0 - 0.03 * np.exp(-t / 0.04)
            vibrato = 2.0 ** (0.3 / 12.0 * np.sin(2.0 * np.pi * 5.2 * t) * np.minimum(1.0, t / 0.3))
            frequency = _hz(note) * scoop * vibrato
            shape = _formants(vowel)
            voice = _additive(frequency, lambda k, f: shape(f) / k ** 0.7, 9000.0)
            breath = _shape(rng.standard_normal(len(t)), _band(1500.0, 7000.0)) * 0.01
            voice = (voice + breath) * _envelope(length, 0.04, 0.08)
            _place(track, voice, at, 0.3)
            if consonant:
                burst = 0.09 if consonant == "s" else 0.02
                noise = _shape(rng.standard_normal(int(burst * SAMPLE_RATE)), _highpass(4500.0 if consonant == "s" else 1500.0))
                _place(track, noise * _envelope(burst, 0.005, burst * 0.6), max(0.0, at - burst * 0.8), 0.05)
            at += length
    slap = np.zeros_like(track)  # a short room reflection on the right for width
    delay = int(0.017 * SAMPLE_RATE)
    slap[delay:, 1] = track[:-delay, 0] * 0.25
    return track + slap


# Programs -------------------------------------------------------------------------------------

def _levelled(track):
    """@track without DC, scaled to the target loudness; its true peak must stay under the ceiling."""
    track = track - np.mean(track, axis=0)
    measured = loudness.measure(track, SAMPLE_RATE)
    scaled = track * 10.0 ** ((TARGET_LUFS - measured.loudness) / 20.0)
    peak = loudness.measure(scaled, SAMPLE_RATE).true_peak
    if peak >= PEAK_CEILING_DBTP:
        raise RuntimeError(f"a program peaks at {peak:.1f} dBTP at {TARGET_LUFS} LUFS")
    return scaled


def synthesise():
    """Every program by name, levelled: the five instruments and the mix of them all."""
    rng = np.random.default_rng(20260917)
    parts = {name: _levelled(make(rng)) for name, make in
             (("drums", drums), ("bass", bass), ("guitar", guitar), ("synth", synth), ("vocals", vocals))}
    balance = {"drums": 0.0, "bass": -1.0, "guitar": -5.0, "synth": -6.0, "vocals": 0.0}
    mix = sum(parts[name] * 10.0 ** (gain / 20.0) for name, gain in balance.items())
    parts["mix"] = _levelled(mix)
    return parts
