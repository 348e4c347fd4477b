# Where `cmake --install` puts the Linux program and its desktop data, and the Debian
# package CPack makes of them (scripts/package). Included by the top-level CMakeLists.txt
# when it builds the Qt program; every install rule of the project is here.
include(GNUInstallDirs)

# Both wait for the project's public address (see "Releases" in docs/decisions.md).
set(MARQUILL_SCREENSHOT_URL "" CACHE STRING
  "The public https address of docs/screenshot.png, for the metainfo (empty: no screenshot)")
set(MARQUILL_APPSTREAM_ID marquill CACHE STRING
  "The AppStream id: a reverse domain name the project owns, such as org.example.Marquill")
set(MARQUILL_MAINTAINER "" CACHE STRING
  "The Debian package's maintainer as \"Name <address>\" (scripts/package sets it)")

# Directories made by the install are 0755 whatever the umask, as a package needs them.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(MARQUILL_DATA ${CMAKE_CURRENT_BINARY_DIR}/data)
set(MARQUILL_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/marquill)  # Debian's place, named after the package

# ---- The desktop data, filled in with the version ----

if(MARQUILL_SCREENSHOT_URL)
  if(NOT MARQUILL_SCREENSHOT_URL MATCHES "^https://")
    message(FATAL_ERROR "MARQUILL_SCREENSHOT_URL must be an https address, not ${MARQUILL_SCREENSHOT_URL}")
  endif()
  set(MARQUILL_METAINFO_SCREENSHOTS
"  <screenshots>
    <screenshot type=\"default\">
      <caption>Marquill after a short run</caption>
      <image>${MARQUILL_SCREENSHOT_URL}</image>
    </screenshot>
  </screenshots>
")
else()
  # FIXME: the project has no public address for docs/screenshot.png yet; software centres
  # fetch screenshots from the network, so a made-up address would show them a broken image.
  set(MARQUILL_METAINFO_SCREENSHOTS "")
endif()
configure_file(${PROJECT_SOURCE_DIR}/res/marquill.metainfo.xml.in
  ${MARQUILL_DATA}/${MARQUILL_APPSTREAM_ID}.metainfo.xml @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/docs/marquill.1.in ${MARQUILL_DATA}/marquill.1 @ONLY)

# The changelog's date is the commit's (SOURCE_DATE_EPOCH, which string(TIMESTAMP) reads),
# so that a package made twice is the same.
string(TIMESTAMP MARQUILL_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${MARQUILL_DATA}/changelog @ONLY)

# Manual pages and changelogs are installed compressed; without a name or time stamp in
# the gzip header the result depends on the text alone.
find_program(MARQUILL_GZIP gzip REQUIRED)
set(MARQUILL_COMPRESSED)
foreach(file marquill.1 changelog)
  add_custom_command(OUTPUT ${MARQUILL_DATA}/${file}.gz
    COMMAND ${MARQUILL_GZIP} -9 -n -f -k ${MARQUILL_DATA}/${file}
    DEPENDS ${MARQUILL_DATA}/${file}
    COMMENT "Compressing ${file}"
    VERBATIM)
  list(APPEND MARQUILL_COMPRESSED ${MARQUILL_DATA}/${file}.gz)
endforeach()
add_custom_target(marquill_data ALL DEPENDS ${MARQUILL_COMPRESSED})

# ---- What is installed ----

install(TARGETS marquill RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (the package's) also loses the compilers' version notes, as Debian's
# own packages do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/marquill\" COMMAND_ERROR_IS_FATAL ANY)
  endif()")
install(FILES ${PROJECT_SOURCE_DIR}/res/marquill.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${MARQUILL_DATA}/${MARQUILL_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/res/icons/marquill-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME marquill.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/res/icons/marquill.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${MARQUILL_DATA}/marquill.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${MARQUILL_DATA}/changelog.gz
        DESTINATION ${MARQUILL_DOC_DIR})

# ---- The Debian package: marquill_<version>_<arch>.deb ----

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME marquill)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Marquill developers")
set(CPACK_PACKAGE_CONTACT "${MARQUILL_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MARQUILL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# What it needs comes from the libraries the program links (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's platform plugin for Wayland sessions; without it Qt falls back to XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "types a line of text, one character at a time
Marquill types a line of text into a dark pane, one character per tick, as
if someone were typing it: bold lime-green letters, at the interval chosen
in milliseconds. Stop ends a run early, Clean empties the pane, and a check
box makes long lines wrap.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# One compression thread: xz splits its output by the number of threads, which differs
# between machines.
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_THREADS 1)
include(CPack)
