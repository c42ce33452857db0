# Helpers shared by every folder: tests, fuzz targets and benchmarks are declared the same way.

# carvona_test(<target> LABEL unit|process|gui|gl [RESOURCE_LOCK name] SOURCES ... LIBS ...
#              [HEAVY Suite.Case ...])
# A GoogleTest executable whose cases are registered one by one with CTest. RESOURCE_LOCK names
# a resource its cases hold one at a time across all test programs, e.g. "machine-simulator" for
# tests that start the machine simulator, whose channel names are the same for every process.
# HEAVY names the cases that take many minutes under the sanitizers (real models calculated
# again and again); they carry the label "heavy" too, which the sanitizer run of .ci/run leaves
# out. Keep the list short: every other case runs under the sanitizers. A heavy case calculates
# on every core, so CTest counts it as kHeavyProcessors of its parallel slots: with every test
# run at once, a few heavy cases share the machine instead of a dozen stretching each other past
# any limit. Their own time limit is kHeavyTimeout, a guard against a hang like CTest's default
# for the others (scripts/test), above it because a case of minutes alone takes longer beside
# the rest of the run.
set(kHeavyProcessors 4)
set(kHeavyTimeout 1500)

function(carvona_test target)
  cmake_parse_arguments(T "" "LABEL;RESOURCE_LOCK" "SOURCES;LIBS;HEAVY" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  if(T_LABEL STREQUAL "gl")
    # The GL driver keeps allocations of its own until the process ends; under the sanitizer
    # build they would read as leaks of ours. Leaks of our code are caught by the unit tests.
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/NoLeakCheck.cpp)
  endif()
  set(lock)
  if(T_RESOURCE_LOCK)
    set(lock RESOURCE_LOCK ${T_RESOURCE_LOCK})
  endif()
  gtest_discover_tests(${target}
    EXTRA_ARGS --gtest_shuffle
    PROPERTIES LABELS ${T_LABEL}
               ENVIRONMENT "CARVONA_TESTDATA=${CMAKE_CURRENT_SOURCE_DIR}/testdata"
               ${lock}
    DISCOVERY_TIMEOUT 60)
  if(T_HEAVY)
    # The cases are known to CTest only once the program has listed them, so their label is set
    # by a file CTest reads after that list. A name no longer listed sets nothing: a renamed
    # case runs under the sanitizers again rather than being left out unseen.
    set(heavy ${CMAKE_CURRENT_BINARY_DIR}/${target}_heavy.cmake)
    set(text "")
    foreach(name ${T_HEAVY})
      string(APPEND text "set_tests_properties([==[${name}]==] PROPERTIES LABELS \"${T_LABEL};heavy\" "
                         "PROCESSORS ${kHeavyProcessors} TIMEOUT ${kHeavyTimeout})\n")
    endforeach()
    file(WRITE ${heavy} "${text}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${heavy})
  endif()
endfunction()

# carvona_fuzzer(<target> SOURCES ... LIBS ... [CORPUS folder])
# A libFuzzer target, with -DCARVONA_FUZZ=ON and clang. Every other build links the same sources
# with a main that replays the target's seed corpus (by default fuzz/corpus/<target> beside the
# CMakeLists.txt), registered as the test "<target>.seeds": the targets keep compiling and every
# seed, among them the files that once found a fault, keeps passing, under the sanitizers too.
function(carvona_fuzzer target)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT F_CORPUS)
    set(F_CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${target})
  endif()
  add_executable(${target} ${F_SOURCES})
  target_link_libraries(${target} PRIVATE ${F_LIBS})
  if(CARVONA_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  else()
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/FuzzReplay.cpp)
    add_test(NAME ${target}.seeds COMMAND ${target} ${F_CORPUS})
    set_tests_properties(${target}.seeds PROPERTIES LABELS unit)
  endif()
endfunction()

# carvona_benchmark(<target> SOURCES ... LIBS ...)
function(carvona_benchmark target)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${target} ${B_SOURCES})
  target_link_libraries(${target} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
