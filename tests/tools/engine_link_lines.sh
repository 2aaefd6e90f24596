#!/bin/sh
# The tools that only render or write presets link the sound engine without the services: their
# link lines in the build's build.ninja name no database, no TLS, no preset library and no update
# client.
# usage: engine_link_lines.sh BUILD-DIR OUTPUT...   (outputs as build.ninja names them, e.g. bin/vela-render)
set -eu

build="$1/build.ninja"
shift
[ -f "$build" ] || { echo "FAIL: no $build (the build must use Ninja)" >&2; exit 1; }

status=0
for output in "$@"; do
    line="$(awk -v target="build $output:" 'index($0, target) == 1 { found = 1 } found && /LINK_LIBRARIES/ { print; exit }' "$build")"
    [ -n "$line" ] || { echo "FAIL: no link line for $output" >&2; status=1; continue; }
    for forbidden in sqlite3 mbedtls mbedx509 mbedcrypto vela_db vela_net vela_update vela_presets_fs vela_presets_ui \
                     vela_plugin_services vela_processor; do
        if printf '%s\n' "$line" | tr ' ' '\n' | grep -q "lib$forbidden[.]"; then
            echo "FAIL: $output links $forbidden" >&2
            status=1
        fi
    done
done
exit $status
