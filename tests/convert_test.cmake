# Adds the text-to-integer tests to the unit test executable.
target_sources(marquill_unit_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/convert_test.cpp)
target_link_libraries(marquill_unit_tests PRIVATE marquill_convert)
