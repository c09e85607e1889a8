# Compiler settings and the helpers every folder uses to declare its libraries,
# tests, benchmarks and fuzz targets.

add_library(korvane_warnings INTERFACE)
target_compile_options(korvane_warnings INTERFACE -Wall -Wextra -Wpedantic
  $<$<BOOL:${KORVANE_WERROR}>:-Werror>)
# g++ 12 at -O3 reports bounds of 2^63 and more inside the standard library's inlined string
# copies and vector comparisons (-Wrestrict, -Wstringop-overread, -Wstringop-overflow), for
# lengths that cannot occur: known false positives of that release, fixed in g++ 13.
target_compile_options(korvane_warnings INTERFACE
  $<$<AND:$<CONFIG:Release>,$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict;-Wno-stringop-overread;-Wno-stringop-overflow>)

if(KORVANE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(KORVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KORVANE_FUZZ needs clang (CXX=clang++)")
  endif()
  # Undefined behaviour ends a run as a crash does: a fuzz target that only printed it would pass.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Installed programs and libraries find the project's shared libraries (the platform layer)
# relative to themselves, wherever the package is installed.
file(RELATIVE_PATH korvane_bin_to_lib "/${CMAKE_INSTALL_BINDIR}" "/${CMAKE_INSTALL_LIBDIR}")
set(CMAKE_INSTALL_RPATH "$ORIGIN" "$ORIGIN/${korvane_bin_to_lib}")

# Plug-ins (in-process servers, loaded by class id from the path their registration writes)
# have a folder of their own.
set(KORVANE_INSTALL_PLUGINDIR "${CMAKE_INSTALL_LIBDIR}/korvane")

set(KORVANE_FUZZER_DIR "${PROJECT_BINARY_DIR}/fuzzers")
set(KORVANE_BENCH_DIR "${PROJECT_BINARY_DIR}/benchmarks")

# korvane_add_library(<name> [SHARED | MODULE] SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...]
#                     [EXPORT_NAME <name>])
# A library of the project (MODULE: a plug-in, loaded at run time and never linked); headers
# under <folder>/include are its public include root.
function(korvane_add_library name)
  cmake_parse_arguments(L "SHARED;STATIC;MODULE" "EXPORT_NAME" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS"
                        ${ARGN})
  set(kind STATIC)
  if(L_SHARED)
    set(kind SHARED)
  elseif(L_MODULE)
    set(kind MODULE)
  endif()
  add_library(${name} ${kind} ${L_SOURCES})
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_link_libraries(${name} PUBLIC ${L_PUBLIC_LIBS} PRIVATE $<BUILD_INTERFACE:korvane_warnings> ${L_PRIVATE_LIBS})
  if(L_EXPORT_NAME)
    set_target_properties(${name} PROPERTIES EXPORT_NAME ${L_EXPORT_NAME})
    add_library(korvane::${L_EXPORT_NAME} ALIAS ${name})
  endif()
endfunction()

# korvane_add_test(<name> SOURCES ... [LIBS ...] [MAIN <library>])
# One GoogleTest program; each test case runs in a fresh temporary root (the test main's).
# CTest points KORVANE_ROOT into the build tree as well, so even what runs before the test
# main never reaches the machine's root. MAIN names the
# library with the program's main() (korvane_testmain unless given). Its CTest names are
# its GoogleTest names, without the printed parameter values: a table's cases are named by
# their name generator (korvane/testing/case_name.h), so a name stays the same in every build.
function(korvane_add_test name)
  if(NOT KORVANE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "MAIN" "SOURCES;LIBS" ${ARGN})
  if(NOT T_MAIN)
    set(T_MAIN korvane_testmain)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} ${T_MAIN} GTest::gtest GTest::gmock
                        korvane_warnings)
  gtest_discover_tests(${name} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300
    ENVIRONMENT "KORVANE_ROOT=${PROJECT_BINARY_DIR}/test_root")
endfunction()

# korvane_add_bench(<name> SOURCES ... [LIBS ...])
function(korvane_add_bench name)
  if(NOT KORVANE_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark_main korvane_warnings)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KORVANE_BENCH_DIR})
endfunction()

