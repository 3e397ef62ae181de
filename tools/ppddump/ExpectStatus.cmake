# Runs ppddump with ARGUMENTS ("|"-separated) and fails unless it exits with STATUS.
string(REPLACE "|" ";" arguments "${ARGUMENTS}")
execute_process(COMMAND ${PPDDUMP} ${arguments} RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
if(NOT "${result}" STREQUAL "${STATUS}")
    message(FATAL_ERROR "ppddump ${ARGUMENTS}: exit status ${result}, expected ${STATUS}")
endif()
