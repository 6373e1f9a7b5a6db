# The picture decoders. Their harnesses live with the painter's tests.
tunedesk_fuzzer(bmp SOURCES ${PROJECT_SOURCE_DIR}/tests/paint/bmp_fuzzer.cpp LIBS tunedesk_vcl)
tunedesk_fuzzer(jpeg SOURCES ${PROJECT_SOURCE_DIR}/tests/paint/jpeg_fuzzer.cpp LIBS tunedesk_vcl)
