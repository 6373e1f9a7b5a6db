# The class library's core: application and message loop, controls and
# forms, timers, focus, hot keys, message boxes, the window calls, the
# backend interface with the headless backend, and the test helpers.
target_sources(tunedesk_vcl PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/property.h
  ${CMAKE_CURRENT_LIST_DIR}/messages.h
  ${CMAKE_CURRENT_LIST_DIR}/classes.h
  ${CMAKE_CURRENT_LIST_DIR}/graphics.h
  ${CMAKE_CURRENT_LIST_DIR}/controls.h
  ${CMAKE_CURRENT_LIST_DIR}/stdctrls.h
  ${CMAKE_CURRENT_LIST_DIR}/buttons.h
  ${CMAKE_CURRENT_LIST_DIR}/extctrls.h
  ${CMAKE_CURRENT_LIST_DIR}/forms.h
  ${CMAKE_CURRENT_LIST_DIR}/windows.h
  ${CMAKE_CURRENT_LIST_DIR}/backend.h
  ${CMAKE_CURRENT_LIST_DIR}/testing.h
)
