# The settings file's reader: the five lines of any bytes.
vivivi_fuzz(settings_reader ${CMAKE_CURRENT_SOURCE_DIR}/settings_reader.cpp vivivi_editor)
