# The idle room client's processor time and wake-ups, and the cost of a
# mistyped code on the code pad: bench/client_idle runs Tunedesk.exe under a
# virtual X server; wake_floor measures what the same wake-ups cost a
# program that does nothing else.
add_executable(wake_floor wake_floor.cpp)
set_target_properties(wake_floor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
