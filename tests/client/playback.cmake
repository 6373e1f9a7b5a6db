# Playback and the timer, and what the browse, pad and remote-key tests
# share with them: a client on the simulated card with a small catalogue.
add_library(playback_support STATIC playback_support.cpp playback_support.h)
target_link_libraries(playback_support PUBLIC client_fixture)
tunedesk_gbk_target(playback_support)

function(playback_client_test name)
  client_test(${name} integration ${ARGN})
  target_link_libraries(${name} PRIVATE playback_support)
endfunction()

playback_client_test(playback_test playback_test.cpp)

# The real libmpv driver, headless, playing the test media.
playback_client_test(playback_mpv_test playback_mpv_test.cpp)
add_dependencies(playback_mpv_test reeldrv drivers_media)
target_compile_definitions(playback_mpv_test PRIVATE
  MPV_DRIVER_PATH="$<TARGET_FILE:reeldrv>" MEDIA_DIR="${CMAKE_BINARY_DIR}/media")
