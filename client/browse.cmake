target_sources(tunedesk_client PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/browse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/browse_lines.h)
