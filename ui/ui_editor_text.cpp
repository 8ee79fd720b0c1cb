// Text labels on the diagram: entry line by line with the Text tool and
// in-place editing from SHOW/MODIFY.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "document/document.h"
#include "platform/platform.h"
#include "ui/ui.h"
#include "ui/ui_editor_internal.h"

namespace {

constexpr int kLabelLength = kTextBufferSize - 1;  // 79 characters
constexpr int kLabelBackground = 7;
constexpr int kLabelColour = 0;
using pckey::kEnter;
using pckey::kEsc;
constexpr int kCtrlZ = 26;

void placeLabel(int i, int x, int y) {
  TextLabel& t = gDoc.texts[i];
  t.x = static_cast<int16_t>(x);
  t.y = static_cast<int16_t>(y);
  worldFromScreen(t.x, t.y, gDoc.textWorld[i].x, gDoc.textWorld[i].y);
}

// The buffer of the label being typed: freed again unless it is kept (also
// when the program ends in the middle of the edit).
struct PendingLabel {
  int index;
  bool kept = false;
  ~PendingLabel() {
    if (kept) return;
    std::free(gDoc.texts[index].text);
    gDoc.texts[index].text = nullptr;
  }
};

// The lowest line whose text lies wholly inside the drawing area.
int lastLineTop() { return gLayout.drawBottom - ch(); }

// The part of the drawing area an edit field of a label can paint over:
// every cell of the longest label and the blank cell behind it, on the lines
// from top to bottom (the tops of the first and the last line).
void repaintLabelBand(int x, int top, int bottom) {
  const Layout& l = gLayout;
  const int right = std::min(x + (kLabelLength + 1) * cw() - 1, static_cast<int>(l.drawRight));
  eraseRectangle(std::max(x, static_cast<int>(l.drawLeft)), std::max(top, static_cast<int>(l.drawTop)), right,
                 std::min(bottom + ch() - 1, static_cast<int>(l.drawBottom)));
}

// Labels typed line by line from (x, y); first and last are the tops of the
// first and the last line the edit field used.
int typeLabels(int x, int y, int& first, int& last) {
  if (y > lastLineTop()) y = lastLineTop();
  first = last = y;
  while (gDoc.textCount < kMaxTexts) {
    const int i = gDoc.textCount;
    char* buffer = static_cast<char*>(std::calloc(kTextBufferSize, 1));
    if (!buffer) return 0;
    gDoc.texts[i].text = buffer;
    PendingLabel pending{i};
    placeLabel(i, x, y);
    for (;;) {
      int key = editField(x, y, buffer, kLabelLength, kLabelBackground, kLabelColour, 0);
      bool nextLine = key == kEnter || key == kCtrlZ;
      if (nextLine || buffer[0] != '\0') placeLabel(i, x, y);
      if (buffer[0] != '\0') {
        pending.kept = true;
        ++gDoc.textCount;
      }
      if (!nextLine) return 1;
      y += ch();
      if (y > lastLineTop()) return 1;  // below the drawing area a label could not be seen or picked
      last = y;
      if (pending.kept) break;  // an empty line is not kept: the same buffer goes on below
    }
  }
  return 0;
}

}  // namespace

// The edit field paints the background under every label it shows, over
// whatever lines and icons lay there; repainting the band of the lines it
// used brings them back.
int enterTextLabels(int x, int y) {
  int first = y, last = y;
  const int result = typeLabels(x, y, first, last);
  repaintLabelBand(x, first, last);
  return result;
}

void editTextLabel(int i) {
  if (i < 0 || i >= gDoc.textCount || !gDoc.texts[i].text) return;
  TextLabel& t = gDoc.texts[i];
  char before[kTextBufferSize];
  std::memcpy(before, t.text, kTextBufferSize);
  before[kTextBufferSize - 1] = '\0';
  setPointerShape(1, false);
  const int x = t.x, y = t.y;
  int key = editField(x, y, t.text, kLabelLength, kLabelBackground, kLabelColour, 0);
  if (key == kEsc) std::memcpy(t.text, before, kTextBufferSize);
  if (t.text[0] == '\0') deleteText(i);  // an empty label could neither be seen nor picked
  repaintLabelBand(x, y, y);
  setPointerShape(2, false);
}
