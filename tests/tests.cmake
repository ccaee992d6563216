# Test programs: one GoogleTest binary per variant, built from Debian's
# GoogleTest sources with the variant's own flags (so the 32-bit build runs
# the same tests as the 64-bit one).
set(GOOGLETEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest sources (Debian package googletest)")
find_package(Threads REQUIRED)
include(GoogleTest)
enable_testing()

file(GLOB_RECURSE TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*_test.cpp ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)

# The test code (GoogleTest and the test sources) is compiled at -O1, which
# takes less than half the time of -O3: what the tests check is the same,
# and the code under test (the core library and the programs the tests
# start) keeps its optimisation. Nothing of the tests is linked with
# link-time optimisation.
set(TEST_CODE_FLAGS -O1)

# The test sources of each folder (tests/board, tests/uci, ...) are compiled
# as one source (a unity build): the folder's files read the same headers and
# instantiate the same templates, which one compilation then parses and
# compiles once instead of once a file, in about half the time. A folder of
# more than 9 files is cut into as few parts as keep each at 9 files or
# fewer, so that no one compilation holds back the end of the build. Names at
# file scope, in an anonymous namespace too, must therefore differ between
# the files of a folder.
set(test_folders "")
foreach(source IN LISTS TEST_SOURCES)
  get_filename_component(folder ${source} DIRECTORY)
  get_filename_component(folder ${folder} NAME)
  list(APPEND test_folders ${folder})
  list(APPEND test_sources_in_${folder} ${source})
endforeach()
list(REMOVE_DUPLICATES test_folders)
foreach(folder IN LISTS test_folders)
  list(LENGTH test_sources_in_${folder} count)
  math(EXPR parts "(${count} + 8) / 9")
  set(position 0)
  foreach(source IN LISTS test_sources_in_${folder})
    set(group ${folder})
    if(parts GREATER 1)
      math(EXPR part "${position} * ${parts} / ${count} + 1")
      set(group ${folder}_${part})
    endif()
    set_source_files_properties(${source} PROPERTIES UNITY_GROUP ${group})
    math(EXPR position "${position} + 1")
  endforeach()
endforeach()

# GoogleTest itself is compiled once per instruction set and word size: the
# sanitizer program links the 64-bit library (uninstrumented code mixes
# with instrumented code under AddressSanitizer and UBSan).
function(add_gtest name)
  add_library(${name} STATIC
    ${GOOGLETEST_SOURCE}/googletest/src/gtest-all.cc ${GOOGLETEST_SOURCE}/googletest/src/gtest_main.cc)
  target_include_directories(${name} SYSTEM PUBLIC ${GOOGLETEST_SOURCE}/googletest/include
                             PRIVATE ${GOOGLETEST_SOURCE}/googletest)
  target_compile_options(${name} PUBLIC ${ARGN} PRIVATE ${TEST_CODE_FLAGS})
  target_link_options(${name} PUBLIC ${ARGN})
  target_link_libraries(${name} PUBLIC Threads::Threads)
  set_target_properties(${name} PROPERTIES INTERPROCEDURAL_OPTIMIZATION OFF)
endfunction()
add_gtest(gtest)
add_gtest(gtest32 ${ENGINE_32BIT_FLAGS})

# The test programs of the 64-bit and 32-bit builds link a core library of
# their own, compiled with the variant's flags but without link-time
# optimisation or a profile (what they check does not depend on inlining
# across files, and they need not wait for the profile). The engines and
# tools they start as child processes are the programs as built for use.
add_core(test_core ${ENGINE_64_FLAGS})
add_core(test_core32 ${ENGINE_32_FLAGS})
set_target_properties(test_core test_core32 PROPERTIES INTERPROCEDURAL_OPTIMIZATION OFF)

function(add_test_variant suffix core gtest_library)
  add_executable(engine_tests${suffix} ${TEST_SOURCES})
  set_target_properties(engine_tests${suffix} PROPERTIES INTERPROCEDURAL_OPTIMIZATION OFF
                        UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  target_include_directories(engine_tests${suffix} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(engine_tests${suffix} PRIVATE ${core} ${gtest_library})
  target_compile_options(engine_tests${suffix} PRIVATE ${WARNINGS} ${TEST_CODE_FLAGS})
  # The headers nearly every test source reads, parsed once per program.
  target_precompile_headers(engine_tests${suffix} PRIVATE <gtest/gtest.h> <string> <vector> <sstream> <algorithm>)
  target_compile_definitions(engine_tests${suffix} PRIVATE
    TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
    ENGINE_BIN="$<TARGET_FILE:engine${suffix}>"
    PERFT_BIN="$<TARGET_FILE:perft${suffix}>"
    BENCH_BIN="$<TARGET_FILE:bench${suffix}>"
    ENGINE_VERSION="${PROJECT_VERSION}"
    TEST_VARIANT="${suffix}")
  add_dependencies(engine_tests${suffix} engine${suffix} perft${suffix} bench${suffix})
  set(label "${suffix}")
  if(label STREQUAL "")
    set(label "64")
  endif()
  gtest_discover_tests(engine_tests${suffix} TEST_SUFFIX ".${label}" DISCOVERY_TIMEOUT 120
                       PROPERTIES ENVIRONMENT "ENGINE_VARIANT=${suffix}")
endfunction()

add_test_variant("" test_core gtest)
add_test_variant("32" test_core32 gtest32)
if(ENGINE_SANITIZE)
  # Not a build for use: the whole variant is compiled and linked without
  # link-time optimisation, and its test program links its core library.
  # The code under test carries full debugging information. The test code
  # is compiled without optimisation (a third of the time of -O1 under the
  # sanitizers; it runs at about the same speed, as nearly all its time is
  # spent in the code under test) and with the line tables and function
  # names that the sanitizers' reports show.
  set(SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_variant("_asan" NO_LTO ${SAN_FLAGS})
  foreach(target engine_core_asan engine_asan perft_asan bench_asan)
    target_compile_options(${target} PRIVATE -g)
  endforeach()
  # The sanitizer build also checks every cache answer against a
  # recomputation (eval/cache_check.h).
  target_compile_definitions(engine_core_asan PUBLIC ENGINE_CHECK_CACHES)
  add_test_variant("_asan" engine_core_asan gtest)
  target_compile_options(engine_tests_asan PRIVATE -O0 -g1)
endif()

# The install step puts exactly the four programs and `valdrik` in DIR/bin.
add_test(NAME Install.PutsTheProgramsInBin
         COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -P ${CMAKE_SOURCE_DIR}/tests/install_check.cmake)

# The package step of the scripts is quiet: one line on standard error, the
# package tools' output in build/deps.log.
add_test(NAME Scripts.PackageInstallIsQuiet
         COMMAND sh ${CMAKE_SOURCE_DIR}/tests/scripts/deps_check.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/deps-check)
