// The browser build's C++ library (emscripten 3.1.6) has std::to_chars and
// std::from_chars for integers only. The program reads and writes numbers
// in the C locale through their floating-point forms; in the browser the C
// library has no other locale, so printf's and strtod's conversions give
// the same text. web.cmake includes this header in every file of the
// browser build.
#pragma once

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace std {

namespace kx_web {

inline to_chars_result copied(char* first, char* last, const char* text, int n) {
  if (n < 0 || n > last - first) return {last, errc::value_too_large};
  std::memcpy(first, text, static_cast<size_t>(n));
  return {first + n, errc{}};
}

inline const char* formOf(chars_format format) {
  return format == chars_format::fixed ? "%.*f" : format == chars_format::scientific ? "%.*e" : "%.*g";
}

// The fewest digits that read back as the same value.
template <typename T>
to_chars_result shortest(char* first, char* last, T value, chars_format format, int maxDigits) {
  char text[512];
  int n = 0;
  for (int digits = 1; digits <= maxDigits; ++digits) {
    const int precision = format == chars_format::general ? digits : digits - 1;
    n = std::snprintf(text, sizeof text, formOf(format), precision, static_cast<double>(value));
    if (n < 0 || n >= static_cast<int>(sizeof text)) return {last, errc::value_too_large};
    const T back = sizeof(T) == sizeof(float) ? static_cast<T>(std::strtof(text, nullptr)) : static_cast<T>(std::strtod(text, nullptr));
    if (back == value || value != value) break;
  }
  return copied(first, last, text, n);
}

}  // namespace kx_web

inline to_chars_result to_chars(char* first, char* last, double value, chars_format format, int precision) {
  char text[512];
  const int n = std::snprintf(text, sizeof text, kx_web::formOf(format), precision, value);
  return kx_web::copied(first, last, text, n < static_cast<int>(sizeof text) ? n : -1);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format, int precision) {
  return to_chars(first, last, static_cast<double>(value), format, precision);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format = chars_format::general) {
  return kx_web::shortest(first, last, value, format, 17);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format = chars_format::general) {
  return kx_web::shortest(first, last, value, format, 9);
}

// As std::from_chars reads: no leading space or '+', no hexadecimal prefix.
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
  char text[512];
  const size_t length = static_cast<size_t>(last - first);
  if (length == 0 || length >= sizeof text || *first == ' ' || *first == '\t' || *first == '\n' || *first == '+')
    return {first, errc::invalid_argument};
  std::memcpy(text, first, length);
  text[length] = '\0';
  const char* digits = text[0] == '-' ? text + 1 : text;
  if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) text[digits + 1 - text] = '\0';
  char* end = nullptr;
  errno = 0;
  const double read = std::strtod(text, &end);
  if (end == text) return {first, errc::invalid_argument};
  const char* ptr = first + (end - text);
  if (errno == ERANGE && (read > 1.0 || read < -1.0)) return {ptr, errc::result_out_of_range};
  value = read;
  return {ptr, errc{}};
}

}  // namespace std
