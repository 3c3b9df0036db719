# Project-wide compile settings and helpers.

add_compile_options(-Wall -Wextra)
if(VW_WERROR)
  add_compile_options(-Werror)
endif()
if(VW_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # The checks leave a great deal of data holding addresses in every program: linked position-dependent (no
  # relocation table for it) and with compressed line tables, a test program takes a third less room on disk,
  # and the build holds about a hundred of them. The code stays position-independent, as Qt wants it.
  add_link_options(-no-pie -Wl,--compress-debug-sections=zlib)
endif()
# The LLVM linker when the machine has it: the sanitizer builds' test executables (a few hundred MB of
# debug information each) link about four times faster than with the default one.
option(VW_USE_LLD "Link with ld.lld when it is installed" ON)
find_program(VW_LLD ld.lld)
if(VW_USE_LLD AND VW_LLD)
  add_link_options(-fuse-ld=lld)
endif()
# Keep the numeric behaviour the money rules rely on.
add_compile_options(-fno-fast-math)
# Strict strings: every conversion between bytes and text is written out. Tests and benchmarks relax it to
# string literals only (vw_relaxed_strings), so that their tables of cases stay readable.
add_compile_definitions(QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING)
macro(vw_relaxed_strings)
  set_property(DIRECTORY PROPERTY COMPILE_DEFINITIONS
    QT_RESTRICTED_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING)
endmacro()

# vw_add_folder(<folder> [OPTIONAL]): the folder's CMakeLists.txt. A folder that does not exist is an error
# (a misspelt name would drop a library without a word), unless it is marked OPTIONAL: one that another
# branch is bringing in.
function(vw_add_folder dir)
  cmake_parse_arguments(F "OPTIONAL" "" "" ${ARGN})
  if(F_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vw_add_folder(${dir}): unknown arguments ${F_UNPARSED_ARGUMENTS}")
  endif()
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  elseif(NOT F_OPTIONAL)
    message(FATAL_ERROR "vw_add_folder: ${CMAKE_CURRENT_SOURCE_DIR}/${dir} has no CMakeLists.txt")
  endif()
endfunction()

# What every test and benchmark run gets: no display, one locale, and sanitizers that report leaks and stop
# at the first undefined behaviour (they are inert in a build without them).
set(VW_TEST_ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

# vw_test_properties(<test> [TIMEOUT <s>] [ENVIRONMENT <var=value>...] [<property> <value>...]): the test's
# time-out (300 s unless given) and the common environment with the given variables in front.
function(vw_test_properties test)
  cmake_parse_arguments(P "" "TIMEOUT" "ENVIRONMENT" ${ARGN})
  if(NOT P_TIMEOUT)
    set(P_TIMEOUT 300)
  endif()
  set(environment ${P_ENVIRONMENT} ${VW_TEST_ENVIRONMENT})
  set_tests_properties(${test} PROPERTIES TIMEOUT ${P_TIMEOUT} ENVIRONMENT "${environment}" ${P_UNPARSED_ARGUMENTS})
endfunction()

# vw_light_test_optimisation(<target>): in a sanitizer build, the sources of a test, a fixture or the test
# server compile at -Og (a large test file in about two thirds of the time -O1 takes, the test server's batch
# in under half of the time at -O2); the code under test keeps the build's optimisation.
function(vw_light_test_optimisation target)
  if(VW_SANITIZE)
    target_compile_options(${target} PRIVATE -Og)
  endif()
endfunction()

# vw_add_test(<name> SOURCES ... LIBS ...): one Qt Test executable, run offscreen by CTest.
function(vw_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  vw_light_test_optimisation(${name})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  vw_test_properties(${name} TIMEOUT "${T_TIMEOUT}")
endfunction()

# Unity builds of the libraries: the sources of a folder compiled in batches, so that the Qt headers are
# read once a batch rather than once a file (a clean build takes about a quarter of the compile time).
# The file-local helpers of one folder therefore need distinct names.
option(VW_UNITY_BUILD "Compile each library's sources in batches" OFF)
set(VW_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per batch of a unity build")

# vw_add_library(<target> LIBS ...): the folder's static library from every source in it.
function(vw_add_library target)
  cmake_parse_arguments(L "" "" "LIBS;PRIVATE_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.ui
    ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  add_library(${target} STATIC ${sources})
  if(VW_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VW_UNITY_BATCH_SIZE})
  endif()
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${L_LIBS} PRIVATE ${L_PRIVATE_LIBS})
endfunction()
