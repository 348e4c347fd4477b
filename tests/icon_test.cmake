# Adds the embedded program icon tests to the unit test executable.
target_sources(marquill_unit_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/icon_test.cpp)
target_link_libraries(marquill_unit_tests PRIVATE marquill_res)
