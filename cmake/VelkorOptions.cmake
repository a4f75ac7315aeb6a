# Warnings and floating-point settings shared by every target. The orbit model and the
# locator centres expect plain IEEE arithmetic in source order: no contraction, no fast-math.
add_library(velkor_options INTERFACE)
target_compile_options(velkor_options INTERFACE -Wall -Wextra -ffp-contract=off)
if(VELKOR_SANITIZE)
  target_compile_options(velkor_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(velkor_options INTERFACE -fsanitize=address,undefined)
endif()
if(VELKOR_BUILD_FUZZ)
  target_compile_options(velkor_options INTERFACE -fsanitize=fuzzer-no-link
    -fsanitize-coverage-ignorelist=${PROJECT_SOURCE_DIR}/fuzz/coverage_ignore.txt
    -fsanitize-ignorelist=${PROJECT_SOURCE_DIR}/fuzz/sanitize_ignore.txt)
endif()

# velkor_add_test_dir(<dir> <name> <libs...>): one GoogleTest executable from every
# *_test.cpp directly in <dir>, registered with ctest.
function(velkor_add_gtest_dir dir name)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main velkor_options)
  target_compile_definitions(${name} PRIVATE
    VELKOR_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
