# The JUCE modules, compiled once into one static library that the plug-in,
# the tools and the tests all link. Its compile definitions and include
# directories are re-exported so that every user of JUCE's headers sees the
# same configuration.

# JUCE's XEmbed code, which embeds a plug-in's window in a host's editor view,
# is compiled from a build-time copy in which a resize it queues does not
# outlive the view. See cmake/XEmbedResizeGuard.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/XEmbedResizeGuard.cmake)
lumeno_guard_xembed_resize()

find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)

add_library(lumeno_juce STATIC)

target_link_libraries(lumeno_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_dsp
    PUBLIC
        juce::juce_recommended_config_flags
        # Debian's JUCE uses the system's image codecs instead of its own copies.
        PNG::PNG
        JPEG::JPEG)

target_compile_definitions(lumeno_juce
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_PLUGINHOST_VST3=1
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1)

set_target_properties(lumeno_juce PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)

target_include_directories(lumeno_juce INTERFACE
    $<TARGET_PROPERTY:lumeno_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(lumeno_juce INTERFACE
    $<TARGET_PROPERTY:lumeno_juce,COMPILE_DEFINITIONS>)
