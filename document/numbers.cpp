// Numbers as text with '.': std::to_chars and std::from_chars where the C++
// library has them for floating point; elsewhere (the browser build's
// library) the C functions, with the locale's decimal point swapped for '.'
// (a browser program has no other locale than "C").
#include "document/numbers.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define KX_FLOAT_CHARCONV 1
#endif

namespace {

#ifndef KX_FLOAT_CHARCONV
// Only the first byte of the locale's decimal point is used, with '.' when the locale names none.
char localePoint() {
  const std::lconv* c = std::localeconv();
  return c && c->decimal_point && c->decimal_point[0] ? c->decimal_point[0] : '.';
}

// Formats into a local buffer, then copies to the caller's range and turns the locale's point into
// '.'. No NUL is written: the returned pointer marks the end, and it equals first when formatting
// fails.
char* printed(char* first, char* last, const char* format, int precision, double v) {
  char text[96];
  const int n = std::snprintf(text, sizeof text, format, precision, v);
  if (n <= 0) return first;
  const char point = localePoint();
  char* out = first;
  // snprintf returns the length the full text would have, which can exceed the buffer, so the copy
  // also stops before the terminating NUL and at last.
  for (int i = 0; i < n && i < static_cast<int>(sizeof text) - 1 && out < last; ++i) *out++ = text[i] == point ? '.' : text[i];
  return out;
}
#endif

}  // namespace

// Returns one past the last character written; the text is not NUL-terminated, so callers must
// keep the pointer.
char* writeNumber(char* first, char* last, double v, std::chars_format form, int precision) {
#ifdef KX_FLOAT_CHARCONV
  return std::to_chars(first, last, v, form, precision).ptr;
#else
  const char* format = form == std::chars_format::fixed ? "%.*f" : form == std::chars_format::scientific ? "%.*e" : "%.*g";
  return printed(first, last, format, precision, v);
#endif
}

std::string numberText(double v, std::chars_format form, int precision) {
  char text[96];
  return std::string(text, writeNumber(text, text + sizeof text, v, form, precision));
}

char* writeShortest(char* first, char* last, float v) {
#ifdef KX_FLOAT_CHARCONV
  return std::to_chars(first, last, v).ptr;
#else
  // the fewest significant digits that read back as v
  char* end = first;
  // Nine significant digits identify every float, so the loop ends with a faithful text at the
  // latest there. For 0.1f one digit already reads back equal. A NaN equals nothing, so it runs
  // through all nine rounds and keeps its last text.
  for (int digits = 1; digits <= 9; ++digits) {
    end = printed(first, last, "%.*g", digits, static_cast<double>(v));
    double back = 0.0;
    if (readNumber(first, end, back) && static_cast<float>(back) == v) break;
  }
  // A whole number from 2^24 up whose exact digits are no longer than those:
  // the exact digits, as std::to_chars writes it (216273632, not 216273630).
  constexpr float kWholeFrom = 16777216.0f;
  if (std::fabs(v) >= kWholeFrom) {
    char exact[64];
    const char* exactEnd = printed(exact, exact + sizeof exact, "%.*f", 0, static_cast<double>(v));
    // 1e10f stays "1e+10", since its 11 exact digits are longer than those 5 characters.
    if (exactEnd - exact <= end - first && exactEnd - exact <= last - first) {
      std::memcpy(first, exact, static_cast<size_t>(exactEnd - exact));
      end = first + (exactEnd - exact);
    }
  }
  return end;
#endif
}

// Right-aligns the number in width and always terminates it, cutting it to capacity - 1
// characters. With width 10, precision 2 and plus, 1.5 gives 9 characters with its sign, hence one
// blank: " +1.50e+00".
void scientificText(char* out, size_t capacity, double v, int width, int precision, bool plus) {
  if (capacity == 0) return;
  char digits[64];
  const char* end = writeNumber(digits, digits + sizeof digits, v, std::chars_format::scientific, precision);
  const size_t length = static_cast<size_t>(end - digits);
  const bool sign = plus && (length == 0 || digits[0] != '-');  // "+inf" and "+nan" too, as printf writes them
  const size_t shown = length + (sign ? 1 : 0);
  size_t n = 0;
  // A negative width counts as 0; cast directly to size_t it would become a huge pad count.
  for (size_t pad = shown; pad < static_cast<size_t>(std::max(width, 0)) && n + 1 < capacity; ++pad) out[n++] = ' ';
  if (sign && n + 1 < capacity) out[n++] = '+';
  for (size_t i = 0; i < length && n + 1 < capacity; ++i) out[n++] = digits[i];
  out[n] = '\0';
}

// Widening 0.1f directly gives 0.10000000149...; going through its shortest text gives the double
// 0.1.
double nearestShortest(float v) {
  if (!std::isfinite(v)) return static_cast<double>(v);
  char text[48];
  const char* end = writeShortest(text, text + sizeof text, v);
  double out = static_cast<double>(v);
  // A failed read leaves out untouched, so the plain widened value remains.
  readNumber(text, end, out);
  return out;
}

// Succeeds only if the whole range is one number, and writes out only then. The leading '+' is
// dropped here because std::from_chars does not accept one.
bool readNumber(const char* first, const char* last, double& out) {
  if (first != last && *first == '+') ++first;
  if (first == last) return false;
#ifdef KX_FLOAT_CHARCONV
  double v = 0.0;
  const std::from_chars_result r = std::from_chars(first, last, v);
  if (r.ec != std::errc() || r.ptr != last) return false;
  out = v;
  return true;
#else
  char text[128];
  const size_t n = static_cast<size_t>(last - first);
  // The range has no NUL of its own, so strtod needs a terminated copy, with one byte kept for the
  // NUL.
  if (n >= sizeof text) return false;
  const char point = localePoint();
  for (size_t i = 0; i < n; ++i) {
    if (first[i] == ' ' || first[i] == '\t') return false;  // strtod would skip them
    text[i] = first[i] == '.' ? point : first[i];
  }
  text[n] = '\0';
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end != text + n) return false;
  out = v;
  return true;
#endif
}

// Finds the longest decimal number at the start and returns where it ends: "12.5e-3kg" yields
// 0.0125 and a pointer to the k. Scanning the characters here first keeps out "inf", "nan" and
// hexadecimal forms. On nullptr, out is unchanged.
const char* readNumberPrefix(const char* first, const char* last, double& out) {
  const auto digits = [last](const char* c) {
    while (c < last && *c >= '0' && *c <= '9') ++c;
    return c;
  };
  const char* c = first;
  if (c < last && (*c == '+' || *c == '-')) ++c;
  const char* whole = digits(c);
  const char* end = whole;
  if (end < last && *end == '.') end = digits(end + 1);
  const bool anyDigit = whole > c || end > whole + 1;  // not "", ".", "-"
  if (!anyDigit) return nullptr;
  if (end < last && (*end == 'e' || *end == 'E')) {
    const char* e = end + 1;
    if (e < last && (*e == '+' || *e == '-')) ++e;
    const char* exponent = digits(e);
    if (exponent > e) end = exponent;  // "2e" is 2 and the letter e
  }
  double v = 0.0;
  // An overflow such as "1e999" is refused either by readNumber or, where strtod returns infinity,
  // by the finite test.
  if (!readNumber(first, end, v) || !std::isfinite(v)) return nullptr;
  out = v;
  return end;
}
