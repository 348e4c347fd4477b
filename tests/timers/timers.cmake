# The system timer's contract told once (timer_contract.h), for the tests of every widget
# set: built into each test program that instantiates it, for Linux and, cross-built, for
# Windows. An object library, so that the tests' registrations are never left out by the
# linker.
add_library(marquill_timer_contract OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/timer_contract.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timer_contract.h)
target_include_directories(marquill_timer_contract PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(marquill_timer_contract PUBLIC marquill_toolkit GTest::gtest)
