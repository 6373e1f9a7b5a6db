# Repainting the room client's main screen against copying one frame.
if(benchmark_FOUND)
  add_executable(repaint_bench repaint_bench.cpp)
  target_link_libraries(repaint_bench PRIVATE tunedesk_vcl tunedesk_artwork_draw benchmark::benchmark)
  set_target_properties(repaint_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endif()
