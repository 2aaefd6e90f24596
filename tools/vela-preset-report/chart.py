"""The loudness chart: every preset's loudness change on its own program and on the full mix,
grouped by program, against the allowed range."""

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402  (the backend is chosen first)

import checks  # noqa: E402


def draw(entries, order, path):
    """Writes the PNG chart of @entries (report entries), grouped by program in @order, to @path."""
    groups = [(name, [e for e in entries if e.own.program == name]) for name in order]
    groups = [(name, members) for name, members in groups if members]
    count = sum(len(members) for _, members in groups)
    figure, axes = plt.subplots(figsize=(max(12.0, 0.2 * count + 3.0), 7.0), dpi=110)
    axes.axhspan(-checks.LOUDNESS_TOLERANCE_LU, checks.LOUDNESS_TOLERANCE_LU, color="#d8ecd8", zorder=0,
                 label=f"±{checks.LOUDNESS_TOLERANCE_LU:g} LU")
    axes.axhspan(checks.LOUDNESS_TOLERANCE_LU, checks.LOUD_MAX_LU, color="#f4e6c8", zorder=0,
                 label=f"up to +{checks.LOUD_MAX_LU:g} LU for Loud presets")
    axes.axhline(0.0, color="#555555", linewidth=0.8)
    x, labels, ticks = 0, [], []
    colours = plt.get_cmap("tab10")
    for index, (name, members) in enumerate(groups):
        start = x
        for entry in sorted(members, key=lambda e: e.preset.name):
            loud = "Loud" in entry.preset.tags
            axes.bar(x, entry.own.loudness_change or 0.0, width=0.75, color=colours(index),
                     edgecolor="black" if loud else colours(index), linewidth=0.8 if loud else 0.0, zorder=2)
            if entry.mix is not entry.own:
                axes.plot(x, entry.mix.loudness_change or 0.0, marker="_", markersize=7, color="black", zorder=3)
            labels.append(entry.preset.name)
            ticks.append(x)
            x += 1
        changes = [e.own.loudness_change for e in members if e.own.finite]
        span = f"{min(changes):+.1f} to {max(changes):+.1f} LU" if changes else "no finite render"
        axes.text((start + x - 1) / 2.0, 1.01, f"{name}: {len(members)}\n{span}", transform=axes.get_xaxis_transform(),
                  ha="center", va="bottom", fontsize=8)
        if index < len(groups) - 1:
            axes.axvline(x, color="#999999", linewidth=0.6, linestyle=":")
        x += 1
    axes.plot([], [], marker="_", linestyle="", color="black", label="on the full mix")
    axes.set_xticks(ticks)
    axes.set_xticklabels(labels, rotation=90, fontsize=6.5)
    axes.set_xlim(-1, x - 1)
    finite = [r.loudness_change for e in entries for r in e.results() if r.finite]
    axes.set_ylim(min([-2.0] + finite) - 0.5, max([checks.LOUD_MAX_LU] + finite) + 0.5)
    axes.set_ylabel("integrated loudness change (LU)")
    axes.set_title("Factory presets: loudness change on their category's program (bars) and on the full mix",
                   fontsize=10, pad=34)
    axes.legend(loc="lower right", fontsize=7, framealpha=0.9)
    axes.grid(axis="y", color="#dddddd", linewidth=0.5, zorder=1)
    figure.tight_layout()
    figure.savefig(path)
    plt.close(figure)
