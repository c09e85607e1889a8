# The Debian packages, made by `cpack` in a build tree (scripts/check-debian-package.sh):
# - korvane: the programs, plug-ins, shared libraries and help pages under /usr and the
#   dispatcher's unit in /lib/systemd/system, with the maintainer scripts of cmake/debian/
#   (the dispatcher's user, the registrations, the service); its dependencies are those of
#   the libraries its files link (dpkg-shlibdeps), beside the tools its scripts run;
# - korvane-dev: the headers, the static libraries and the CMake package.
# The files keep the install's layout relative to each other, so an unpacked package runs
# where it lies as any install does.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvane)
set(CPACK_PACKAGE_VENDOR "Korvane")
# Each package's description starts with its own synopsis (the component descriptions).
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_PACKAGE_CONTACT "Korvane maintainers <maintainers@korvane.example>")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/debian-packages")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
# The install runs with the prefix /usr (into a staging DESTDIR), so that the unit names
# /usr/bin and goes to /lib/systemd/system.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(korvane_debian_version "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The shared platform library gets its shlibs entry and the ldconfig trigger.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME korvane)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION comm)
# What the maintainer scripts run, and sensible-browser, the Help buttons' browser where no
# desktop opener is; the libraries' packages come from dpkg-shlibdeps.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "adduser, init-system-helpers (>= 1.54~), sensible-utils")
# Loaded at run time, so no library scan finds them: CAPI 2.0 for ISDN S0 links, the
# desktop opener for the Help buttons.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SUGGESTS "libcapi20-3, xdg-utils")
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "CSTA phase III middleware: dispatcher, TAPI provider, link server
Korvane links telephony clients to the nodes of a PBX family over CSTA
phase III. The dispatcher service (qvrservice, a systemd unit run as the
user korvane) holds one CSTA link per PBX node and shares it among many
clients; the TAPI service provider, the CSTA link server (TCP/IP, V.24,
ISDN S0 through CAPI 2.0), the configuration tools and their help pages
come with it.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME korvane-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
    "korvane (= ${korvane_debian_version}), libasio-dev, libsqlite3-dev")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "CSTA phase III middleware: development files
The headers, static libraries and CMake package of Korvane:
find_package(korvane) offers a korvane:: target per library (the codec,
the configuration database, the link server's API, the dispatcher's
libraries).")

# The maintainer scripts, with the paths of the packaged programs and the link server.
set(KORVANE_DEBIAN_BINDIR "/usr/${CMAKE_INSTALL_BINDIR}")
set(KORVANE_DEBIAN_PLUGINDIR "/usr/${KORVANE_INSTALL_PLUGINDIR}")
set(korvane_debian_dir "${PROJECT_BINARY_DIR}/debian")
foreach(script postinst prerm postrm)
  configure_file("${PROJECT_SOURCE_DIR}/cmake/debian/${script}.in"
                 "${korvane_debian_dir}/${script}.in" @ONLY)
  file(GENERATE OUTPUT "${korvane_debian_dir}/${script}" INPUT "${korvane_debian_dir}/${script}.in"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                        WORLD_READ WORLD_EXECUTE)
  list(APPEND CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA "${korvane_debian_dir}/${script}")
endforeach()
# The shared libraries in /usr/lib: ldconfig runs once dpkg is done.
list(APPEND CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA "${PROJECT_SOURCE_DIR}/cmake/debian/triggers")

# Every package's copyright and changelog, as Debian keeps them in /usr/share/doc/<package>.
string(TIMESTAMP korvane_debian_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file("${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in" "${korvane_debian_dir}/changelog"
               @ONLY)
foreach(component runtime development)
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  install(FILES "${PROJECT_SOURCE_DIR}/cmake/debian/copyright"
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
  install(CODE "
    set(doc \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/doc/${package}\")
    file(MAKE_DIRECTORY \"\${doc}\")
    message(STATUS \"Installing: \${doc}/changelog.Debian.gz\")
    execute_process(COMMAND gzip -9n -c \"${korvane_debian_dir}/changelog\"
      OUTPUT_FILE \"\${doc}/changelog.Debian.gz\" COMMAND_ERROR_IS_FATAL ANY)
  " COMPONENT ${component})
endforeach()

include(CPack)
