# The desktop folder, shell links and the computer name (uses the atomic file
# replacement of profile.cmake).
target_sources(tunedesk_win PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/shell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell.h
  ${CMAKE_CURRENT_LIST_DIR}/shell_link.cpp)
