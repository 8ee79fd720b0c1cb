// Help > Error: the suggestion of every code in the error log, over a saved
// box, after which the log is empty.
#include <cstdio>

#include "document/document.h"
#include "notify/notify.h"
#include "platform/platform.h"
#include "ui/ui.h"

namespace {

// Lists a suggestion for each logged code shown, waits for a press or key, then empties the log;
// an empty log gets just a message, and if the box cannot be opened the log is kept.
constexpr int kLogShown = static_cast<int>(sizeof(ErrorLog::codes) / sizeof(ErrorLog::codes[0]));
constexpr const char* kNoErrors = "No new errors.";
constexpr const char* kHeader = "Suggestions for last %d errors (starting with the most recent):";
constexpr const char* kLine = "%d) %s";
constexpr int kTextColour = 1;

}  // namespace

void showErrorSuggestions() {
  int count = gErrorLog.count;
  if (count <= 0) {
    MessageBox(kNoErrors, 1);
    return;
  }
  // The count is cut to the array's size before it bounds the loop and appears in the heading.
  if (count > kLogShown) count = kLogShown;
  const int left = 40;
  const int right = screenWidth - 40;
  const int top = screenHeight / 2 - 40;
  const int textHeight = grCharHeight();
  // With 8-pixel characters the box is 70 pixels high and the first suggestion starts 15 below its
  // top.
  const int bottom = top + 7 * (textHeight + 2);
  hidePointer();
  SavedBoxGuard box(openSavedBox(left, right, top, bottom));
  if (!box) {
    showPointer();
    return;
  }
  grSetColor(kTextColour);
  char line[160];
  std::snprintf(line, sizeof line, kHeader, count);
  grOutText(left + 7, top + 7, line);
  for (int i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, kLine, i + 1, errorSuggestion(gErrorLog.codes[i]));
    grOutText(left + 7, top + 7 + (i + 1) * textHeight, line);
  }
  showPointer();
  int16_t x = 0, y = 0;
  waitPressOrKey(x, y);
  // The pointer is off the screen while the box closes, as it was when it opened.
  hidePointer();
  box.close();
  showPointer();
  gErrorLog.count = 0;
}
