# The file-backed registry (uses the atomic file replacement of profile.cmake).
target_sources(tunedesk_win PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registry.h)
