# What the core asks of the editor: the parameter names and constants they
# share, the flags shared between threads, the origin each thread gives the
# changes it makes, the editor-services interfaces the
# plug-in implements (EditorServices.h, what the core and the UI both call;
# EditorCoreServices.h, what only the core calls), and the parameter's MIDI mapping record (the control
# action) that both the core and the controls read.
target_sources(vivivi_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EditorParams.h
  ${CMAKE_CURRENT_LIST_DIR}/EditorFlags.h
  ${CMAKE_CURRENT_LIST_DIR}/ChangeOrigin.h
  ${CMAKE_CURRENT_LIST_DIR}/EditorServices.h ${CMAKE_CURRENT_LIST_DIR}/EditorServices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorCoreServices.h
  ${CMAKE_CURRENT_LIST_DIR}/ControlAction.h ${CMAKE_CURRENT_LIST_DIR}/ControlAction.cpp
)
