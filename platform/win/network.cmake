# Windows networking: song shares through mount.cifs.
target_sources(tunedesk_win PRIVATE ${CMAKE_CURRENT_LIST_DIR}/network.cpp ${CMAKE_CURRENT_LIST_DIR}/network.h)
