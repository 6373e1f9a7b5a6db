# The picture decoders. Their harnesses live with the painter's tests; each
# fuzzer is built from the decoder's own sources, so it runs without the
# rest of the class library.
pkg_check_modules(TUNEDESK_FUZZ_JPEG REQUIRED IMPORTED_TARGET libjpeg)
set(paint_dir ${PROJECT_SOURCE_DIR}/platform/vcl/paint)
tunedesk_fuzzer(bmp SOURCES ${PROJECT_SOURCE_DIR}/tests/paint/bmp_fuzzer.cpp
                ${paint_dir}/bmp.cpp ${paint_dir}/bitmap.cpp)
tunedesk_fuzzer(jpeg SOURCES ${PROJECT_SOURCE_DIR}/tests/paint/jpeg_fuzzer.cpp
                ${paint_dir}/jpeg.cpp ${paint_dir}/bitmap.cpp LIBS PkgConfig::TUNEDESK_FUZZ_JPEG)
foreach(target bmp_fuzzer bmp_replay jpeg_fuzzer jpeg_replay)
  if(TARGET ${target})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/platform)
  endif()
endforeach()
