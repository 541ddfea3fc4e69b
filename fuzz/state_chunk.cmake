# The editor's state chunk: read, written, read back whole.
vivivi_fuzz(state_chunk ${CMAKE_CURRENT_SOURCE_DIR}/state_chunk.cpp test_editor)
