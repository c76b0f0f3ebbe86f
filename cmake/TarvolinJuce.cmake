# The JUCE modules are compiled once into one static library; the program, the
# tests and the benchmarks link only that library and inherit its settings.
add_library(tarvolin_juce STATIC)

set(tarvolin_juce_modules
    juce::juce_audio_basics
    juce::juce_audio_devices
    juce::juce_audio_formats
    juce::juce_audio_utils
    juce::juce_core
    juce::juce_cryptography
    juce::juce_data_structures
    juce::juce_events
    juce::juce_graphics
    juce::juce_gui_basics
    juce::juce_gui_extra)

# The fuzz targets reach only the engine and the workspace: no windows.
if(TARVOLIN_FUZZ)
    list(REMOVE_ITEM tarvolin_juce_modules
        juce::juce_audio_utils juce::juce_graphics juce::juce_gui_basics juce::juce_gui_extra)
endif()

target_link_libraries(tarvolin_juce
    PRIVATE
        ${tarvolin_juce_modules}
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_lto_flags
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS
        PkgConfig::CODECS)

target_compile_definitions(tarvolin_juce
    PUBLIC
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_JACK=1
        JUCE_ALSA=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# Module headers and the module-wide definitions travel with the library.
target_compile_definitions(tarvolin_juce INTERFACE
    $<TARGET_PROPERTY:tarvolin_juce,COMPILE_DEFINITIONS>)
target_include_directories(tarvolin_juce INTERFACE
    $<TARGET_PROPERTY:tarvolin_juce,INCLUDE_DIRECTORIES>)

set_target_properties(tarvolin_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)
