# Painting: the framebuffer bitmap, canvas, style painter, fonts (fontconfig +
# FreeType), pictures (our BMP decoder, libjpeg-turbo), PNG (libpng) and the
# golden-image comparison of the tests.
pkg_check_modules(TUNEDESK_PAINT_DEPS REQUIRED IMPORTED_TARGET freetype2 fontconfig libpng libjpeg)

# The fontconfig rules travel inside the library, so the programs find their
# fonts wherever they are installed.
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/paint/fonts.conf TUNEDESK_FONTS_CONF)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/paint/fonts.conf)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/paint/fonts_conf.cpp.in
               ${CMAKE_CURRENT_BINARY_DIR}/paint/fonts_conf.cpp @ONLY)

target_sources(tunedesk_vcl PRIVATE
  paint/geometry.h
  paint/color.h paint/color.cpp
  paint/bitmap.h paint/bitmap.cpp
  paint/region.h paint/region.cpp
  paint/font.h paint/font_engine.h paint/font.cpp
  ${CMAKE_CURRENT_BINARY_DIR}/paint/fonts_conf.cpp
  paint/canvas.h paint/canvas.cpp
  paint/style.h paint/style.cpp
  paint/picture.h paint/picture.cpp paint/bmp.cpp paint/jpeg.cpp
  paint/png.h paint/png.cpp
  paint/golden.h paint/golden.cpp)
target_link_libraries(tunedesk_vcl PUBLIC PkgConfig::TUNEDESK_PAINT_DEPS)
