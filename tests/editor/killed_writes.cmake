# Each writer of a kept file killed between its write and its rename: the
# session by the host on the editor's bundle, the library, presets and
# settings by a small program of their writers, all held at the rename by a
# preloaded library (tests/support/stop_before_rename.cpp).
add_executable(killed_writer killed_writer.cpp ${PROJECT_SOURCE_DIR}/tests/imodule/TestPlug.cpp)
vivivi_warnings(killed_writer)
target_include_directories(killed_writer PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(killed_writer PRIVATE vivivi_core imodule winl Threads::Threads)
vivivi_test(killed_writes_tests SOURCES killed_writes_test.cpp
  DEFINITIONS HOST_PROGRAM="$<TARGET_FILE:vivivi-host>" TEST_BUNDLE="${PROJECT_BINARY_DIR}/VivivI.bundle"
              KILLED_WRITER="$<TARGET_FILE:killed_writer>" STOP_BEFORE_RENAME="$<TARGET_FILE:stop_before_rename>")
add_dependencies(killed_writes_tests vivivi-host vivivi_plugin killed_writer stop_before_rename)
target_include_directories(killed_writes_tests PRIVATE ${PROJECT_SOURCE_DIR})
