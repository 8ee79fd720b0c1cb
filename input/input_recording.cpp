// The recording format, read and written here only: a float32 screen scale,
// then 10-byte events of int16 kind, data, x, y and pause, all little-endian.
// Kind 0 carries the character in the low data byte and the scan code in the
// high one; the other kinds a button mask. The file ends where the events end.
#include <cstring>

#include "input/input.h"

namespace {

void putLe16(uint8_t* p, int16_t value) {
  p[0] = static_cast<uint8_t>(value & 0xff);
  p[1] = static_cast<uint8_t>((static_cast<uint16_t>(value) >> 8) & 0xff);
}

}  // namespace

void encodeRecordingHeader(uint8_t* out, float screenScale) {
  uint32_t bits;
  std::memcpy(&bits, &screenScale, sizeof bits);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

float decodeRecordingHeader(const uint8_t* in) {
  const uint32_t bits = static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) |
                        (static_cast<uint32_t>(in[2]) << 16) | (static_cast<uint32_t>(in[3]) << 24);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void encodeRecordedEvent(uint8_t* out, const ScriptedEvent& e) {
  const int16_t fields[5] = {e.kind, e.data, e.x, e.y, e.pause};
  for (int i = 0; i < 5; ++i) putLe16(out + 2 * i, fields[i]);
}

ScriptedEvent decodeRecordedEvent(const uint8_t* in) {
  return {readLe16(in), readLe16(in + 2), readLe16(in + 4), readLe16(in + 6), readLe16(in + 8)};
}
