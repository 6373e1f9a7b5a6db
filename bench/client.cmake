# The room client's start-up: the time to its first frame and its resident
# memory afterwards. bench/client_start runs both programs below against an
# installed program folder and a demo catalogue.
find_package(X11 QUIET)
if(X11_FOUND)
  # Starts a program and watches for its first frame (a window under a
  # virtual X server, or a byte from the program itself).
  add_executable(client_first_frame client_first_frame.cpp)
  target_link_libraries(client_first_frame PRIVATE X11::X11)
  set_target_properties(client_first_frame PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endif()
if(TARGET Tunedesk.exe)
  # The room client with its first presented frame announced.
  add_executable(client_startup_bench client_startup.cpp)
  target_link_libraries(client_startup_bench PRIVATE tunedesk_client)
  tunedesk_gbk_target(client_startup_bench)
  set_target_properties(client_startup_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endif()
