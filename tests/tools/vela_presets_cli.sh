#!/bin/sh
# End-to-end check of vela-presets on a folder of hand-made presets.
# usage: vela_presets_cli.sh PATH-TO-vela-presets
set -eu

tool="$1"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

preset() { # file name author tags-json
    mkdir -p "$(dirname "$1")"
    cat > "$1" <<JSON
{
  "format": "vela-preset",
  "formatVersion": 1,
  "product": "vela-distortion",
  "pluginVersion": "2026.09.170",
  "name": "$2",
  "author": "$3",
  "description": "",
  "tags": $4,
  "data": "YWJj"
}
JSON
}

p="$root/presets"
preset "$p/Lukewarm.veladistortionpreset" "Lukewarm" "" '["Pad"]'
preset "$p/Clean.veladistortionpreset" "Clean" "Warmington" '["Bass", "Clean"]'
preset "$p/Bright.veladistortionpreset" "Bright" "" '["Warm", "Lead"]'
preset "$p/Warmth.veladistortionpreset" "Warmth" "" '["Bass", "Dirty"]'
preset "$p/Cold.veladistortionpreset" "Cold" "" '["Bass", "Dirty"]'
preset "$p/Factory/Warm Pad.veladistortionpreset" "Warm Pad" "Velatone" '["Pad"]'
echo '{ "format": ' > "$p/Broken.veladistortionpreset"

"$tool" --root "$root" scan > "$root/scan.txt"
grep -q '^files found:  7$' "$root/scan.txt" || fail "scan counters: $(cat "$root/scan.txt")"
grep -q "^last error:   not a preset: $p/Broken.veladistortionpreset\$" "$root/scan.txt" || fail "scan error"

ranking="$("$tool" --root "$root" search warm | cut -f1 | tr '\n' '|')"
[ "$ranking" = "Warmth|Warm Pad|Lukewarm|Clean|Bright|" ] || fail "ranking for warm: $ranking"

both="$("$tool" --root "$root" search --tag bass --tag DIRTY | cut -f1 | tr '\n' '|')"
[ "$both" = "Cold|Warmth|" ] || fail "tag filter: $both"

factory="$("$tool" --root "$root" search --source factory | cut -f1)"
[ "$factory" = "Warm Pad" ] || fail "source filter: $factory"

counts="$("$tool" --root "$root" tags --tag bass | tr '\t\n' ':|')"
[ "$counts" = "3:Bass|1:Clean|2:Dirty|" ] || fail "tag counts: $counts"

# by:NAME keeps the presets whose author starts with NAME, in any letter case, with words too.
by="$("$tool" --root "$root" search by:warm | cut -f1 | tr '\n' '|')"
[ "$by" = "Clean|" ] || fail "author search: $by"
by="$("$tool" --root "$root" search PAD 'BY:"Velatone"' | cut -f1 | tr '\n' '|')"
[ "$by" = "Warm Pad|" ] || fail "author search with a word: $by"
[ "$("$tool" --root "$root" search by:ington)" = "" ] || fail "author search matched inside a name"

# Favourites as a user's favourites file lists them, relative to the preset folder.
cat > "$root/favourites.json" <<JSON
{ "favourites": [ "Cold.veladistortionpreset", "Factory/Warm Pad.veladistortionpreset", "Gone.veladistortionpreset" ] }
JSON
favourites="$("$tool" --root "$root" search --favourites | cut -f1 | tr '\n' '|')"
[ "$favourites" = "Cold|Warm Pad|" ] || fail "favourites: $favourites"
counts="$("$tool" --root "$root" tags --favourites --tag dirty | tr '\t\n' ':|')"
[ "$counts" = "1:Bass|1:Dirty|" ] || fail "favourite tag counts: $counts"
if "$tool" --root "$root" show --favourites "$p/Cold.veladistortionpreset" 2> /dev/null; then fail "--favourites with show"; fi

