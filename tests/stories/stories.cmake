# The user stories told once (story.h), for the tests of every widget set: plain C++,
# built for Linux and, cross-built, for Windows.
add_library(marquill_stories STATIC
  ${CMAKE_CURRENT_LIST_DIR}/story.cpp
  ${CMAKE_CURRENT_LIST_DIR}/story.h
  ${CMAKE_CURRENT_LIST_DIR}/stories.cpp)
target_include_directories(marquill_stories PUBLIC ${PROJECT_SOURCE_DIR})
