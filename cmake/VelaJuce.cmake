# JUCE configuration shared by every target that uses JUCE.
#
# vela_juce_flags carries the JUCE compile flags, set once. vela_juce compiles the
# JUCE modules once into a static library that the engine, the interface code,
# the tools, the tests and the plug-in all link, so no target compiles JUCE again.

add_library(vela_juce_flags INTERFACE)
target_compile_definitions(vela_juce_flags INTERFACE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_DISABLE_CAUTIOUS_PARAMETER_ID_CHECKING=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
    PICOJSON_USE_INT64)

if(CMAKE_BUILD_TYPE STREQUAL "Release" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # JUCE's LTO flags link serially; let GCC use every core.
    target_link_options(vela_juce_flags INTERFACE -flto=auto)
endif()

# vela_add_juce_modules_library(NAME MODULES module... [DEFINITIONS def...])
# A static library holding the given JUCE modules, compiled once. Its users get the
# module headers as system headers, so JUCE's own warnings never fail our build.
function(vela_add_juce_modules_library name)
    cmake_parse_arguments(ARG "" "" "MODULES;DEFINITIONS" ${ARGN})
    add_library(${name} STATIC)
    target_link_libraries(${name}
        PRIVATE
            ${ARG_MODULES}
        PUBLIC
            vela_juce_flags
            juce::pkgconfig_JUCE_IMG_LINUX_DEPS
            juce::juce_recommended_config_flags
            juce::juce_recommended_lto_flags)
    if(ARG_DEFINITIONS)
        target_compile_definitions(${name} PUBLIC ${ARG_DEFINITIONS})
    endif()
    target_compile_definitions(${name} INTERFACE
        $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
    target_include_directories(${name} SYSTEM INTERFACE
        $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
    set_target_properties(${name} PROPERTIES
        POSITION_INDEPENDENT_CODE TRUE
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
endfunction()

vela_add_juce_modules_library(vela_juce MODULES juce::juce_audio_utils juce::juce_dsp)

# Every library of ours that uses JUCE: position independent, since it ends up in the plug-in.
function(vela_juce_library target)
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE TRUE
        VISIBILITY_INLINES_HIDDEN TRUE
        CXX_VISIBILITY_PRESET hidden)
    target_link_libraries(${target} PUBLIC vela_juce PRIVATE vela::warnings)
endfunction()
