# The current sound asked for from the header's key and from the librarian
# menu's items, each as the others do it.
vivivi_test(editor_sound_request_tests SOURCES sound_request_test.cpp LIBS librarian_menus_fixture THREADED)
