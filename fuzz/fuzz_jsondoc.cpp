// Fuzzes the JSON document reader: whatever it accepts must write as JSON,
// read back from that JSON, and encode to the same document file.
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_input.h"
#include "jsondoc/jsondoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::freshProgram();
  std::string why;
  if (readJsonDocument(std::string(reinterpret_cast<const char*>(data), size), why) != 1) return 0;
  static uint8_t first[kMaxDocumentFileBytes], second[kMaxDocumentFileBytes];
  const int n = encodeDocument(gDoc, first, kMaxDocumentFileBytes);
  if (n <= 0) std::abort();
  const std::string text = documentJsonText(JsonRun{});
  if (readJsonDocument(text, why) != 1) std::abort();
  const int m = encodeDocument(gDoc, second, kMaxDocumentFileBytes);
  if (m != n || std::memcmp(first, second, static_cast<size_t>(n)) != 0) std::abort();
  return 0;
}
