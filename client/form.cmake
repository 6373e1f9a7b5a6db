# The main form, the data module and the program Tunedesk.exe.
target_sources(tunedesk_client PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/main_form.h
  ${CMAKE_CURRENT_LIST_DIR}/main_form_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/artwork.cpp
  ${CMAKE_CURRENT_LIST_DIR}/artwork.h
  ${CMAKE_CURRENT_LIST_DIR}/dm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dm.h
  ${CMAKE_CURRENT_LIST_DIR}/startup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens.cpp
  ${CMAKE_CURRENT_LIST_DIR}/singers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/playlist.cpp
  ${CMAKE_CURRENT_LIST_DIR}/client_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/client_main.h)
target_link_libraries(tunedesk_client PUBLIC tunedesk_dataset tunedesk_common tunedesk_artwork_names)

add_executable(Tunedesk.exe ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(Tunedesk.exe PRIVATE tunedesk_client)
tunedesk_gbk_target(Tunedesk.exe)
set_target_properties(Tunedesk.exe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TUNEDESK_BIN_DIR})
