# The edited bank's unsaved changes kept over rescans and projects, and
# given back by DISCARD EDIT.
vivivi_test(editor_librarian_keep_tests SOURCES librarian_keep_test.cpp LIBS editor_fixture THREADED)
