# The smallest texts of the window, measured in its pixels at the smallest
# size: slot numbers and names, global settings and list values, every list
# value inside its field at each size, the lights' names beside them, and a
# zero that does not read as an eight.
vivivi_test(editor_readable_text_tests SOURCES readable_text_test.cpp LIBS editor_fixture)
