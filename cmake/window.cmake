# The Qt window of both programs.
add_library(ormic_window STATIC src/shell/window_stub.cpp)
target_link_libraries(ormic_window PUBLIC ormic_core)
