# The project state: the chunk written and read back, cut and damaged; a
# state written by an earlier build, read and written again.
vivivi_test(editor_recall_tests SOURCES recall_test.cpp recall_stored_test.cpp LIBS editor_fixture THREADED
  DEFINITIONS STORED_PROJECT="${PROJECT_SOURCE_DIR}/tests/resources/project-state.chunk")
