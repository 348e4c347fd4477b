// toolkit::SharedString: copies share a buffer that only grows at its end.
#include "toolkit/shared_string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using toolkit::SharedString;

TEST(SharedString, WhatACopyShowsNeverChanges) {
  SharedString base("ab");
  SharedString longer = base + "c";  // appended in place: base still ends where it did
  SharedString other = base + "x";   // base no longer reaches the end: a buffer of its own
  longer += "d";
  base += "y";
  EXPECT_EQ(longer.View(), "abcd");
  EXPECT_EQ(other.View(), "abx");
  EXPECT_EQ(base.View(), "aby");
  EXPECT_TRUE(longer.GrewFrom(SharedString(longer)));
  EXPECT_FALSE(other.GrewFrom(longer));
  EXPECT_FALSE(SharedString("ab").GrewFrom(SharedString("a")));  // equal bytes, another buffer
  EXPECT_EQ(SharedString(), SharedString(""));
}

TEST(SharedString, AppendsItsOwnBytes) {
  SharedString text("ab");
  text += text.View();
  EXPECT_EQ(text.View(), "abab");

  SharedString sole("cd");
  {
    const SharedString grown = sole + "efgh";  // the buffer now reaches past sole's end
  }
  // sole is the buffer's only owner, and must start a buffer of its own to append.
  sole += sole.View();
  EXPECT_EQ(sole.View(), "cdcd");
}

}  // namespace
