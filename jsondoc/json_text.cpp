// JSON text in the layout of the library's indented dump, written as it goes.
#include "jsondoc/json_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

#include "document/numbers.h"

char* jsonDecimal(char* out, const char* first, const char* last) {
  const char* p = first;
  if (p < last && *p == '-') *out++ = *p++;
  // The significant digits (without the point and leading zeros) and n, the
  // place of the point after the first n of them.
  constexpr int kMostDigits = 17;
  char digits[kMostDigits];
  int k = 0, n = 0;
  bool point = false;
  for (; p < last && *p != 'e' && *p != 'E'; ++p) {
    if (*p == '.') {
      point = true;
    } else if (k == 0 && *p == '0') {
      if (point) --n;
    } else if (k < kMostDigits) {
      digits[k++] = *p;
      if (!point) ++n;
    } else if (!point) {
      ++n;  // a digit past the most a double has: only its place counts
    }
  }
  if (p < last) {  // the exponent
    int exponent = 0;
    const char* e = p + 1;
    if (e < last && *e == '+') ++e;
    std::from_chars(e, last, exponent);
    n += exponent;
  }
  while (k > 0 && digits[k - 1] == '0') --k;
  if (k == 0) {  // zero, of either sign
    std::memcpy(out, "0.0", 3);
    return out + 3;
  }
  constexpr int kMinPlace = -4, kMaxPlace = 15;  // the plain layout's range of n
  if (k <= n && n <= kMaxPlace) {  // digits[000].0
    std::memcpy(out, digits, static_cast<size_t>(k));
    std::memset(out + k, '0', static_cast<size_t>(n - k));
    std::memcpy(out + n, ".0", 2);
    return out + n + 2;
  }
  if (0 < n && n <= kMaxPlace) {  // dig.its
    std::memcpy(out, digits, static_cast<size_t>(n));
    out[n] = '.';
    std::memcpy(out + n + 1, digits + n, static_cast<size_t>(k - n));
    return out + k + 1;
  }
  if (kMinPlace < n && n <= 0) {  // 0.[000]digits
    std::memcpy(out, "0.", 2);
    std::memset(out + 2, '0', static_cast<size_t>(-n));
    std::memcpy(out + 2 - n, digits, static_cast<size_t>(k));
    return out + 2 - n + k;
  }
  *out++ = digits[0];  // d[.igits]e±XX
  if (k > 1) {
    *out++ = '.';
    std::memcpy(out, digits + 1, static_cast<size_t>(k - 1));
    out += k - 1;
  }
  const int exponent = n - 1;
  *out++ = 'e';
  *out++ = exponent < 0 ? '-' : '+';
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude < 10) *out++ = '0';
  return std::to_chars(out, out + 4, magnitude).ptr;
}

void JsonTextWriter::key(std::string_view name) {
  item();
  out_ += '"';
  out_ += name;
  out_ += "\": ";
  keyed_ = true;
}

void JsonTextWriter::number(float v) {
  value();
  if (!std::isfinite(v)) {
    out_ += "null";
    return;
  }
  char text[32], laid[40];
  out_.append(laid, jsonDecimal(laid, text, writeShortest(text, text + sizeof text, v)));
}

void JsonTextWriter::decimal(const char* first, const char* last) {
  value();
  char laid[40];
  out_.append(laid, jsonDecimal(laid, first, last));
}

void JsonTextWriter::integer(long v) {
  value();
  char text[24];
  out_.append(text, std::to_chars(text, text + sizeof text, v).ptr);
}

void JsonTextWriter::boolean(bool v) {
  value();
  out_ += v ? "true" : "false";
}

void JsonTextWriter::null() {
  value();
  out_ += "null";
}

void JsonTextWriter::string(std::string_view s) {
  value();
  bool plain = true;
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    plain = plain && u >= 0x20 && u < 0x80 && c != '"' && c != '\\';
  }
  if (plain) {
    out_ += '"';
    out_ += s;
    out_ += '"';
    return;
  }
  // escapes, and bytes that are not UTF-8 replaced, as the library writes them
  out_ += nlohmann::json(std::string(s)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void JsonTextWriter::item() {
  int& count = counts_[depth_];
  out_ += count++ == 0 ? "\n" : ",\n";
  out_.append(static_cast<size_t>(2 * depth_), ' ');
}

void JsonTextWriter::value() {
  if (keyed_) {
    keyed_ = false;
  } else if (depth_ > 0) {
    item();
  }
}

void JsonTextWriter::open(char bracket) {
  value();
  out_ += bracket;
  if (depth_ < kMostDepth) ++depth_;
  counts_[depth_] = 0;
}

void JsonTextWriter::close(char bracket) {
  if (counts_[depth_] > 0) {
    out_ += '\n';
    out_.append(static_cast<size_t>(2 * (depth_ - 1)), ' ');
  }
  if (depth_ > 0) --depth_;
  out_ += bracket;
}
