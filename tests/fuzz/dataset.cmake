# The wire protocol's frame reader and decoders, as a peer's bytes reach them.
tunedesk_fuzzer(dataset_frames SOURCES ${PROJECT_SOURCE_DIR}/tests/dataset/frame_fuzzer.cpp
  LIBS tunedesk_dataset_wire)
