# GoogleTest for both targets: Debian's packaged library natively, the packaged
# sources built with the cross-compiler for the Windows target (run under Wine
# through CMAKE_CROSSCOMPILING_EMULATOR).
if(WIN32)
  # The simulators are Linux programs serving pseudo-terminals: the Windows
  # end-to-end tests borrow them from a native build tree.
  set(TERVOLAN_NATIVE_BUILD "${CMAKE_SOURCE_DIR}/build/native" CACHE PATH
      "native build tree whose simulators the Windows end-to-end tests use")
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # The win32-threads compiler has no std::mutex, which GoogleTest's
  # Notification needs: tests/wine/gtest_custom supplies one through
  # GoogleTest's customisation header (a quoted include, so -iquote wins).
  target_compile_options(gtest PUBLIC -iquote ${PROJECT_SOURCE_DIR}/tests/wine/gtest_custom)
  # Third-party code: not held to our warnings.
  foreach(gtest_target gtest gtest_main gmock gmock_main)
    target_compile_options(${gtest_target} PRIVATE -w)
  endforeach()
  set(CMAKE_CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/tests/wine/wine-run.sh" CACHE STRING "" FORCE)
else()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# tervolan_add_test(<name> SOURCES ... LIBRARIES ... [LABELS ...] [NATIVE_ONLY]
#                   [COM_PORTS])
# One GoogleTest executable. Natively each test case becomes a ctest test; on
# the Windows target the executable runs under Wine as one test.
# COM_PORTS: the test opens COM ports (probes them, or links them to ptys);
# under Wine all tests share the build tree's COM1..COM9 (tests/wine), so such
# tests take the lock wine_com and never run beside each other.
function(tervolan_add_test name)
  cmake_parse_arguments(T "NATIVE_ONLY;COM_PORTS" "" "SOURCES;LIBRARIES;LABELS" ${ARGN})
  if(WIN32 AND T_NATIVE_ONLY)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBRARIES} GTest::gtest GTest::gmock GTest::gtest_main)
  if(WIN32)
    target_link_options(${name} PRIVATE -static-libgcc -static-libstdc++ -static)
    # At -O2 GCC 12 reports null dereferences inside inlined libstdc++ and
    # GoogleTest code of the tests (stream buffers, iterators): false alarms.
    target_compile_options(${name} PRIVATE -Wno-null-dereference)
    # Run by tests/wine/wine-run.sh in the build tree's Wine session (tests/wine).
    add_dependencies(${name} wine_harness)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "wine;${T_LABELS}"
                                            FIXTURES_REQUIRED wine_session)
    if(T_COM_PORTS)
      set_tests_properties(${name} PROPERTIES RESOURCE_LOCK wine_com)
    endif()
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# tervolan_add_sheet_wine_test(<name> DRIVER <driver target> LABEL <label>
#                              [LIBRARIES <lib>...])
# A Windows program (sheet_wine_test.cpp of the calling folder) that drives
# the real configuration sheet of the driver's .dio with window messages on
# the Wine session's display; the PNGs it asks for go to
# <build>/screenshots/<driver>.
function(tervolan_add_sheet_wine_test name)
  cmake_parse_arguments(S "" "DRIVER;LABEL" "LIBRARIES" ${ARGN})
  add_executable(${name} sheet_wine_test.cpp)
  target_link_libraries(${name} PRIVATE test_support ${S_LIBRARIES} wine_sheet_remote GTest::gtest)
  target_link_options(${name} PRIVATE -static-libgcc -static-libstdc++ -static)
  target_compile_options(${name} PRIVATE -Wno-null-dereference)
  add_dependencies(${name} wine_harness ${S_DRIVER})
  add_test(NAME ${name}
           COMMAND ${PROJECT_SOURCE_DIR}/tests/wine/with_screenshots.sh
                   ${PROJECT_SOURCE_DIR}/tests/wine/wine-run.sh
                   $<TARGET_FILE:${name}> $<TARGET_FILE:${S_DRIVER}> ${CMAKE_BINARY_DIR}
                   ${CMAKE_BINARY_DIR}/screenshots/${S_DRIVER})
  set_tests_properties(${name} PROPERTIES
    LABELS "wine;${S_LABEL}" FIXTURES_REQUIRED wine_session RESOURCE_LOCK wine_display
    TIMEOUT 120)
endfunction()
