# The title picture: the portable file reader, its Windows side (DIB section
# and memory device context), and their tests. Included from this folder's
# CMakeLists.txt; paths are taken from this file's folder.
set(DEXO_BITMAP_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(dexo_bitmap STATIC ${DEXO_BITMAP_DIR}/dib_file.cpp)
target_include_directories(dexo_bitmap PUBLIC ${DEXO_BITMAP_DIR})

if(DEXO_WINDOWS)
  add_library(dexo_bitmap_windows STATIC ${DEXO_BITMAP_DIR}/dib_bitmap.cpp ${DEXO_BITMAP_DIR}/title_bitmap.cpp)
  target_link_libraries(dexo_bitmap_windows PUBLIC dexo_bitmap gdi32)
endif()

# Test pictures made by independent tools at build time, with the pixels
# those tools read back from them.
set(DEXO_TEST_BITMAPS ${CMAKE_CURRENT_BINARY_DIR}/test_bitmaps)
add_custom_command(
  OUTPUT ${DEXO_TEST_BITMAPS}/.made
  COMMAND ${DEXO_BITMAP_DIR}/tests/make_test_bitmaps.sh ${DEXO_TEST_BITMAPS}
  COMMAND ${CMAKE_COMMAND} -E touch ${DEXO_TEST_BITMAPS}/.made
  DEPENDS ${DEXO_BITMAP_DIR}/tests/make_test_bitmaps.sh
  COMMENT "Making the test bitmaps")
add_custom_target(dexo_test_bitmaps DEPENDS ${DEXO_TEST_BITMAPS}/.made)

dexo_gtest(bitmap_tests SOURCES ${DEXO_BITMAP_DIR}/tests/dib_file_test.cpp LIBS dexo_bitmap)
target_compile_definitions(bitmap_tests PRIVATE DEXO_TEST_BITMAPS="${DEXO_TEST_BITMAPS}")
add_dependencies(bitmap_tests dexo_test_bitmaps)

if(DEXO_WINDOWS)
  dexo_gtest(bitmap_windows_tests SOURCES ${DEXO_BITMAP_DIR}/tests/title_bitmap_test.cpp LIBS dexo_bitmap_windows)
  target_compile_definitions(bitmap_windows_tests PRIVATE DEXO_TEST_BITMAPS="${DEXO_TEST_BITMAPS}")
  add_dependencies(bitmap_windows_tests dexo_test_bitmaps)
endif()
