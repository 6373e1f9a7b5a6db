target_sources(tunedesk_client PRIVATE ${CMAKE_CURRENT_LIST_DIR}/remote_keys.cpp)
