# File names inside a folder, found as Windows finds them.
target_sources(tunedesk_win PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/file_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_names.h)
