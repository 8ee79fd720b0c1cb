// Numbers read at the start of a text (a value field's "100 kPa"): where the
// number ends, its value, and the texts that hold none; the shortest decimal
// of a float.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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

// The significant digits of a decimal text, without leading and trailing zeros.
size_t significantDigits(const std::string& text) {
  std::string digits;
  for (const char c : text.substr(0, text.find('e')))
    if (c >= '0' && c <= '9' && (c != '0' || !digits.empty())) digits += c;
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  return digits.size();
}

// The shortest decimal that reads back as the float (the nearest to it of
// those; a whole number written in full when that is no longer), the same
// value whether the C++ library formats floats or the C functions do (the
// browser's library; there "3e+02" may stand for "300").
TEST(NumberShortest, WritesTheShortestDecimalOfTheFloat) {
  const struct {
    float v;
    const char* shortest;
  } cases[] = {
      {0.85f, "0.85"},          {0.1f, "0.1"},
      {300.0f, "300"},          {-0.0f, "-0"},
      {123456.79f, "123456.79"}, {32.435886f, "32.435886"},
      {1e-45f, "1e-45"},        {3.4028235e38f, "3.4028235e+38"},
      {1e10f, "1e+10"},         {16777216.0f, "16777216"},
      {216273632.0f, "216273632"}, {-1975924864.0f, "-1975924864"},
      {1.5e-5f, "1.5e-05"},     {-84433.19f, "-84433.19"},
  };
  for (const auto& c : cases) {
    char text[48];
    const char* end = writeShortest(text, text + sizeof text, c.v);
    const std::string written(text, static_cast<size_t>(end - text));
    double value = 0.0, expected = 0.0;
    ASSERT_TRUE(readNumber(text, end, value)) << written;
    ASSERT_TRUE(readNumber(c.shortest, c.shortest + std::strlen(c.shortest), expected));
    EXPECT_EQ(value, expected) << written << " for " << c.shortest;
    EXPECT_LE(significantDigits(written), significantDigits(c.shortest)) << written;
    EXPECT_EQ(std::signbit(value), std::signbit(c.v)) << written;
    EXPECT_EQ(nearestShortest(c.v), expected) << c.shortest;
  }
}

// The values of the data windows and dialogs are written as printf's
// "%+11.3e" wrote them: C's printf is the reference, over a table of awkward
// values (rounding up to the next power, three-digit exponents, zeros of
// both signs, the smallest floats, infinities and NaN) and a sweep of floats.
TEST(ScientificText, WritesWhatPrintfWrites) {
  std::vector<double> values = {0.0,     -0.0,     1.0,        -1.0,     9.9995e5, 9.9994999e5, 1e100,   -1.5e-300,
                                1e-320,  3.4e38,   1.17549e-38, 1.4e-45, 123.456,  -0.00012345, 2.5e-5,  99999.5,
                                0.0005,  -999.95,  HUGE_VAL,   -HUGE_VAL, std::nan(""), -std::nan("")};
  uint32_t bits = 12345;
  for (int i = 0; i < 20000; ++i) {  // floats of every exponent
    bits = bits * 1664525u + 1013904223u;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    values.push_back(static_cast<double>(f));
  }
  for (const double v : values)
    for (const bool plus : {true, false})
      for (const int width : {0, 11, 14}) {
        char expected[64], got[64];
        std::snprintf(expected, sizeof expected, plus ? "%+*.3e" : "%*.3e", width, v);
        scientificText(got, sizeof got, v, width, 3, plus);
        ASSERT_STREQ(got, expected) << v << " plus " << plus << " width " << width;
      }
}

TEST(ScientificText, ASmallBufferGetsTheStartOfTheTextTerminated) {
  for (const int width : {0, 11}) {
    char whole[64], got[6];
    std::snprintf(whole, sizeof whole, "%+*.3e", width, -1.5);
    scientificText(got, sizeof got, -1.5, width, 3, true);
    EXPECT_EQ(std::string(got), std::string(whole).substr(0, sizeof got - 1));
  }
  char one[1] = {'x'};
  scientificText(one, sizeof one, 2.0, 11, 3, true);
  EXPECT_EQ(one[0], '\0');
}
