#!/usr/bin/env bash
# Copies the built plug-ins, tools and factory presets into the user's folders, or removes them again.
#   user-install.sh install BUILD_DIR
#   user-install.sh uninstall
# The factory presets go to the folder the plug-in reads them from (vela-factory-presets
# --factory-folder tells it). A list of the files installed there is kept beside them, so that a
# later install or uninstall removes exactly those files and never a user's own presets.
set -euo pipefail

vst3_dir="$HOME/.vst3"
lv2_dir="$HOME/.lv2"
bin_dir="$HOME/.local/bin"
bundle="VelaDistortion"
tools=(vela-render vela-presets vela-fetch vela-snapshot)
factory_list=".installed-factory-presets"

# Removes the factory presets a previous install listed in folder $1.
remove_factory_presets() {
    local folder="$1"
    [ -f "$folder/$factory_list" ] || return 0
    while IFS= read -r name; do
        case "$name" in
        "" | */* | .*) ;; # only plain file names written by this script
        *) rm -f "$folder/$name" ;;
        esac
    done < "$folder/$factory_list"
    rm -f "$folder/$factory_list"
}

# Copies the factory presets of build $1 into the plug-in's factory folder.
install_factory_presets() {
    local build="$1" folder
    folder="$("$build/bin/vela-factory-presets" --factory-folder | tail -n 1)"
    remove_factory_presets "$folder"
    mkdir -p "$folder"
    local list="$folder/$factory_list.new"
    : > "$list"
    for preset in "$build/presets/Factory/"*.veladistortionpreset; do
        [ -f "$preset" ] || continue
        install -m 644 "$preset" "$folder/"
        basename "$preset" >> "$list"
    done
    mv "$list" "$folder/$factory_list"
    echo "Installed $(wc -l < "$folder/$factory_list") factory presets in $folder"
}

uninstall() {
    rm -rf "$vst3_dir/$bundle.vst3" "$lv2_dir/$bundle.lv2"
    rm -f "$bin_dir/vela-distortion"
    for tool in "${tools[@]}"; do
        rm -f "$bin_dir/$tool"
    done
    remove_factory_presets "$HOME/.config/Velatone/vela-distortion/presets/Factory" # as the plug-in finds it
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
    install_factory_presets "$build"
    ;;
uninstall)
    uninstall
    echo "Removed Vela Distortion from $vst3_dir, $lv2_dir and $bin_dir, and its factory presets"
    ;;
*)
    echo "usage: user-install.sh install BUILD_DIR | uninstall" >&2
    exit 2
    ;;
esac
