# cmake -DOBJECT=<shared object> -P CheckNoLibcups.cmake
# Fails when the object loads libcups, itself or through a library it needs (as ldd lists them):
# only what talks to the print system pays for libcups and the libraries it brings.
execute_process(COMMAND ldd ${OBJECT} OUTPUT_VARIABLE loaded RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "ldd ${OBJECT} failed (${status})")
endif()
if(loaded MATCHES "libcups")
    message(FATAL_ERROR "${OBJECT} loads libcups:\n${loaded}")
endif()
string(REGEX MATCHALL "\n" lines "${loaded}")
list(LENGTH lines count)
message(STATUS "${OBJECT} loads ${count} libraries, libcups not among them")
