# vyr_library(NAME [SHARED] DIRS dir... LIBS lib...)
#   A library from every .cpp in the given directories (relative to the current source dir,
#   default "."). Headers are found from the repository root and from the current directory.
function(vyr_library name)
    cmake_parse_arguments(A "SHARED" "" "DIRS;LIBS" ${ARGN})
    if(NOT A_DIRS)
        set(A_DIRS .)
    endif()
    set(srcs)
    foreach(d ${A_DIRS})
        file(GLOB s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
        list(APPEND srcs ${s})
    endforeach()
    if(A_SHARED)
        add_library(${name} SHARED ${srcs})
    else()
        add_library(${name} STATIC ${srcs})
    endif()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${A_LIBS})
endfunction()

# vyr_tests(NAME LIBS lib... [PROPERTIES prop value...])
#   One GoogleTest program from every .cpp in ./tests, registered with CTest. PROPERTIES are set
#   on every test found in it (a fixture the tests need, an environment variable).
function(vyr_tests name)
    if(VYR_FUZZ)
        return()
    endif()
    cmake_parse_arguments(A "" "" "LIBS;PROPERTIES" ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(NOT srcs)
        return()
    endif()
    add_executable(${name} ${srcs})
    target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE VYR_TESTDATA="${PROJECT_SOURCE_DIR}/testdata"
                                               VYR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                               VYR_BINARY_DIR="${PROJECT_BINARY_DIR}")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ${A_PROPERTIES})
endfunction()

# The support library's dialog resources (alerts, the server-address dialog, their string
# tables): every bundle that shows those dialogs adds this folder to its RESOURCES.
set(VYR_DIALOG_RESOURCES ${PROJECT_SOURCE_DIR}/pdeutils/resources)

