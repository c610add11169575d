# GoogleTest for both targets: Debian's packaged library natively, the packaged
# sources built with the cross-compiler for the Windows target (run under Wine
# through CMAKE_CROSSCOMPILING_EMULATOR).
if(WIN32)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/cmake/wine-run.sh" CACHE STRING "" FORCE)
else()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# tervolan_add_test(<name> SOURCES ... LIBRARIES ... [LABELS ...] [NATIVE_ONLY])
# One GoogleTest executable. Natively each test case becomes a ctest test; on
# the Windows target the executable runs under Wine as one test.
function(tervolan_add_test name)
  cmake_parse_arguments(T "NATIVE_ONLY" "" "SOURCES;LIBRARIES;LABELS" ${ARGN})
  if(WIN32 AND T_NATIVE_ONLY)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBRARIES} GTest::gtest GTest::gmock GTest::gtest_main)
  if(WIN32)
    target_link_options(${name} PRIVATE -static-libgcc -static-libstdc++ -static)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "wine;${T_LABELS}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
