# Run as a test: the dynamic symbols a bundle's shared object defines must be its factory (and
# the EXPORTS given for test fixtures) and nothing else.
#   cmake -DNM=... -DOBJECT=<bundle .so> -DEXPECTED="sym;sym" -P CheckBundleExports.cmake
execute_process(COMMAND ${NM} -D --defined-only ${OBJECT}
                OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${OBJECT}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${out}")
set(found)
foreach(line ${lines})
    string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "" name "${line}")
    list(APPEND found ${name})
endforeach()
list(SORT found)
set(expected ${EXPECTED})
list(REMOVE_ITEM expected "")
list(SORT expected)
if(NOT found STREQUAL expected)
    message(FATAL_ERROR "${OBJECT} exports [${found}], expected [${expected}]")
endif()
