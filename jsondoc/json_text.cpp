// JSON text in the layout of the library's indented dump, written as it goes.
#include "jsondoc/json_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <nlohmann/json.hpp>

#include "document/numbers.h"

namespace {

constexpr int kMinPlace = -4, kMaxPlace = 15;  // the plain layout's range of n, the place of the point

// A plain text with a point (what writeShortest writes for most values:
// "300.15", "-0.0025") that is already in the layout.
bool alreadyLaidOut(const char* first, const char* last) {
  const char* digits = first < last && *first == '-' ? first + 1 : first;
  if (last - digits < 3 || last[-1] == '0') return false;
  const auto* point = static_cast<const char*>(std::memchr(digits, '.', static_cast<size_t>(last - digits)));
  if (!point || std::memchr(point, 'e', static_cast<size_t>(last - point))) return false;
  if (*digits != '0') return point - digits <= kMaxPlace;  // dig.its
  if (point != digits + 1) return false;
  const char* c = point + 1;  // 0.[000]digits
  while (c < last && *c == '0') ++c;
  return c - (point + 1) < -kMinPlace;
}

}  // namespace

char* jsonDecimal(char* out, const char* first, const char* last) {
  if (alreadyLaidOut(first, last)) {
    std::memcpy(out, first, static_cast<size_t>(last - first));
    return out + (last - first);
  }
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

void JsonTextWriter::reserve(size_t bytes) {
  if (text_.size() < bytes) text_.resize(bytes);
}

std::string JsonTextWriter::take() {
  char* out = room(1);
  *out++ = '\n';
  done(out);
  text_.resize(used_);
  std::string text = std::move(text_);
  text_.clear();
  used_ = 0;
  depth_ = 0;
  counts_[0] = 0;
  keyed_ = false;
  return text;
}

void JsonTextWriter::key(std::string_view name) {
  char* out = item(room(name.size() + 6 + 2 * kMostDepth));
  *out++ = '"';
  std::memcpy(out, name.data(), name.size());
  out += name.size();
  std::memcpy(out, "\": ", 3);
  done(out + 3);
  keyed_ = true;
}

void JsonTextWriter::number(float v) {
  char* out = value(kMostNumber);
  constexpr float kWholeBelow = 16777216.0f;  // 2^24: every whole float below is its own shortest decimal
  if (!std::isfinite(v)) {
    std::memcpy(out, "null", 4);
    out += 4;
  } else if (std::fabs(v) < kWholeBelow && static_cast<float>(static_cast<int32_t>(v)) == v) {
    // the common whole numbers (0, 300, 1e5) without the general formatting
    if (std::signbit(v)) *out++ = '-';
    out = std::to_chars(out, out + 12, static_cast<int32_t>(std::fabs(v))).ptr;
    std::memcpy(out, ".0", 2);
    out += 2;
  } else {
    char text[32];
    out = jsonDecimal(out, text, writeShortest(text, text + sizeof text, v));
  }
  done(out);
}

void JsonTextWriter::decimal(const char* first, const char* last) {
  done(jsonDecimal(value(kMostNumber), first, last));
}

void JsonTextWriter::integer(long v) {
  char* out = value(24);
  done(std::to_chars(out, out + 24, v).ptr);
}

void JsonTextWriter::boolean(bool v) {
  char* out = value(5);
  std::memcpy(out, v ? "true" : "false", v ? 4 : 5);
  done(out + (v ? 4 : 5));
}

void JsonTextWriter::null() {
  char* out = value(4);
  std::memcpy(out, "null", 4);
  done(out + 4);
}

void JsonTextWriter::string(std::string_view s) {
  bool plain = true;
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    plain = plain && u >= 0x20 && u < 0x80 && c != '"' && c != '\\';
  }
  if (plain) {
    char* out = value(s.size() + 2);
    *out++ = '"';
    std::memcpy(out, s.data(), s.size());
    out += s.size();
    *out++ = '"';
    done(out);
    return;
  }
  // escapes, and bytes that are not UTF-8 replaced, as the library writes them
  const std::string escaped =
      nlohmann::json(std::string(s)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  char* out = value(escaped.size());
  std::memcpy(out, escaped.data(), escaped.size());
  done(out + escaped.size());
}

void JsonTextWriter::open(char bracket) {
  char* out = value(1);
  *out++ = bracket;
  done(out);
  if (depth_ < kMostDepth) ++depth_;
  counts_[depth_] = 0;
}

void JsonTextWriter::close(char bracket) {
  char* out = room(2 + 2 * kMostDepth);
  if (counts_[depth_] > 0 && depth_ > 0) {
    *out++ = '\n';
    std::memset(out, ' ', static_cast<size_t>(2 * (depth_ - 1)));
    out += 2 * (depth_ - 1);
  }
  if (depth_ > 0) --depth_;
  *out++ = bracket;
  done(out);
}
