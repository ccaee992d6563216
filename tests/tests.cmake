# Test programs: one GoogleTest binary per variant, built from Debian's
# GoogleTest sources with the variant's own flags (so the 32-bit build runs
# the same tests as the 64-bit one).
set(GOOGLETEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest sources (Debian package googletest)")
find_package(Threads REQUIRED)
include(GoogleTest)
enable_testing()

file(GLOB_RECURSE TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*_test.cpp ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)

function(add_test_variant suffix)
  set(flags ${ARGN})
  add_library(gtest${suffix} STATIC
    ${GOOGLETEST_SOURCE}/googletest/src/gtest-all.cc ${GOOGLETEST_SOURCE}/googletest/src/gtest_main.cc)
  target_include_directories(gtest${suffix} SYSTEM PUBLIC ${GOOGLETEST_SOURCE}/googletest/include
                             PRIVATE ${GOOGLETEST_SOURCE}/googletest)
  target_compile_options(gtest${suffix} PUBLIC ${flags})
  target_link_options(gtest${suffix} PUBLIC ${flags})
  target_link_libraries(gtest${suffix} PUBLIC Threads::Threads)

  add_executable(engine_tests${suffix} ${TEST_SOURCES})
  target_include_directories(engine_tests${suffix} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(engine_tests${suffix} PRIVATE engine_core${suffix} gtest${suffix})
  target_compile_options(engine_tests${suffix} PRIVATE ${WARNINGS})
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

add_test_variant("")
add_test_variant("32" ${ENGINE_32BIT_FLAGS})
if(ENGINE_SANITIZE)
  set(SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g)
  add_variant("_asan" ${SAN_FLAGS})
  # The sanitizer build also checks every cache answer against a
  # recomputation (eval/cache_check.h).
  target_compile_definitions(engine_core_asan PUBLIC ENGINE_CHECK_CACHES)
  add_test_variant("_asan" ${SAN_FLAGS})
endif()

# The install step puts exactly the four programs and `valdrik` in DIR/bin.
add_test(NAME Install.PutsTheProgramsInBin
         COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -P ${CMAKE_SOURCE_DIR}/tests/install_check.cmake)
