/*
 * Checks toolkit::WithoutAccessKey against a table of captions: a single & before a character
 * goes, && becomes one &, and a lone & at the end stays.
 */
#include <gtest/gtest.h>

#include "toolkit/caption.h"

namespace {

TEST(Caption, WithoutAccessKeyReadsAsShown) {
  const struct {
    const char* caption;
    const char* plain;
  } cases[] = {
      {"&Interval", "Interval"},         {"Te&xt to write", "Text to write"}, {"Tom && Jerry", "Tom & Jerry"},
      {"&&&x", "&x"},                    {"ends in &", "ends in &"},          {"", ""},
      {"&\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},  // the mark before a character of two bytes
  };
  for (const auto& c : cases) EXPECT_EQ(toolkit::WithoutAccessKey(c.caption), c.plain) << c.caption;
}

}  // namespace
