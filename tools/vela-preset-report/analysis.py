"""What the report measures of a render against its input: loudness change, true peak, level change
per octave band, non-finite samples and DC offset."""

import numpy as np

import loudness

OCTAVE_BANDS = (31.5, 63.0, 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0, 16000.0)
DC_LIMIT_DBFS = -60.0


def band_levels(samples, sample_rate):
    """Power in each octave band (dB, both channels summed), from one spectrum of the whole signal."""
    spectrum = np.fft.rfft(samples, axis=0)
    power = np.sum(np.abs(spectrum) ** 2, axis=1)
    frequencies = np.fft.rfftfreq(samples.shape[0], 1.0 / sample_rate)
    levels = []
    for centre in OCTAVE_BANDS:
        inside = (frequencies >= centre / np.sqrt(2.0)) & (frequencies < centre * np.sqrt(2.0))
        levels.append(10.0 * np.log10(max(np.sum(power[inside]), 1e-30)))
    return np.array(levels)


class Program:
    """A reference program with what the report compares renders to."""

    def __init__(self, name, path, samples, sample_rate):
        self.name = name
        self.path = path
        self.samples = samples
        self.sample_rate = sample_rate
        self.loudness = loudness.measure(samples, sample_rate).loudness
        self.bands = band_levels(samples, sample_rate)


class Result:
    """One render measured against its program. Loudness and bands are None when the render holds
    samples that are not finite."""

    def __init__(self, program, samples):
        finite = bool(np.all(np.isfinite(samples)))
        self.program = program.name
        self.finite = finite
        self.dc_dbfs = float(20.0 * np.log10(max(np.max(np.abs(np.mean(samples, axis=0))), 1e-12))) if finite else None
        self.loudness_change = self.true_peak = self.band_changes = None
        if finite:
            measured = loudness.measure(samples, program.sample_rate)
            self.loudness_change = measured.loudness - program.loudness
            self.true_peak = measured.true_peak
            self.band_changes = band_levels(samples, program.sample_rate) - program.bands

    def sound(self):
        """No NaN or infinity and no DC offset above the limit."""
        return self.finite and self.dc_dbfs <= DC_LIMIT_DBFS
