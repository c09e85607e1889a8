# korvane_asn1_modules(<library-target> MODULES <file.asn>... [TABLES <file.optab>...]
#                      [USES <target>...])
#
# Compiles ASN.1 module text into C++ at build time with korvane_asn1c and adds the generated
# sources to <library-target>. The generated headers, <korvane/gen/<stem>.h>, go on the
# target's public include path and are installed with it. USES names targets made by this
# function whose modules these refer to; they are read for their definitions and linked.
# TABLES are operation tables for the modules' `--@ table` annotations, resolved against the
# modules of this compilation and of its USES targets: a row naming a class that none of them
# defines fails the build at that row. Each table also gives the header of its named
# operation values, <korvane/gen/<table stem>.h> (`kMakeCall`, ...), beside the modules' headers.
#
# The target keeps its module files (KORVANE_ASN1_MODULE_FILES), what they import
# (KORVANE_ASN1_IMPORT_FILES), its tables (KORVANE_ASN1_TABLE_FILES) and its generated
# headers as included, "korvane/gen/<stem>.h" (KORVANE_ASN1_HEADER_NAMES).
function(korvane_asn1_modules target)
  cmake_parse_arguments(A "" "" "MODULES;USES;TABLES" ${ARGN})
  set(gen "${CMAKE_CURRENT_BINARY_DIR}/${target}_asn1")
  set(files)
  set(headers)
  set(includes)
  set(sources)
  foreach(module IN LISTS A_MODULES)
    get_filename_component(abs "${module}" ABSOLUTE)
    get_filename_component(stem "${module}" NAME_WE)
    string(REPLACE "-" "_" stem "${stem}")
    get_property(taken GLOBAL PROPERTY KORVANE_ASN1_STEM_${stem})
    if(taken AND NOT taken STREQUAL abs)
      message(FATAL_ERROR "ASN.1 module file ${abs} has the same name as ${taken}")
    endif()
    set_property(GLOBAL PROPERTY KORVANE_ASN1_STEM_${stem} "${abs}")
    list(APPEND files "${abs}")
    list(APPEND headers "${gen}/include/korvane/gen/${stem}.h")
    list(APPEND includes "korvane/gen/${stem}.h")
    list(APPEND sources "${gen}/src/${stem}.cc")
  endforeach()
  set(imports)
  set(importFiles)
  foreach(use IN LISTS A_USES)
    get_target_property(used ${use} KORVANE_ASN1_MODULE_FILES)
    get_target_property(usedImports ${use} KORVANE_ASN1_IMPORT_FILES)
    foreach(f IN LISTS used usedImports)
      if(f AND NOT f IN_LIST importFiles)
        list(APPEND importFiles "${f}")
        list(APPEND imports --import "${f}")
      endif()
    endforeach()
  endforeach()
  set(tables)
  set(tableFiles)
  foreach(table IN LISTS A_TABLES)
    get_filename_component(abs "${table}" ABSOLUTE)
    get_filename_component(stem "${table}" NAME_WE)
    string(REPLACE "-" "_" stem "${stem}")
    get_property(taken GLOBAL PROPERTY KORVANE_ASN1_STEM_${stem})
    if(taken AND NOT taken STREQUAL abs)
      message(FATAL_ERROR "ASN.1 table file ${abs} has the same name as ${taken}")
    endif()
    set_property(GLOBAL PROPERTY KORVANE_ASN1_STEM_${stem} "${abs}")
    list(APPEND headers "${gen}/include/korvane/gen/${stem}.h")
    list(APPEND includes "korvane/gen/${stem}.h")
    list(APPEND tableFiles "${abs}")
    list(APPEND tables --table "${abs}")
  endforeach()
  add_custom_command(
    OUTPUT ${headers} ${sources}
    COMMAND korvane_asn1c --header-dir "${gen}/include" --source-dir "${gen}/src" ${imports} ${tables} ${files}
    DEPENDS korvane_asn1c ${files} ${importFiles} ${tableFiles}
    COMMENT "Compiling ASN.1 modules of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${sources} ${headers})
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${gen}/include>)
  target_link_libraries(${target} PUBLIC korvane_asn1_support ${A_USES})
  set_target_properties(${target} PROPERTIES
    KORVANE_ASN1_MODULE_FILES "${files}"
    KORVANE_ASN1_IMPORT_FILES "${importFiles}"
    KORVANE_ASN1_TABLE_FILES "${tableFiles}"
    KORVANE_ASN1_HEADER_NAMES "${includes}")
  install(DIRECTORY "${gen}/include/" DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
    COMPONENT development)
endfunction()
