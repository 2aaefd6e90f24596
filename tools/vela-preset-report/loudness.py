"""EBU R128 loudness and true peak through Debian's libebur128."""

import ctypes

import numpy as np

_MODE_I = (1 << 2) | (1 << 0)
_MODE_TRUE_PEAK = (1 << 5) | (1 << 4) | (1 << 0)
_SUCCESS = 0

_library = None


def _ebur128():
    global _library
    if _library is None:
        library = ctypes.CDLL("libebur128.so.1")
        library.ebur128_init.restype = ctypes.c_void_p
        library.ebur128_init.argtypes = [ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        library.ebur128_destroy.argtypes = [ctypes.POINTER(ctypes.c_void_p)]
        library.ebur128_add_frames_double.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_double), ctypes.c_size_t]
        library.ebur128_loudness_global.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_double)]
        library.ebur128_true_peak.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.POINTER(ctypes.c_double)]
        _library = library
    return _library


class Measurement:
    """Integrated loudness (LUFS, -inf for silence) and true peak (dBTP) of one signal."""

    def __init__(self, loudness, true_peak):
        self.loudness = loudness
        self.true_peak = true_peak


def measure(samples, sample_rate):
    """Measures @samples (frames x channels, finite floats); raises RuntimeError when libebur128 fails."""
    library = _ebur128()
    frames, channels = samples.shape
    state = ctypes.c_void_p(library.ebur128_init(channels, sample_rate, _MODE_I | _MODE_TRUE_PEAK))
    if not state.value:
        raise RuntimeError("libebur128 could not start a measurement")
    try:
        interleaved = np.ascontiguousarray(samples, dtype=np.float64)
        pointer = interleaved.ctypes.data_as(ctypes.POINTER(ctypes.c_double))
        if library.ebur128_add_frames_double(state, pointer, frames) != _SUCCESS:
            raise RuntimeError("libebur128 refused the samples")
        loudness = ctypes.c_double()
        if library.ebur128_loudness_global(state, ctypes.byref(loudness)) != _SUCCESS:
            raise RuntimeError("libebur128 gave no integrated loudness")
        peak = 0.0
        for channel in range(channels):
            value = ctypes.c_double()
            if library.ebur128_true_peak(state, channel, ctypes.byref(value)) != _SUCCESS:
                raise RuntimeError("libebur128 gave no true peak")
            peak = max(peak, value.value)
        return Measurement(loudness.value, 20.0 * np.log10(peak) if peak > 0.0 else float("-inf"))
    finally:
        library.ebur128_destroy(ctypes.byref(state))
