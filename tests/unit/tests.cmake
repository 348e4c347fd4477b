target_sources(marquill_unit_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/caption_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/characters_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cutting_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/description_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/error_report_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/memo_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pane_controller_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pane_model_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_reader_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/script_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shared_string_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timer_test.cpp
)
