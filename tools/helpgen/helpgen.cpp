// helpgen: writes the help file the viewer reads from a plain text.
//
//   helpgen INPUT OUTPUT
//
// A line beginning with '?' starts a topic (the rest is its title); the lines
// after it are the topic's text. Every character after the '?' and every text
// line is stored XOR kHelpKey. A text line whose scrambled first byte would
// read as '?' (a line starting with '*' for the key 0x15) would turn into a
// topic, and a character outside tab and 32..127 would be dropped by the
// viewer: both are refused with the line number so the text can be fixed.
#include <cstdio>
#include <cstring>

#include "shell/shell.h"

namespace {

bool printable(unsigned char c) { return c == '\t' || (c >= 32 && c <= 127); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: helpgen INPUT OUTPUT\n");
    return 2;
  }
  std::FILE* in = std::fopen(argv[1], "rb");
  if (!in) {
    std::fprintf(stderr, "helpgen: cannot read %s\n", argv[1]);
    return 1;
  }
  char temp[1024];
  std::snprintf(temp, sizeof temp, "%s.tmp", argv[2]);
  std::FILE* out = std::fopen(temp, "wb");
  if (!out) {
    std::fprintf(stderr, "helpgen: cannot write %s\n", temp);
    std::fclose(in);
    return 1;
  }
  char line[4096];
  int number = 0, topics = 0, status = 0;
  while (status == 0 && std::fgets(line, sizeof line, in)) {
    ++number;
    size_t n = std::strcspn(line, "\r\n");
    line[n] = '\0';
    const bool topic = line[0] == '?';
    if (topic) ++topics;
    for (size_t i = topic ? 1 : 0; i < n && status == 0; ++i) {
      if (!printable(static_cast<unsigned char>(line[i]))) {
        std::fprintf(stderr, "%s:%d: character %d cannot be stored\n", argv[1], number,
                     static_cast<unsigned char>(line[i]));
        status = 1;
      }
    }
    if (!topic && n > 0 && (line[0] ^ kHelpKey) == '?') {
      std::fprintf(stderr, "%s:%d: a text line may not begin with '%c'\n", argv[1], number, line[0]);
      status = 1;
    }
    if (status != 0) break;
    if (topic) std::fputc('?', out);
    for (size_t i = topic ? 1 : 0; i < n; ++i) std::fputc(line[i] ^ kHelpKey, out);
    std::fputc('\n', out);
  }
  std::fclose(in);
  if (std::fclose(out) != 0) status = 1;
  if (status == 0 && topics == 0) {
    std::fprintf(stderr, "%s: no topic line ('?title')\n", argv[1]);
    status = 1;
  }
  if (status != 0 || std::rename(temp, argv[2]) != 0) {
    std::remove(temp);
    return 1;
  }
  return 0;
}
