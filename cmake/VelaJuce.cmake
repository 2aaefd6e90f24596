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

add_library(vela_juce STATIC)
target_link_libraries(vela_juce
    PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp
    PUBLIC
        vela_juce_flags
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS
        juce::juce_recommended_config_flags
        juce::juce_recommended_lto_flags)

# Re-export what the modules need as an interface of the static library, with the
# module folder as a system include directory.
target_compile_definitions(vela_juce INTERFACE
    $<TARGET_PROPERTY:vela_juce,COMPILE_DEFINITIONS>)
target_include_directories(vela_juce SYSTEM INTERFACE
    $<TARGET_PROPERTY:vela_juce,INCLUDE_DIRECTORIES>)
set_target_properties(vela_juce PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)

if(CMAKE_BUILD_TYPE STREQUAL "Release" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # JUCE's LTO flags link serially; let GCC use every core.
    target_link_options(vela_juce_flags INTERFACE -flto=auto)
endif()

# Every library of ours that uses JUCE: position independent, since it ends up in the plug-in.
function(vela_juce_library target)
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE TRUE
        VISIBILITY_INLINES_HIDDEN TRUE
        CXX_VISIBILITY_PRESET hidden)
    target_link_libraries(${target} PUBLIC vela_juce PRIVATE vela::warnings)
endfunction()
