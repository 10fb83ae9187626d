# Test and benchmark registration shared by every folder.
#
# Natively GoogleTest and Google Benchmark come from the system packages (prebuilt
# libraries); in the cross build GoogleTest is compiled from the Debian source
# package and each test executable runs as one CTest test under the emulator
# (Wine), since starting Wine once per test case would dominate the run time.

if(QUORVEL_TESTS)
  enable_testing()
  if(CMAKE_CROSSCOMPILING)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    # GoogleTest is not ours to keep free of warnings: build it without -Werror.
    get_directory_property(quorvel_compile_options COMPILE_OPTIONS)
    set(gtest_compile_options ${quorvel_compile_options})
    list(REMOVE_ITEM gtest_compile_options -Werror)
    set_directory_properties(PROPERTIES COMPILE_OPTIONS "${gtest_compile_options}")
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
    set_directory_properties(PROPERTIES COMPILE_OPTIONS "${quorvel_compile_options}")
    if(NOT TARGET GTest::gmock)
      add_library(GTest::gmock ALIAS gmock)
    endif()
  else()
    find_package(GTest REQUIRED)
    include(GoogleTest)
  endif()
endif()

# Benchmarks are built when Google Benchmark is there; without it the rest builds.
if(QUORVEL_BENCHMARKS AND NOT CMAKE_CROSSCOMPILING)
  find_package(benchmark QUIET)
  if(NOT benchmark_FOUND)
    message(STATUS "Google Benchmark not found: the benchmarks are not built")
    set(QUORVEL_BENCHMARKS OFF)
  endif()
endif()

# quorvel_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [LAUNCHER cmd args]):
# the test program NAME is built from NAME.cpp (a test is found by its file
# name) and any helpers; it links the shared test main (testing/test_main.cpp).
# LAUNCHER is the command that runs a cross-built test in place of the emulator.
function(quorvel_add_test name)
  if(NOT QUORVEL_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LAUNCHER" ${ARGN})
  if(NOT "${name}.cpp" IN_LIST T_SOURCES)
    message(FATAL_ERROR "quorvel_add_test(${name}): the test's own file ${name}.cpp is not among its sources")
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} quorvel_test_main GTest::gtest GTest::gmock)
  if(CMAKE_CROSSCOMPILING AND T_LAUNCHER)
    add_test(NAME ${name} COMMAND ${T_LAUNCHER} $<TARGET_FILE:${name}>)
  elseif(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()

# quorvel_add_benchmark(NAME SOURCES a.cpp LIBS lib1)
function(quorvel_add_benchmark name)
  if(NOT QUORVEL_BENCHMARKS OR CMAKE_CROSSCOMPILING)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()

# quorvel_add_fuzz_target(NAME SOURCES a_fuzz.cpp LIBS lib1): a libFuzzer
# target, built only with QUORVEL_FUZZ; scripts/fuzz.sh runs every one of them
# (they are put together in <build>/fuzz and built by quorvel_fuzz_targets).
if(QUORVEL_FUZZ AND NOT TARGET quorvel_fuzz_targets)
  add_custom_target(quorvel_fuzz_targets)
endif()
function(quorvel_add_fuzz_target name)
  if(NOT QUORVEL_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_dependencies(quorvel_fuzz_targets ${name})
endfunction()
