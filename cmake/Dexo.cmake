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
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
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
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark_main)
  endif()
endfunction()

# What the deliverables need to run on every processor from the 486 and on
# Windows 98 SE, Windows 2000 and later.
#
# dexo_deliverable_code(target): compiles the target for the 486's
# instruction set (a kernel family's own file adds its family's set), without
# the C++ run-time parts that bring threads or later Windows with them
# (exceptions, RTTI, thread-safe statics, unwind tables), and with msvcrt.dll's
# own printf.
set(DEXO_DELIVERABLE_CODE_OPTIONS
  -march=i486 -mtune=generic -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-asynchronous-unwind-tables)
function(dexo_deliverable_code target)
  set_target_properties(${target} PROPERTIES DEXO_DELIVERABLE_CODE ON)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:C,CXX>:${DEXO_DELIVERABLE_CODE_OPTIONS}>)
  target_compile_definitions(${target} PRIVATE __USE_MINGW_ANSI_STDIO=0)
endfunction()

# The static libraries a deliverable links are compiled once more for it, as
# <library>_shipped with the options above; the tests link the originals,
# built as any test code, so that a fake's exception unwinds through them as
# it does natively. The copy has the library's sources (with their compile
# options), its target properties, and links the copies of its libraries.
function(_dexo_shipped_library library result)
  set(copy ${library}_shipped)
  set(${result} ${copy} PARENT_SCOPE)
  if(TARGET ${copy})
    return()
  endif()
  get_target_property(directory ${library} SOURCE_DIR)
  get_target_property(sources ${library} SOURCES)
  set(absolute)
  foreach(source IN LISTS sources)
    if(NOT IS_ABSOLUTE "${source}")
      set(source ${directory}/${source})
    endif()
    list(APPEND absolute ${source})
    get_source_file_property(options ${source} DIRECTORY ${directory} COMPILE_OPTIONS)
    if(options)
      set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS "${options}")
    endif()
  endforeach()
  add_library(${copy} STATIC EXCLUDE_FROM_ALL ${absolute})
  foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES
                   INTERFACE_COMPILE_DEFINITIONS INTERFACE_COMPILE_OPTIONS)
    get_target_property(value ${library} ${property})
    if(NOT value STREQUAL "value-NOTFOUND")
      set_property(TARGET ${copy} PROPERTY ${property} "${value}")
    endif()
  endforeach()
  get_target_property(dependencies ${library} MANUALLY_ADDED_DEPENDENCIES)
  if(dependencies)
    add_dependencies(${copy} ${dependencies})
  endif()
  dexo_deliverable_code(${copy})
  _dexo_link_shipped(${library} ${copy})
endfunction()

# Sets the link libraries of `to` to those of `from`, each static library of
# the project replaced by its shipped copy.
function(_dexo_link_shipped from to)
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(items ${from} ${property})
    if(items STREQUAL "items-NOTFOUND")
      continue()
    endif()
    set(mapped)
    foreach(item IN LISTS items)
      set(library "${item}")
      set(link_only OFF)
      if(item MATCHES "^\\$<LINK_ONLY:(.*)>$")
        set(library ${CMAKE_MATCH_1})
        set(link_only ON)
      endif()
      if(TARGET ${library})
        get_target_property(type ${library} TYPE)
        get_target_property(imported ${library} IMPORTED)
        get_target_property(shipped ${library} DEXO_DELIVERABLE_CODE)
        if(NOT imported AND NOT shipped AND type STREQUAL "STATIC_LIBRARY")
          _dexo_shipped_library(${library} library)
        endif()
      endif()
      if(link_only)
        set(library "$<LINK_ONLY:${library}>")
      endif()
      list(APPEND mapped "${library}")
    endforeach()
    set_property(TARGET ${to} PROPERTY ${property} "${mapped}")
  endforeach()
endfunction()

# A deliverable is linked by the C driver; CMake would add the C++ libraries
# for its C++ objects. No other target is C++ linked by the C driver.
if(DEXO_WINDOWS)
  set(CMAKE_CXX_IMPLICIT_LINK_LIBRARIES "")
endif()

# dexo_deliverable(target): a GUI program or DLL that ships. Its code as above,
# and it links shipped copies of its static libraries.
# The toolchain's start-up code is built for later processors: a program
# starts in runtime/program_start.cpp instead, which calls its WinMain, a DLL
# in its DllMain (or the entry it names itself), which must do without static
# constructors. No threads library (it needs Windows XP or later)
# and no C++ library: the C++ it would bring is not needed, and a reference
# to it fails the link. The C library is the system's msvcrt.dll. The PE
# header asks for Windows 4.0, and section names keep to the eight bytes of
# the header. The file is stripped; the unstripped copy, with the same code,
# stays in unstripped/ beside it for the instruction scan.
function(dexo_deliverable target)
  if(NOT DEXO_WINDOWS)
    return()
  endif()
  dexo_deliverable_code(${target})
  _dexo_link_shipped(${target} ${target})
  # Libraries linked after this call are replaced too, at the end of the directory.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _dexo_link_shipped [[${target}]] [[${target}]])")
  set_target_properties(${target} PROPERTIES LINKER_LANGUAGE C)
  target_link_options(${target} PRIVATE
    -nostartfiles -no-pthread -Wl,--disable-auto-import -Wl,--disable-runtime-pseudo-reloc -Wl,--disable-long-section-names
    -Wl,--major-os-version,4,--minor-os-version,0,--major-subsystem-version,4,--minor-subsystem-version,0)
  get_target_property(type ${target} TYPE)
  get_target_property(own_options ${target} LINK_OPTIONS)
  if(type STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE -Wl,--entry,_DexoProgramStart -Wl,-u,_DexoProgramStart)
  elseif(NOT own_options MATCHES "--entry")
    target_link_options(${target} PRIVATE -Wl,--entry,_DllMain@12)
  endif()
  if(NOT own_options MATCHES "-nostdlib")
    target_link_libraries(${target} PRIVATE dexo_runtime)
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:${target}>/unstripped
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> $<TARGET_FILE_DIR:${target}>/unstripped/
    COMMAND ${CMAKE_STRIP} --strip-all $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()
