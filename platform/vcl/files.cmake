# TIniFile and TRegistry, over the profile functions and the registry of platform/win.
target_sources(tunedesk_vcl PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/inifiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/inifiles.h
  ${CMAKE_CURRENT_LIST_DIR}/registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registry.h)
