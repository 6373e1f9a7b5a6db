# The decoder-card binding.
target_sources(tunedesk_client PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/fmpapi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fmpapi.h)
