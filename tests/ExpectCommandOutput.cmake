# Runs a command and passes only when it exits with 0 and everything it
# prints (standard output and error together) matches EXPECTED, a regular
# expression that the caller anchors with ^ and $. CTest's own
# PASS_REGULAR_EXPRESSION would ignore the exit code.
#
#   cmake -DEXPECTED=<regex> -P ExpectCommandOutput.cmake -- <command> <args>...

set(command "")
set(after_separator FALSE)

math(EXPR last_index "${CMAKE_ARGC} - 1")

foreach(index RANGE ${last_index})
    if(after_separator)
        list(APPEND command "${CMAKE_ARGV${index}}")
    elseif("${CMAKE_ARGV${index}}" STREQUAL "--")
        set(after_separator TRUE)
    endif()
endforeach()

if(NOT command)
    message(FATAL_ERROR "no command given after --")
endif()

execute_process(COMMAND ${command} RESULT_VARIABLE exit_code OUTPUT_VARIABLE output ERROR_VARIABLE output)
message("${output}")

if(NOT exit_code STREQUAL "0")
    message(FATAL_ERROR "exit code ${exit_code}")
endif()

if(NOT output MATCHES "${EXPECTED}")
    message(FATAL_ERROR "the output does not match:\n${EXPECTED}")
endif()
