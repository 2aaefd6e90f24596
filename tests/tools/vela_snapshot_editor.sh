#!/bin/sh
# vela-snapshot --editor end to end: every picture is written at its size, twice the same, and the
# user's settings file is left alone.
# usage: vela_snapshot_editor.sh PATH-TO-vela-snapshot
set -eu

tool="$1"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

export HOME="$root/home"
mkdir -p "$HOME/.config/Velatone/vela-distortion"
settings="$HOME/.config/Velatone/vela-distortion/settings.json"
printf '{"editorWidth": 900}' > "$settings"

"$tool" --editor --theme paper --out "$root/a" > /dev/null || fail "first run failed"
"$tool" --editor --theme PAPER --out "$root/b" > /dev/null || fail "second run failed"

# PNG width and height are the big-endian words at bytes 16 and 20.
size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }'; }

for shot in editor:1276x394 editor-min:638x197 editor-2x:2552x788 editor-bands:1276x394 editor-drag:1276x394 \
            presets-bar:1276x394 presets-browser:1276x394 presets-browser-stacked:1736x536 presets-save:1276x394 \
            presets-edit:1276x394 presets-clash:1276x394 presets-tags:1276x394 settings:1276x394 \
            settings-checking:1276x394 settings-update:1276x394 settings-picker:1276x394 update:1276x394 \
            update-long:1276x394 settings-update-min:638x197 update-min:638x197 settings-off:1276x394 \
            settings-off-min:638x197 settings-off-2x:2552x788; do
    name="${shot%%:*}"
    file="$root/a/paper/$name.png"
    [ -s "$file" ] || fail "$name.png was not written"
    [ "$(size "$file")" = "${shot#*:}" ] || fail "$name.png is $(size "$file"), expected ${shot#*:}"
    cmp -s "$file" "$root/b/paper/$name.png" || fail "$name.png differs between two runs"
done

cmp -s "$root/a/paper/editor.png" "$root/a/paper/editor-bands.png" && fail "editor-bands.png shows nothing new"
cmp -s "$root/a/paper/editor.png" "$root/a/paper/editor-drag.png" && fail "editor-drag.png shows nothing new"
cmp -s "$root/a/paper/settings.png" "$root/a/paper/settings-update.png" && fail "settings-update.png shows no update"
cmp -s "$root/a/paper/settings.png" "$root/a/paper/settings-off.png" && fail "settings-off.png shows the idle panel"
cmp -s "$root/a/paper/update.png" "$root/a/paper/update-long.png" && fail "update-long.png shows the same notice"
[ "$(cat "$settings")" = '{"editorWidth": 900}' ] || fail "the user's settings file was changed"
echo "ok"
