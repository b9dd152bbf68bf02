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
