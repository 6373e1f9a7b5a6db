# The profile (INI) functions, and the file handling they share with the registry.
target_sources(tunedesk_win PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/profile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/profile.h
  ${CMAKE_CURRENT_LIST_DIR}/profile_document.cpp
  ${CMAKE_CURRENT_LIST_DIR}/profile_document.h
  ${CMAKE_CURRENT_LIST_DIR}/profile_encoding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/profile_encoding.h
  ${CMAKE_CURRENT_LIST_DIR}/profile_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/profile_store.h)
