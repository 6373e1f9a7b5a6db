# Installable drivers: found in the registry, loaded with dlopen.
target_sources(tunedesk_win PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/drivers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drivers.h
  ${CMAKE_CURRENT_LIST_DIR}/reeldrv_api.h)
target_link_libraries(tunedesk_win PUBLIC ${CMAKE_DL_LIBS})
