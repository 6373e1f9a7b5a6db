playback_client_test(pads_test pads_test.cpp)
