"""Reading and writing WAV files as numpy arrays of float samples, frames by channels."""

import struct

import numpy as np

_PCM = 1
_FLOAT = 3
_EXTENSIBLE = 0xFFFE


def write(path, samples, sample_rate):
    """Writes @samples (frames x channels, floats) as a 32-bit float WAV file."""
    data = np.ascontiguousarray(samples, dtype="<f4")
    channels = data.shape[1]
    body = data.tobytes()
    header = (b"RIFF" + struct.pack("<I", 36 + len(body)) + b"WAVE"
              + b"fmt " + struct.pack("<IHHIIHH", 16, _FLOAT, channels, sample_rate,
                                      sample_rate * channels * 4, channels * 4, 32)
              + b"data" + struct.pack("<I", len(body)))
    with open(path, "wb") as out:
        out.write(header + body)


def read(path):
    """Returns (samples, sample_rate) of a PCM (16, 24, 32 bit) or 32-bit float WAV file; raises
    ValueError on anything else."""
    with open(path, "rb") as source:
        raw = source.read()
    if raw[:4] != b"RIFF" or raw[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a WAV file")
    position, fmt, data = 12, None, None
    while position + 8 <= len(raw):
        chunk, size = raw[position:position + 4], struct.unpack("<I", raw[position + 4:position + 8])[0]
        body = raw[position + 8:position + 8 + size]
        if chunk == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
            if fmt[0] == _EXTENSIBLE and len(body) >= 26:
                fmt = (struct.unpack("<H", body[24:26])[0],) + fmt[1:]
        elif chunk == b"data":
            data = body
        position += 8 + size + (size & 1)
    if fmt is None or data is None:
        raise ValueError(f"{path}: no format or no data")
    kind, channels, sample_rate, _, _, bits = fmt
    if kind == _FLOAT and bits == 32:
        samples = np.frombuffer(data, dtype="<f4").astype(np.float64)
    elif kind == _PCM and bits in (16, 32):
        samples = np.frombuffer(data, dtype=f"<i{bits // 8}").astype(np.float64) / 2.0 ** (bits - 1)
    elif kind == _PCM and bits == 24:
        bytes3 = np.frombuffer(data, dtype=np.uint8).reshape(-1, 3).astype(np.int32)
        values = bytes3[:, 0] | (bytes3[:, 1] << 8) | (bytes3[:, 2] << 16)
        samples = np.where(values >= 1 << 23, values - (1 << 24), values) / 2.0 ** 23
    else:
        raise ValueError(f"{path}: unsupported sample format {kind}/{bits} bit")
    frames = len(samples) // channels
    return samples[:frames * channels].reshape(frames, channels), sample_rate
