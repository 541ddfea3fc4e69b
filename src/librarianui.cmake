# Librarian user interface: the popup menus over banks, programs, categories
# and search results, the librarian's main, slot and copy menus, the
# two-column slot list and the editor's UI configuration that builds it. They
# are given the editor's parts (LibrarianScreen.h) when they are made, the
# editor among them as the services the UI calls (EditorUIServices.h).
target_sources(vivivi_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/LibrarianScreen.h ${CMAKE_CURRENT_LIST_DIR}/LibrarianScreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorUIServices.h
  ${CMAKE_CURRENT_LIST_DIR}/IPopupMenuControl.h ${CMAKE_CURRENT_LIST_DIR}/IPopupMenuControl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IPopupMenuControlBankTree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IPopupMenuControlFolders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IPopupMenuControlChangedFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IPopupMenuControlCategories.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IPopupMenuControlMainMenu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IPopupMenuControlSlotMenus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IPopupMenuControlFactory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IPopupMenuProgSelector.h
  ${CMAKE_CURRENT_LIST_DIR}/IPopupMenuProgSelector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CustomOverlayControl.h
  ${CMAKE_CURRENT_LIST_DIR}/EditorUIConfigManager.h
  ${CMAKE_CURRENT_LIST_DIR}/LibrarianViewControl.h
  ${CMAKE_CURRENT_LIST_DIR}/LibrarianViewControl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SearchFieldOpener.h ${CMAKE_CURRENT_LIST_DIR}/SearchFieldOpener.cpp
)
