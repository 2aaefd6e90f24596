#!/usr/bin/env bash
# Copies the built plug-ins and tools into the user's folders, or removes them again.
#   user-install.sh install BUILD_DIR
#   user-install.sh uninstall
set -euo pipefail

vst3_dir="$HOME/.vst3"
lv2_dir="$HOME/.lv2"
bin_dir="$HOME/.local/bin"
bundle="VelaDistortion"
tools=(vela-render vela-presets vela-fetch vela-snapshot)

uninstall() {
    rm -rf "$vst3_dir/$bundle.vst3" "$lv2_dir/$bundle.lv2"
    rm -f "$bin_dir/vela-distortion"
    for tool in "${tools[@]}"; do
        rm -f "$bin_dir/$tool"
    done
}

case "${1:-}" in
install)
    build="${2:?usage: user-install.sh install BUILD_DIR}"
    artefacts="$build/source/VelaDistortion_artefacts/Release"
    uninstall
    mkdir -p "$vst3_dir" "$lv2_dir" "$bin_dir"
    cp -R "$artefacts/VST3/$bundle.vst3" "$vst3_dir/"
    cp -R "$artefacts/LV2/$bundle.lv2" "$lv2_dir/"
    install -m 755 "$artefacts/Standalone/$bundle" "$bin_dir/vela-distortion"
    echo "Installed $vst3_dir/$bundle.vst3"
    echo "Installed $lv2_dir/$bundle.lv2"
    echo "Installed $bin_dir/vela-distortion"
    for tool in "${tools[@]}"; do
        if [ -x "$build/bin/$tool" ]; then
            install -m 755 "$build/bin/$tool" "$bin_dir/$tool"
            echo "Installed $bin_dir/$tool"
        fi
    done
    ;;
uninstall)
    uninstall
    echo "Removed Vela Distortion from $vst3_dir, $lv2_dir and $bin_dir"
    ;;
*)
    echo "usage: user-install.sh install BUILD_DIR | uninstall" >&2
    exit 2
    ;;
esac
