# The status, value and CC lines at each window size: every message the
# editor writes there shows whole; only a long name is shortened, between
# its words.
vivivi_test(editor_status_fit_tests SOURCES status_fit_test.cpp LIBS editor_fixture)
