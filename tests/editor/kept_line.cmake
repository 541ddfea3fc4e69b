# A restored session's line, kept beside whatever the editor writes until
# the musician's first action.
vivivi_test(editor_kept_line_tests SOURCES kept_line_test.cpp LIBS editor_fixture)
