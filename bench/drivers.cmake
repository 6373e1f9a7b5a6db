# The decoder card's position poll.
if(benchmark_FOUND AND TARGET reeldrv)
  add_executable(drivers_poll_bench drivers_poll.cpp ${PROJECT_SOURCE_DIR}/client/fmpapi.cpp)
  target_include_directories(drivers_poll_bench PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/platform)
  target_link_libraries(drivers_poll_bench PRIVATE benchmark::benchmark tunedesk_win ${CMAKE_DL_LIBS})
  tunedesk_gbk_target(drivers_poll_bench)
  add_dependencies(drivers_poll_bench reeldrv)
  if(TARGET drivers_media)
    add_dependencies(drivers_poll_bench drivers_media)
  endif()
  target_compile_definitions(drivers_poll_bench PRIVATE
    MPV_DRIVER_PATH="$<TARGET_FILE:reeldrv>" MEDIA_DIR="${CMAKE_BINARY_DIR}/media")
endif()