# vyr_plugin_bundle(TARGET NAME <Name> FACTORY <symbol> [OWN_ENTRY] [DIRS dir...]
#                   [RESOURCES dir...] [OUTPUT_DIR dir] [LIBS lib...] [EXPORTS symbol...])
#   A print-dialog plug-in bundle built in the build tree:
#     <OUTPUT_DIR>/<Name>.plugin/Contents/Info.plist
#                                        /PrinterList.plist
#                                        /MacOS/<Name>.so
#                                        /Resources/...   (English.lproj tables, windows, pictures)
#   The shared object is built from every .cpp of DIRS (default ".") with the shared plug-in entry
#   (pde_entry), static copies of the PDE support and PPD libraries, and libplatform linked
#   dynamically. Symbols are hidden and a version script exports only FACTORY (and EXPORTS, for
#   test fixtures), so several bundles with the same libraries live side by side in one process.
#   RESOURCES (default "resources"; folders relative to the current source dir, or absolute) hold
#   Info.plist and PrinterList.plist, which go to Contents/, and everything else, which goes to
#   Contents/Resources/ keeping its relative path. A file may come from one folder only.
#   OUTPUT_DIR defaults to ${CMAKE_BINARY_DIR}/bundles, where `make demo` finds the bundles.
#   OWN_ENTRY leaves the shared entry out: the bundle's sources bring their own factory, PDE
#   operations and identity functions.
function(vyr_plugin_bundle target)
    cmake_parse_arguments(A "OWN_ENTRY" "NAME;FACTORY;OUTPUT_DIR" "DIRS;RESOURCES;LIBS;EXPORTS" ${ARGN})
    if(NOT A_NAME OR NOT A_FACTORY)
        message(FATAL_ERROR "vyr_plugin_bundle(${target}): NAME and FACTORY are required")
    endif()
    if(NOT A_DIRS)
        set(A_DIRS .)
    endif()
    if(NOT A_RESOURCES)
        set(A_RESOURCES resources)
    endif()
    if(NOT A_OUTPUT_DIR)
        set(A_OUTPUT_DIR ${CMAKE_BINARY_DIR}/bundles)
    endif()
    set(contents ${A_OUTPUT_DIR}/${A_NAME}.plugin/Contents)

    set(srcs)
    foreach(d ${A_DIRS})
        file(GLOB s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
        list(APPEND srcs ${s})
    endforeach()
    add_library(${target} MODULE ${srcs})
    set_target_properties(${target} PROPERTIES
        PREFIX "" SUFFIX ".so" OUTPUT_NAME ${A_NAME}
        LIBRARY_OUTPUT_DIRECTORY ${contents}/MacOS
        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set(entry pde_entry)
    if(A_OWN_ENTRY)
        set(entry)
    endif()
    target_link_libraries(${target} PRIVATE ${A_LIBS} ${entry} pdeutils ppd platform)

    set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports)
    set(globals)
    foreach(sym ${A_FACTORY} ${A_EXPORTS})
        string(APPEND globals "${sym}; ")
    endforeach()
    file(CONFIGURE OUTPUT ${script} CONTENT "{\n  global: ${globals}\n  local: *;\n};\n")
    target_link_options(${target} PRIVATE -Wl,--version-script=${script} -Wl,--no-undefined)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})

    # Resources: one copy rule per file, so that an edited string table or window description
    # reaches the bundle on the next build.
    set(outputs)
    foreach(res_dir ${A_RESOURCES})
        get_filename_component(res_root ${res_dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        file(GLOB_RECURSE res_files CONFIGURE_DEPENDS ${res_root}/*)
        foreach(f ${res_files})
            file(RELATIVE_PATH rel ${res_root} ${f})
            if(rel STREQUAL "Info.plist" OR rel STREQUAL "PrinterList.plist")
                set(dest ${contents}/${rel})
            else()
                set(dest ${contents}/Resources/${rel})
            endif()
            add_custom_command(OUTPUT ${dest}
                COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f} ${dest}
                DEPENDS ${f} VERBATIM)
            list(APPEND outputs ${dest})
        endforeach()
    endforeach()
    add_custom_target(${target}_resources DEPENDS ${outputs})
    add_dependencies(${target} ${target}_resources)
    set_target_properties(${target} PROPERTIES VYR_BUNDLE_DIR ${A_OUTPUT_DIR}/${A_NAME}.plugin)

    # The bundle's dynamic symbols are the factory (and EXPORTS) only.
    if(NOT VYR_FUZZ AND CMAKE_NM)
        add_test(NAME ${target}_exports_only_its_factory
                 COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DOBJECT=$<TARGET_FILE:${target}>
                         "-DEXPECTED=${A_FACTORY};${A_EXPORTS}"
                         -P ${PROJECT_SOURCE_DIR}/cmake/CheckBundleExports.cmake)
    endif()
    # A bundle that does not link libcups itself (it does not talk to the print system) does not
    # load it through another library either.
    if(NOT VYR_FUZZ AND NOT "${A_LIBS}" MATCHES "cups")
        add_test(NAME ${target}_loads_no_libcups
                 COMMAND ${CMAKE_COMMAND} -DOBJECT=$<TARGET_FILE:${target}>
                         -P ${PROJECT_SOURCE_DIR}/cmake/CheckNoLibcups.cmake)
    endif()
endfunction()

# libcups (CUPS_INCLUDE_DIR, CUPS_LIBRARY) and the lpadmin of the same CUPS installation
# (CUPS_LPADMIN: its sbin folder beside the include folder), which Guardpane runs by that
# absolute path.
macro(vyr_find_cups)
    find_path(CUPS_INCLUDE_DIR cups/ppd.h REQUIRED)
    find_library(CUPS_LIBRARY cups REQUIRED)
    get_filename_component(cups_prefix ${CUPS_INCLUDE_DIR} DIRECTORY)
    find_program(CUPS_LPADMIN lpadmin HINTS ${cups_prefix}/sbin PATHS /usr/sbin /sbin
                 NO_DEFAULT_PATH)
    if(NOT CUPS_LPADMIN)
        set(CUPS_LPADMIN ${cups_prefix}/sbin/lpadmin)
    endif()
endmacro()
