// helpgen: writes the help file the viewer reads from a plain text.
//
//   helpgen INPUT OUTPUT
//   helpgen -o OUTPUT INPUT... [--without TITLE]...
//
// A line beginning with '?' starts a topic (the rest is its title); the lines
// after it are the topic's text. Every character after the '?' and every text
// line is stored XOR kHelpKey. A text line whose scrambled first byte would
// read as '?' (a line starting with '*' for the key 0x15) would turn into a
// topic, and a character outside tab and 32..127 would be dropped by the
// viewer: both are refused with the line number so the text can be fixed.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shell/shell.h"

namespace {

bool printable(unsigned char c) { return c == '\t' || (c >= 32 && c <= 127); }

// One input file into the open output; topics titled in `without` are
// left out with their text. 0, or 1 after a message naming the line.
int copyHelp(const char* path, std::FILE* out, const std::vector<std::string>& without, bool keepComment,
             int& topics) {
  std::FILE* in = std::fopen(path, "rb");
  if (!in) {
    std::fprintf(stderr, "helpgen: cannot read %s\n", path);
    return 1;
  }
  char line[4096];
  int number = 0, status = 0;
  bool skipping = !keepComment;  // until the first topic
  while (status == 0 && std::fgets(line, sizeof line, in)) {
    ++number;
    size_t n = std::strcspn(line, "\r\n");
    line[n] = '\0';
    const bool topic = line[0] == '?';
    if (topic) {
      skipping = std::find(without.begin(), without.end(), std::string(line + 1)) != without.end();
      if (!skipping) ++topics;
    }
    if (skipping) continue;
    for (size_t i = topic ? 1 : 0; i < n && status == 0; ++i) {
      if (!printable(static_cast<unsigned char>(line[i]))) {
        std::fprintf(stderr, "%s:%d: character %d cannot be stored\n", path, number,
                     static_cast<unsigned char>(line[i]));
        status = 1;
      }
    }
    if (!topic && n > 0 && (line[0] ^ kHelpKey) == '?') {
      std::fprintf(stderr, "%s:%d: a text line may not begin with '%c'\n", path, number, line[0]);
      status = 1;
    }
    if (status != 0) break;
    if (topic) std::fputc('?', out);
    for (size_t i = topic ? 1 : 0; i < n; ++i) std::fputc(line[i] ^ kHelpKey, out);
    std::fputc('\n', out);
  }
  std::fclose(in);
  return status;
}

}  // namespace

// helpgen INPUT OUTPUT, or helpgen -o OUTPUT INPUT... [--without TITLE]...:
// the inputs one after the other (the text before a file's first topic is
// its comment), the later ones without the topics named.
int main(int argc, char** argv) {
  std::vector<std::string> inputs, without;
  std::string output;
  if (argc == 3 && argv[1][0] != '-') {
    inputs.push_back(argv[1]);
    output = argv[2];
  } else {
    for (int i = 1; i < argc; ++i) {
      const std::string a = argv[i];
      if (a == "-o" && i + 1 < argc) output = argv[++i];
      else if (a == "--without" && i + 1 < argc) without.push_back(argv[++i]);
      else inputs.push_back(a);
    }
  }
  if (inputs.empty() || output.empty()) {
    std::fprintf(stderr, "usage: helpgen INPUT OUTPUT | helpgen -o OUTPUT INPUT... [--without TITLE]...\n");
    return 2;
  }
  const std::string temp = output + ".tmp";
  std::FILE* out = std::fopen(temp.c_str(), "wb");
  if (!out) {
    std::fprintf(stderr, "helpgen: cannot write %s\n", temp.c_str());
    return 1;
  }
  int topics = 0, status = 0;
  for (const std::string& in : inputs) {
    // the lines before a file's first topic are its comment: only the first
    // file's reach the output (the viewer skips them there)
    // the topics left out are the later files': the first one's are all its own
    const bool first = &in == &inputs.front();
    status = copyHelp(in.c_str(), out, first && inputs.size() > 1 ? std::vector<std::string>{} : without, first, topics);
    if (status != 0) break;
  }
  if (std::fclose(out) != 0) status = 1;
  if (status == 0 && topics == 0) {
    std::fprintf(stderr, "%s: no topic line ('?title')\n", inputs[0].c_str());
    status = 1;
  }
  if (status != 0 || std::rename(temp.c_str(), output.c_str()) != 0) {
    std::remove(temp.c_str());
    return 1;
  }
  return 0;
}
