// Help viewer: the scrambled help file beside the program, its topic index
// and the topic panel.
//
// File layout: lines of text; a line whose first byte is '?' starts a topic
// and the rest of it is the title; the lines after it up to the next topic are
// its text. Titles and text lines are stored XOR kHelpKey (the '?' is not), so
// the file is not plain to read. tools/helpgen writes it from a plain text.
#include <cstdio>
#include <cstring>

#include "calc/calc.h"
#include "document/document.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "ui/ui.h"

char lastTopic[kHelpLineLength + 1] = "";

namespace {

constexpr int kTopicColour = 4;
constexpr int kMaxTopicLines = 60;  // lines of one panel (more would not fit the screen)

bool kept(int c) { return c == '\t' || (c >= 32 && c <= 127); }

// One line of the help file: up to the newline or 78 kept characters. A line
// that the file ends inside (no newline) is not a line. Returns false at the
// end of the file.
bool readLine(FILE* f, char* out, bool& topic) {
  int length = 0;
  topic = false;
  bool first = true;
  for (;;) {
    const int c = std::fgetc(f);
    if (c == EOF) return false;
    if (c == '\n') break;
    if (first && c == '?') {
      topic = true;
      first = false;
      continue;
    }
    first = false;
    const int restored = c ^ kHelpKey;
    if (!kept(restored)) continue;
    out[length++] = static_cast<char>(restored);
    if (length == kHelpLineLength) {
      // a line of exactly 78 characters ends here: its newline is not a blank line of its own
      const int next = std::fgetc(f);
      if (next != '\n' && next != EOF) std::ungetc(next, f);
      break;
    }
  }
  out[length] = '\0';
  return true;
}

}  // namespace

int readHelpIndex(const char* path, HelpIndex& index) {
  index.count = 0;
  FileHandle f(std::fopen(path, "rb"));
  if (!f) return -1;
  char line[kHelpLineLength + 1];
  bool topic;
  while (index.count < kMaxHelpTopics && readLine(f.get(), line, topic)) {
    if (!topic) continue;
    std::snprintf(index.titles[index.count], sizeof index.titles[0], "%s", line);
    index.positions[index.count] = std::ftell(f.get());
    ++index.count;
  }
  return index.count;
}

int readHelpTopic(const char* path, long position, char (*lines)[kHelpLineLength + 1], int capacity,
                  int& longest) {
  longest = 0;
  FileHandle f(std::fopen(path, "rb"));
  if (!f || std::fseek(f.get(), position, SEEK_SET) != 0) return 0;
  int count = 0;
  char line[kHelpLineLength + 1];
  bool topic;
  while (count < capacity && readLine(f.get(), line, topic) && !topic) {
    std::snprintf(lines[count], sizeof lines[0], "%s", line);
    const int n = static_cast<int>(std::strlen(line));
    if (n > longest) longest = n;
    ++count;
  }
  return count;
}

namespace {

// The text of one topic in a panel, until a press or a key.
void showTopic(const char* path, long position) {
  static char lines[kMaxTopicLines][kHelpLineLength + 1];
  int longest = 0;
  const int count = readHelpTopic(path, position, lines, kMaxTopicLines, longest);
  const int cw = charWidth, h = lineHeight;
  const int left = (screenWidth - cw * longest) / 2;
  const int right = (screenWidth + cw * longest) / 2 + 9;
  const int top = static_cast<int>(gDoc.screenScale * 35);
  const int bottom = top + h * (count + 1);  // the text and the line that ends it
  hidePointer();
  drawRaisedBox(left, right, top, bottom);
  grSetColor(kTopicColour);
  for (int k = 0; k < count; ++k) grOutText(left + 4, top + 5 + k * h, lines[k]);
  showPointer();
  int16_t x, y;
  waitPressOrKey(x, y);
  hidePointer();
  eraseRectangle(left, top, right, bottom);
  showPointer();
  setUpDataFont();
}

}  // namespace

void showHelp() {
  char path[kFileNameSize];
  // each edition has its own help: the live one for a user's own hands
  pathInProgramDir(path, sizeof path, edition().desktopWidgets ? "kalvex" : "kxtutor", "hlp");
  static HelpIndex index;
  if (readHelpIndex(path, index) <= 0) {
    MessageBox("Can't find help file.", 1);
    if (edition().desktopWidgets) return;  // the live user carries on without it
    shutdown();
  }
  if (lastTopic[0] == '\0') std::snprintf(lastTopic, sizeof lastTopic, "%s", index.titles[0]);
  const char* names[kMaxHelpTopics];
  for (int k = 0; k < index.count; ++k) names[k] = index.titles[k];
  for (int round = 0; round < 10000; ++round) {
    char chosen[kHelpLineLength + 1];
    std::snprintf(chosen, sizeof chosen, "%s", lastTopic);
    const int topic = listSelector(index.count, names, chosen, sizeof chosen, false);
    if (topic < 0 || topic >= index.count) break;
    std::snprintf(lastTopic, sizeof lastTopic, "%s", index.titles[topic]);
    showTopic(path, index.positions[topic]);
  }
  grResetClip();
}
