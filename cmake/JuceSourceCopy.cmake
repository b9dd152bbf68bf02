# Helpers for the build-time copies of JUCE sources that carry Lumeno's
# marked changes.

# Replaces the one occurrence of `expected` in the variable named by
# `text_var` with `replacement`; configuring fails when the text is not there
# exactly once. The marked changes to copies of JUCE's sources are made with
# it, so that a JUCE version whose text differs stops the build instead of
# being compiled unchanged.
function(lumeno_replace_exactly_once text_var expected replacement what)
    string(FIND "${${text_var}}" "${expected}" first)
    string(FIND "${${text_var}}" "${expected}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR
            "${what} is not the text expected exactly once (JUCE 7.0.5). "
            "Check the change against this JUCE version and update the cmake file that makes it (in the call stack below).")
    endif()
    string(REPLACE "${expected}" "${replacement}" replaced "${${text_var}}")
    set(${text_var} "${replaced}" PARENT_SCOPE)
endfunction()

# Compiles `copy`, a generated copy of JUCE's module source `original`, in
# place of it for every user of the interface target `target`, which must
# list `original` exactly once. The copy includes its neighbours by paths
# relative to the original's folder: quoted includes also search
# `original_dir`, so they resolve as they do from the installation.
function(lumeno_compile_copy_instead target original copy original_dir)
    set_source_files_properties("${copy}" PROPERTIES
        COMPILE_OPTIONS "-iquote;${original_dir}")

    get_target_property(sources ${target} INTERFACE_SOURCES)
    set(count 0)
    foreach(source IN LISTS sources)
        if(source STREQUAL original)
            math(EXPR count "${count} + 1")
        endif()
    endforeach()
    if(NOT count EQUAL 1)
        message(FATAL_ERROR "${target} does not list ${original} exactly once")
    endif()

    list(REMOVE_ITEM sources "${original}")
    list(APPEND sources "${copy}")
    set_property(TARGET ${target} PROPERTY INTERFACE_SOURCES "${sources}")
endfunction()
