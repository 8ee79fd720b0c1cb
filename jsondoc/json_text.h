// JSON text written straight into a string, in the layout of the JSON
// library's indented dump (two spaces a level, "key": value, one element or
// key a line, [] and {} when empty), so that the document's text needs no
// tree of values and stays the same byte for byte as files written before.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

class JsonTextWriter {
  static constexpr int kMostDepth = 15;  // the document's text nests 5 deep
  static constexpr char kSpaces[2 * kMostDepth + 1] = "                              ";

 public:
  void beginObject() { open('{'); }
  void endObject() { close('}'); }
  void beginArray() { open('['); }
  void endArray() { close(']'); }
  void key(std::string_view name);  // the key of the next value of the object being written

  void number(float v);                             // its shortest decimal; null when not finite
  void decimal(const char* first, const char* last);  // a decimal as writeNumber writes it ("2520", "1.5e+20")
  void integer(long v);
  void boolean(bool v);
  void null();
  void string(std::string_view s);  // escaped; bytes that are not UTF-8 as U+FFFD

  void reserve(size_t bytes);  // room for the text expected, in one allocation
  std::string take();          // the text written, with a final newline; the writer starts again empty

 private:
  static constexpr size_t kMostNumber = 40;  // bytes of a number, laid out
  // Where the next `bytes` bytes go.
  char* room(size_t bytes) {
    if (text_.size() - used_ < bytes) text_.resize(std::max(2 * text_.size(), used_ + bytes));
    return text_.data() + used_;
  }
  void done(const char* end) { used_ = static_cast<size_t>(end - text_.data()); }
  // Before an array element or an object key: the separator and the indent.
  char* item(char* out) {
    if (counts_[depth_]++ > 0) *out++ = ',';
    *out++ = '\n';
    std::memcpy(out, kSpaces, sizeof kSpaces - 1);  // all of them, the indent kept
    return out + 2 * depth_;
  }
  // Room for a value of at most `bytes`, after its separator.
  char* value(size_t bytes) {
    char* out = room(bytes + 2 + 2 * kMostDepth);
    if (keyed_) {
      keyed_ = false;
    } else if (depth_ > 0) {
      out = item(out);
    }
    return out;
  }
  void open(char bracket);
  void close(char bracket);

  std::string text_;
  size_t used_ = 0;                  // bytes of text_ written (the rest is room)
  int depth_ = 0;
  int counts_[kMostDepth + 1] = {};  // elements or keys written at each open level
  bool keyed_ = false;               // a key waits for its value
};

// A decimal text (an optional '-', digits with an optional '.', an optional
// exponent "e±XX"), as the library lays out a double: plain from 1e-4 up to
// below 1e15 (a whole number with ".0"), otherwise d.ddde+XX with two or more
// exponent digits; "0.0" for zero. Writes at most 32 bytes at `out` for a
// text of up to 17 digits; returns the end.
char* jsonDecimal(char* out, const char* first, const char* last);
