# The librarian's search on the real editor with its headless window: the
# field opened by a click in its place, SOURCE given back its bank and its
# menu when the search closes, and where and how the found sounds' banks
# are named on the list.
vivivi_test(editor_librarian_search_tests SOURCES librarian_search_test.cpp LIBS librarian_menus_fixture)
