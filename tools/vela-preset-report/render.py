"""Renders through vela-render, the way users run it, at the tool's default settings and the
programs' tempo."""

import pathlib
import subprocess
import tempfile
from concurrent.futures import ThreadPoolExecutor

import programs as reference
import wavfile

_TEMPO_BPM = "120"


class RenderError(RuntimeError):
    pass


def render(executable, program_path, preset_path, extra_arguments=()):
    """The samples of @program_path rendered with the preset file @preset_path (frames x channels)."""
    with tempfile.TemporaryDirectory(prefix="vela-preset-report-") as folder:
        output = pathlib.Path(folder) / "render.wav"
        command = [str(executable), str(program_path), str(output), "--preset", str(preset_path), "--bpm", _TEMPO_BPM,
                   *extra_arguments]
        finished = subprocess.run(command, capture_output=True, text=True, check=False)
        if finished.returncode != 0:
            raise RenderError(f"{pathlib.Path(preset_path).name}: {finished.stderr.strip() or finished.returncode}")
        samples, rate = wavfile.read(output)
        if rate != reference.SAMPLE_RATE:
            raise RenderError(f"{pathlib.Path(preset_path).name}: rendered at {rate} Hz")
        return samples


def render_all(executable, jobs, work, consume):
    """Runs render(executable, program, preset) for each (key, program, preset) of @work on @jobs
    processes at a time and hands each result to consume(key, samples) in the calling thread."""
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        futures = [(key, pool.submit(render, executable, program, preset)) for key, program, preset in work]
        for key, future in futures:
            consume(key, future.result())