# korvane_add_fuzzer(<name> SOURCES ... [LIBS ...])
# A libFuzzer target; a folder <name>.corpus beside the first source holds its seeds.
function(korvane_add_fuzzer name)
  if(NOT KORVANE_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS} korvane_warnings)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KORVANE_FUZZER_DIR})
  list(GET F_SOURCES 0 first)
  get_filename_component(dir ${first} DIRECTORY)
  if(NOT IS_ABSOLUTE "${dir}")
    set(dir "${CMAKE_CURRENT_SOURCE_DIR}/${dir}")
  endif()
  if(IS_DIRECTORY "${dir}/${name}.corpus")
    file(WRITE "${KORVANE_FUZZER_DIR}/${name}.seeds" "${dir}/${name}.corpus\n")
  endif()
endfunction()

# korvane_export(<target>)
# Installs a library (or a program) and its include root and adds it to the package's export
# set, as korvane::<EXPORT_NAME>.
function(korvane_export target)
  set_property(GLOBAL APPEND PROPERTY KORVANE_EXPORTED_TARGETS ${target})
  if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/include)  # generated-only libraries have none
    install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
      COMPONENT development)
  endif()
endfunction()

# korvane_stamp_file_version(<target> [VERSION <text>])
# Writes the file version into the target's file as an ELF note, where the Version pages
# read it without loading the file (<korvane/platform/file_version.h>). The version is
# VERSION, else the target's VERSION property, else the project's version.
function(korvane_stamp_file_version target)
  cmake_parse_arguments(S "" "VERSION" "" ${ARGN})
  set(version "${S_VERSION}")
  if(NOT version)
    get_target_property(version ${target} VERSION)
  endif()
  if(NOT version)
    set(version "${PROJECT_VERSION}")
  endif()
  string(LENGTH "${version}" length)
  if(NOT version MATCHES "^[0-9A-Za-z.,_ -]+$" OR length GREATER 63)
    message(FATAL_ERROR "file version of ${target} is not plain text of at most 63 characters: '${version}'")
  endif()
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${target}_file_version.c")
  file(CONFIGURE OUTPUT "${source}" CONTENT
"/* Generated by the build: the file version of ${target}. */
#include \"korvane/platform/file_version_note.h\"
KORVANE_FILE_VERSION_NOTE(\"${version}\");
" @ONLY)
  target_sources(${target} PRIVATE "${source}")
  set_source_files_properties("${source}" TARGET_DIRECTORY ${target} PROPERTIES
    INCLUDE_DIRECTORIES "${PROJECT_SOURCE_DIR}/platform/include")
endfunction()

# korvane_install_program(<target>)
# Installs a program into bin/ with its file version stamp, which the Version pages read.
# tests/programs runs each of them (the global property KORVANE_INSTALLED_PROGRAMS).
function(korvane_install_program target)
  korvane_stamp_file_version(${target})
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set_property(GLOBAL APPEND PROPERTY KORVANE_INSTALLED_PROGRAMS ${target})
endfunction()

# korvane_install_plugin(<target> FILE_VERSION <a.b.c.d>)
# Installs a plug-in (a MODULE library) into lib/korvane/ as one file with no version in its
# name and no links to it, so that the path its registration writes stays valid across
# builds; its version stamp carries the file version (korvane_version_stamp). The package
# offers it as korvane::<EXPORT_NAME>, whose file consumers register.
function(korvane_install_plugin target)
  cmake_parse_arguments(P "" "FILE_VERSION" "" ${ARGN})
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "MODULE_LIBRARY")
    message(FATAL_ERROR "korvane_install_plugin(${target}): a plug-in is a MODULE library")
  endif()
  korvane_version_stamp(${target} FILE_VERSION "${P_FILE_VERSION}")
  file(RELATIVE_PATH toLib "/${KORVANE_INSTALL_PLUGINDIR}" "/${CMAKE_INSTALL_LIBDIR}")
  string(REGEX REPLACE "/$" "" toLib "${toLib}")
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${toLib}")
  install(TARGETS ${target} EXPORT korvaneTargets
    LIBRARY DESTINATION ${KORVANE_INSTALL_PLUGINDIR})
endfunction()
