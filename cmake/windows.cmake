# The Windows build: included by the top-level CMakeLists.txt when cross-building.
# Libraries that Debian has for Linux only are built here from source:
#   MARQUILL_UTF8PROC_SOURCE  utf8proc's source tree (scripts/build-windows fetches
#                             Debian's source package of the version the Linux build uses)
#   MARQUILL_GTEST_SOURCE     GoogleTest's source, as Debian's googletest package ships it
#   MARQUILL_BENCHMARK_SOURCE Google Benchmark's source, for MARQUILL_BENCH (fetched likewise)
enable_language(C RC)
# Stack traces come from execinfo on Linux only; an .exe exporting its symbols gains nothing.
set(CMAKE_ENABLE_EXPORTS OFF)

set(MARQUILL_UTF8PROC_SOURCE "" CACHE PATH "utf8proc's source tree")
set(MARQUILL_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source tree")
if(NOT EXISTS ${MARQUILL_UTF8PROC_SOURCE}/utf8proc.c)
  message(FATAL_ERROR "MARQUILL_UTF8PROC_SOURCE must name utf8proc's source tree (scripts/build-windows fetches it)")
endif()

if(MARQUILL_TESTS)
  # Before our warnings are switched on: it is not our code.
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${MARQUILL_GTEST_SOURCE} googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

if(MARQUILL_BENCH)
  set(MARQUILL_BENCHMARK_SOURCE "" CACHE PATH "Google Benchmark's source tree")
  set(BENCHMARK_ENABLE_TESTING OFF CACHE BOOL "" FORCE)
  set(BENCHMARK_ENABLE_GTEST_TESTS OFF CACHE BOOL "" FORCE)
  set(BENCHMARK_ENABLE_INSTALL OFF CACHE BOOL "" FORCE)
  set(BENCHMARK_ENABLE_WERROR OFF CACHE BOOL "" FORCE)
  # Its version comes from git, which a source package has not: "0.0.0" makes it use its own.
  set(GIT_VERSION "0.0.0")
  add_subdirectory(${MARQUILL_BENCHMARK_SOURCE} benchmark EXCLUDE_FROM_ALL SYSTEM)
endif()

add_library(utf8proc STATIC ${MARQUILL_UTF8PROC_SOURCE}/utf8proc.c)
target_include_directories(utf8proc SYSTEM PUBLIC ${MARQUILL_UTF8PROC_SOURCE})
target_compile_definitions(utf8proc PUBLIC UTF8PROC_STATIC)
# The name the Linux build finds it under through pkg-config.
add_library(PkgConfig::UTF8PROC ALIAS utf8proc)

add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wall> $<$<COMPILE_LANGUAGE:CXX>:-Wextra>
                    $<$<COMPILE_LANGUAGE:CXX>:-Wpedantic>)

# No time stamp in the PE header: the same sources make the same marquill.exe.
add_link_options(-Wl,--no-insert-timestamp)

include(cmake/program_parts.cmake)
add_subdirectory(widgetsets/win32)

# What goes beside marquill.exe in the Windows download (scripts/package zips them), with
# Windows line ends: how to run it, the licence, and the notices of the libraries linked
# into it (utf8proc's from the very source built here; the mingw-w64 runtime's as Debian's
# package records them).
configure_file(packaging/windows-readme.txt.in ${CMAKE_BINARY_DIR}/download/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(LICENSE ${CMAKE_BINARY_DIR}/download/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
set(MARQUILL_MINGW_COPYRIGHT_FILE /usr/share/doc/mingw-w64-common/copyright CACHE FILEPATH
  "The licences of the mingw-w64 runtime and winpthreads")
get_filename_component(MARQUILL_UTF8PROC_VERSION ${MARQUILL_UTF8PROC_SOURCE} NAME)
string(REGEX REPLACE "^utf8proc-" "" MARQUILL_UTF8PROC_VERSION "${MARQUILL_UTF8PROC_VERSION}")
file(READ ${MARQUILL_UTF8PROC_SOURCE}/LICENSE.md MARQUILL_UTF8PROC_LICENSE)
file(READ ${MARQUILL_MINGW_COPYRIGHT_FILE} MARQUILL_MINGW_COPYRIGHT)
# NEWLINE_STYLE converts the template's lines only, not what is put into them.
string(REPLACE "\n" "\r\n" MARQUILL_UTF8PROC_LICENSE "${MARQUILL_UTF8PROC_LICENSE}")
string(REPLACE "\n" "\r\n" MARQUILL_MINGW_COPYRIGHT "${MARQUILL_MINGW_COPYRIGHT}")
configure_file(packaging/third-party-notices.txt.in ${CMAKE_BINARY_DIR}/download/THIRD-PARTY-NOTICES.txt
  @ONLY NEWLINE_STYLE CRLF)

if(MARQUILL_BENCH)
  add_subdirectory(bench)
endif()

if(MARQUILL_TESTS)
  # ctest runs each Windows test program through Wine; scripts/test-windows gives it its
  # display and prefix.
  find_program(MARQUILL_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
  if(MARQUILL_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${MARQUILL_WINE})
  endif()
  enable_testing()
  add_subdirectory(tests/win32)
endif()
