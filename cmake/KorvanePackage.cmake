# Installs the exported libraries, programs and plug-ins and a package config, so that another
# project can `find_package(korvane)` and link `korvane::codec`, `korvane::configdb`,
# `korvane::link` and the others (docs/ARCHITECTURE.md lists them).
include(CMakePackageConfigHelpers)

get_property(korvane_exported GLOBAL PROPERTY KORVANE_EXPORTED_TARGETS)
# What runs goes into the component "runtime" (every install without a component of its own),
# what builds against it into "development": the Debian packages korvane and korvane-dev.
install(TARGETS ${korvane_exported} EXPORT korvaneTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
install(EXPORT korvaneTargets NAMESPACE korvane::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/korvane COMPONENT development)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/korvaneConfig.cmake.in
  ${PROJECT_BINARY_DIR}/korvaneConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/korvane)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/korvaneConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/korvaneConfig.cmake
              ${PROJECT_BINARY_DIR}/korvaneConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/FindAsio.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/korvane COMPONENT development)
