playback_client_test(remote_test remote_test.cpp)

# The remote keys as real X11 key events, with the real programs under a
# virtual X server (tests/e2e/lib.sh sets the scene).
add_test(NAME remote_keys_drive_a_search_a_queue_and_a_play_under_x11
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/remote_e2e.sh)
set_tests_properties(remote_keys_drive_a_search_a_queue_and_a_play_under_x11 PROPERTIES
  LABELS e2e TIMEOUT 180
  ENVIRONMENT "E2E_SOURCE=${PROJECT_SOURCE_DIR};E2E_BUILD=${CMAKE_BINARY_DIR}")