# favourite and unfavourite change that file, keeping what it held; show tells.
"$tool" --root "$root" favourite "$p/Warmth.veladistortionpreset"
favourites="$("$tool" --root "$root" search --favourites | cut -f1 | tr '\n' '|')"
[ "$favourites" = "Cold|Warmth|Warm Pad|" ] || fail "favourite: $favourites"
"$tool" --root "$root" --json show "$p/Warmth.veladistortionpreset" | python3 -c 'import json,sys; assert json.load(sys.stdin)["favourite"] is True'
"$tool" --root "$root" --json unfavourite "$p/Warmth.veladistortionpreset" | python3 -c 'import json,sys; assert json.load(sys.stdin)["favourite"] is False'
"$tool" --root "$root" show "$p/Warmth.veladistortionpreset" | grep -qx 'favourite:      no' || fail "show after unfavourite"
python3 -c 'import json,sys; assert json.load(open(sys.argv[1]))["favourites"]==["Cold.veladistortionpreset","Factory/Warm Pad.veladistortionpreset","Gone.veladistortionpreset"]' "$root/favourites.json"
if "$tool" --root "$root" favourite "$p/Broken.veladistortionpreset" 2> "$root/err.txt"; then fail "unindexed favourite"; fi
grep -qx 'vela-presets: preset is not in the index' "$root/err.txt" || fail "favourite error: $(cat "$root/err.txt")"

"$tool" --root "$root" --json search wa --limit 2 | python3 -c 'import json,sys; rows=json.load(sys.stdin); assert [r["name"] for r in rows]==["Warmth","Warm Pad"], rows'
"$tool" --root "$root" --json tags | python3 -c 'import json,sys; assert len(json.load(sys.stdin))==6'
"$tool" --root "$root" --json show "$p/Warmth.veladistortionpreset" | python3 -c 'import json,sys; d=json.load(sys.stdin); assert d["dataBytes"]==3 and d["indexed"]=="user", d'
"$tool" --root "$root" --json scan | python3 -c 'import json,sys; d=json.load(sys.stdin); assert d["filesRead"]==1 and d["presets"]==6, d'

renamed="$(cd "$p" && "$tool" --root "$root" rename Cold.veladistortionpreset 'Ice: Cold?')"
[ "$renamed" = "$p/Ice Cold.veladistortionpreset" ] || fail "rename: $renamed"
[ ! -e "$p/Cold.veladistortionpreset" ] || fail "old file kept"
favourites="$("$tool" --root "$root" search --favourites | cut -f1 | tr '\n' '|')"
[ "$favourites" = "Ice: Cold?|Warm Pad|" ] || fail "favourite after a rename: $favourites"

if "$tool" --root "$root" rm "$p/Factory/Warm Pad.veladistortionpreset" 2> "$root/err.txt"; then fail "factory preset deleted"; fi
grep -qx 'vela-presets: factory presets cannot be deleted' "$root/err.txt" || fail "rm error: $(cat "$root/err.txt")"

"$tool" --root "$root" rm "$p/Ice Cold.veladistortionpreset"
[ ! -e "$p/Ice Cold.veladistortionpreset" ] || fail "rm kept the file"
[ "$("$tool" --root "$root" search ice)" = "" ] || fail "rm kept the row"
grep -q 'Ice Cold' "$root/favourites.json" && fail "rm kept the favourite"

if "$tool" --root "$root" show "$p/Broken.veladistortionpreset" 2> "$root/err.txt"; then fail "broken preset shown"; fi
grep -q '^vela-presets: not valid JSON: syntax error at line 2 near: ' "$root/err.txt" || fail "show error: $(cat "$root/err.txt")"

set +e
"$tool" --root "$root" frobnicate 2> /dev/null; status=$?
set -e
[ "$status" -eq 2 ] || fail "usage error exit status $status"

echo "vela-presets: all checks passed"
