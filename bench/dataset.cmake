# The remote-dataset layer and tunehub: one program prints every figure of a
# run against its target; bench/dataset_bench.sh runs it with PostgreSQL.
if(TARGET tunehub_core AND TARGET tunedesk_dataset)
  add_executable(dataset_bench dataset_bench.cpp dataset_bench.h dataset_bench_hub.cpp
    dataset_bench_base.cpp dataset_bench_floor.cpp dataset_bench_rooms.cpp dataset_bench_rooms.h)
  target_link_libraries(dataset_bench PRIVATE tunedesk_dataset tunehub_core)
  # The benchmark is a tool, not part of the installation.
  set_target_properties(dataset_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  add_dependencies(dataset_bench tunehub regsvr32 tunedesk_dataset_engine)
  pkg_check_modules(LIBPQ QUIET IMPORTED_TARGET libpq)
  if(LIBPQ_FOUND)
    target_link_libraries(dataset_bench PRIVATE PkgConfig::LIBPQ)
    target_compile_definitions(dataset_bench PRIVATE TUNEDESK_HAVE_LIBPQ)
  endif()
endif()

# The text converter that tunehub runs on every value it sends, alone.
find_package(Threads REQUIRED)
add_executable(text_convert_bench text_convert_bench.cpp)
target_link_libraries(text_convert_bench PRIVATE tunedesk_text Threads::Threads)
set_target_properties(text_convert_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
