# The program's own parts, the same in every build: the toolkit, the window with the
# conversion and the error report, the resources, and the start-up. Included by the
# top-level CMakeLists.txt (Linux) and by cmake/windows.cmake.
add_subdirectory(toolkit)
add_subdirectory(convert)
add_subdirectory(errors)
add_subdirectory(marquill)
add_subdirectory(res)
add_subdirectory(app)
# The text pane's model, shared by the Qt and Win32 widget sets.
add_subdirectory(widgetsets/pane)
