# Shared build settings and helpers.
#   native build: portable libraries, GoogleTest tests, benchmarks
#   Windows build (toolchain-i686-mingw.cmake): the deliverables and the
#   Windows-side tests, run under Wine through CMAKE_CROSSCOMPILING_EMULATOR.

if(CMAKE_CROSSCOMPILING AND WIN32)
  set(DEXO_WINDOWS ON)
else()
  set(DEXO_WINDOWS OFF)
endif()

option(DEXO_SANITIZE "Build the native tests with AddressSanitizer and UBSan" OFF)
option(DEXO_BENCHMARKS "Build the benchmarks" OFF)
option(DEXO_FUZZ "Build the libFuzzer targets (clang), everything under ASan and UBSan" OFF)

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

if(DEXO_WINDOWS)
  # No mingw run-time DLLs: everything the programs need is linked in.
  set(CMAKE_EXE_LINKER_FLAGS "${CMAKE_EXE_LINKER_FLAGS} -static -static-libgcc -static-libstdc++")
  set(CMAKE_SHARED_LINKER_FLAGS "${CMAKE_SHARED_LINKER_FLAGS} -static -static-libgcc -static-libstdc++")
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(DEXO_GTEST_MAIN gtest_main)
  set(DEXO_GTEST gtest)
else()
  find_package(GTest REQUIRED)
  set(DEXO_GTEST_MAIN GTest::gtest_main)
  set(DEXO_GTEST GTest::gtest)
  if(DEXO_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
  endif()
  if(DEXO_BENCHMARKS)
    find_package(benchmark REQUIRED)
  endif()
  if(DEXO_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -g)
    add_link_options(-fsanitize=address,undefined)
  endif()
endif()

include(GoogleTest)

# The installer's texts are Shift-JIS bytes in the program; the sources are UTF-8.
function(dexo_shift_jis target)
  # clang takes no other execution character set: the fuzz build keeps the
  # texts in UTF-8, which no reader under test compares with the disc's bytes.
  if(DEXO_FUZZ)
    return()
  endif()
  target_compile_options(${target} PRIVATE -finput-charset=UTF-8 -fexec-charset=CP932)
endfunction()

# dexo_gtest(name SOURCES ... LIBS ... [SHIFT_JIS] [WINE_ISOLATED])
# One CTest test per program. Under Wine, WINE_ISOLATED makes every TEST its
# own CTest test, so each one gets a fresh prefix: for tests that touch the
# registry, the Windows folder or other processes.
function(dexo_gtest name)
  cmake_parse_arguments(T "SHIFT_JIS;WINE_ISOLATED" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} ${DEXO_GTEST_MAIN})
  if(T_SHIFT_JIS)
    dexo_shift_jis(${name})
  endif()
  if(DEXO_WINDOWS AND T_WINE_ISOLATED)
    gtest_add_tests(TARGET ${name} SOURCES ${T_SOURCES} TEST_LIST added)
    set_tests_properties(${added} PROPERTIES TIMEOUT 120)
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  endif()
endfunction()

# dexo_benchmark(name SOURCES ... LIBS ...): Google Benchmark, native only, on demand.
function(dexo_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(DEXO_BENCHMARKS AND NOT DEXO_WINDOWS)
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark_main)
  endif()
endfunction()
