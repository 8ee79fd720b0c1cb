// Numbers read at the start of a text (a value field's "100 kPa"): where the
// number ends, its value, and the texts that hold none.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "document/numbers.h"

TEST(NumberPrefix, ReadsTheNumberAndSaysWhereItEnds) {
  const struct {
    const char* text;
    double value;
    const char* rest;
  } cases[] = {
      {"100 kPa", 100.0, " kPa"},  {"1.5e3kPa", 1500.0, "kPa"}, {"+2.5", 2.5, ""},     {"-300 C", -300.0, " C"},
      {".5 bar", 0.5, " bar"},     {"5.", 5.0, ""},             {"1e5x3", 1e5, "x3"},  {"2e", 2.0, "e"},
      {"2e+ kPa", 2.0, "e+ kPa"},  {"7E-2", 0.07, ""},          {"12abc", 12.0, "abc"}, {"1,5", 1.0, ",5"},
      {"0x1p3", 0.0, "x1p3"},      {"1e-3bar", 0.001, "bar"},
  };
  for (const auto& c : cases) {
    const char* end = c.text + std::strlen(c.text);
    double v = -1.0;
    const char* after = readNumberPrefix(c.text, end, v);
    ASSERT_NE(after, nullptr) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(std::string(after), c.rest) << c.text;
  }
}

TEST(NumberPrefix, ATextWithoutAFiniteNumberAtItsStartIsRefusedAndTheValueKept) {
  for (const char* text : {"", ".", "-", "+", "+-5", "abc", " 5", "e5", "inf", "nan", "1e999", "-1e999 Pa", ".e3"}) {
    double v = 42.0;
    EXPECT_EQ(readNumberPrefix(text, text + std::strlen(text), v), nullptr) << text;
    EXPECT_EQ(v, 42.0) << text;
  }
}
