# The real window: SDL2, with X11 for system-wide hot keys.
pkg_check_modules(TUNEDESK_SDL_DEPS REQUIRED IMPORTED_TARGET sdl2 x11)
target_sources(tunedesk_vcl PRIVATE
  sdl/keymap.h sdl/keymap.cpp
  sdl/x11_errors.h sdl/x11_errors.cpp
  sdl/x11_frames.h sdl/x11_frames.cpp
  sdl/x11_hotkeys.h sdl/x11_hotkeys.cpp
  sdl/sdl_backend.cpp)
target_link_libraries(tunedesk_vcl PUBLIC PkgConfig::TUNEDESK_SDL_DEPS)
# The backend registers itself from a static initialiser; this keeps its
# object file in every program that links the library.
target_link_options(tunedesk_vcl INTERFACE "LINKER:--undefined=tunedesk_sdl_backend_anchor")
