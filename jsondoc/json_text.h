// JSON text written straight into a string, in the layout of the JSON
// library's indented dump (two spaces a level, "key": value, one element or
// key a line, [] and {} when empty), so that the document's text needs no
// tree of values and stays the same byte for byte as files written before.
#pragma once

#include <string>
#include <string_view>

class JsonTextWriter {
 public:
  explicit JsonTextWriter(std::string& out) : out_(out) {}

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

 private:
  void item();   // before an array element or an object key: the separator and the indent
  void value();  // before a value
  void open(char bracket);
  void close(char bracket);

  static constexpr int kMostDepth = 15;  // the document's text nests 5 deep
  std::string& out_;
  int depth_ = 0;
  int counts_[kMostDepth + 1] = {};  // elements or keys written at each open level
  bool keyed_ = false;               // a key waits for its value
};

// A decimal text (an optional '-', digits with an optional '.', an optional
// exponent "e±XX"), as the library lays out a double: plain from 1e-4 up to
// below 1e15 (a whole number with ".0"), otherwise d.ddde+XX with two or more
// exponent digits; "0.0" for zero. Writes at most 32 bytes at `out`;
// returns the end.
char* jsonDecimal(char* out, const char* first, const char* last);
