"""Preset files read back as the plug-in reads them: metadata, every parameter value and the module
order of each band, from the state the file carries."""

import base64
import json
import pathlib
import xml.etree.ElementTree as ElementTree

BANDS = ("low", "mid", "high")
MODULES = ("crusher", "reducer", "folder", "clipper", "pedal")
FEEDBACK_MODES = ("Normal", "Tempo", "Note", "Hz")
_STATE_HEADER = 8  # magic and the size of the XML text that follows
_ORDER_ATTRIBUTES = {"low": "moduleOrderLow", "mid": "moduleOrderMid", "high": "moduleOrderHigh"}


def banded(base, band):
    """The identifier of @base in @band: "_low", nothing for the mid band, "_high"."""
    return base if band == "mid" else f"{base}_{band}"


class Preset:
    """One preset file: name, description, tags, values by identifier and module order by band."""

    def __init__(self, path, meta, values, orders):
        self.path = path
        self.name = meta["name"]
        self.author = meta.get("author", "")
        self.description = meta.get("description", "")
        self.tags = list(meta.get("tags", []))
        self.values = values
        self.orders = orders

    def value(self, base, band="mid"):
        return self.values[banded(base, band)]

    def active_bands(self):
        """The bands that process audio: mid always, low and high when switched on."""
        return [band for band in BANDS
                if band == "mid" or self.values[f"band_{band}_active"] >= 0.5]

    def processing_bands(self):
        """Active bands whose mix is above 0 (a band at mix 0 passes its input untouched)."""
        return [band for band in self.active_bands() if self.value("distortion_mix", band) > 0.0]

    def module_active(self, module, band):
        """True when @module is switched on in @band and set to change the sound."""
        def v(base):
            return self.value(base, band)

        enabled = {"crusher": "distortion_bitcrusher_enabled", "reducer": "distortion_sample_rate_enabled",
                   "folder": "distortion_wavefolder_enabled", "clipper": "distortion_clipper_enabled",
                   "pedal": "distortion_pedal_enabled"}[module]
        if v(enabled) < 0.5:
            return False
        if module == "crusher":
            return v("distortion_bitcrush_mix") > 0.0 and v("distortion_bits") < 16.0
        if module == "reducer":
            return v("distortion_sample_rate_reduce_mix") > 0.0 and v("distortion_sample_rate_reduction") > 1.0
        if module == "folder":
            return v("distortion_wavefold_mix") > 0.0
        if module == "clipper":
            return v("distortion_clipper_mix") > 0.0 and (v("distortion_soft_clip_drive") > 1.0
                                                         or v("distortion_hard_clip_gain") > 1.0)
        return v("pedal_mix") > 0.0

    def chain(self, band):
        """The modules that act in @band, in processing order."""
        return [MODULES[m] for m in self.orders[band] if self.module_active(MODULES[m], band)]

    def feedback_mode(self, band):
        """The feedback mode name of @band when its feedback is on, else None."""
        if self.value("distortion_feedback_gain", band) <= 0.0:
            return None
        return FEEDBACK_MODES[int(round(self.value("distortion_feedback_mode", band)))]


def read(path):
    """Reads one ".veladistortionpreset" file; raises ValueError when it is not one."""
    path = pathlib.Path(path)
    try:
        document = json.loads(path.read_text(encoding="utf-8"))
        state = base64.b64decode(document["data"])
        size = int.from_bytes(state[4:_STATE_HEADER], "little")
        root = ElementTree.fromstring(state[_STATE_HEADER:_STATE_HEADER + size].rstrip(b"\0").decode("utf-8"))
    except (KeyError, ValueError, ElementTree.ParseError) as error:
        raise ValueError(f"{path.name}: not a preset file ({error})") from error
    values = {param.get("id"): float(param.get("value")) for param in root.iter("PARAM")}
    orders = {band: [int(m) for m in root.get(attribute, "0,1,2,3,4").split(",")]
              for band, attribute in _ORDER_ATTRIBUTES.items()}
    return Preset(path, document, values, orders)


def read_folder(folder):
    """Every preset file in @folder, by name."""
    return [read(path) for path in sorted(pathlib.Path(folder).glob("*.veladistortionpreset"))]
