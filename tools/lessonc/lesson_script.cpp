// Lesson scripts: parsing, compiling by driving the program, writing recordings.
#include "lesson_script.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>

#include "document/document.h"
#include "shell/shell.h"
#include "ui/ui.h"

// ===========================================================================
// Parsing
// ===========================================================================
namespace {

// Splits a line into words; "quoted texts" are one word (\" and \\ escape).
bool splitWords(const std::string& line, std::vector<std::string>& words, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    // A # opens a comment only where a word could start, so a#b remains one word and a # inside
    // quotes is plain text.
    if (c == '#') break;
    std::string word;
    if (c == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        // The backslash keeps whatever character follows it, not just a quote. As the last
        // character of the line it is kept as text, and the line then fails as unterminated.
        if (d == '\\' && i < line.size()) {
          word += line[i++];
        } else if (d == '"') {
          closed = true;
          break;
        } else {
          word += d;
        }
      }
      if (!closed) {
        error = "unterminated text";
        return false;
      }
      // The mark also makes an empty text "" a word of one byte, so it still counts as an argument
      // once unquote strips the mark.
      words.push_back("\x01" + word);  // marks a quoted text
      continue;
    }
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
    words.push_back(word);
  }
  return true;
}

bool isQuoted(const std::string& w) { return !w.empty() && w[0] == '\x01'; }
std::string unquote(const std::string& w) { return isQuoted(w) ? w.substr(1) : w; }

}  // namespace

bool parseLessonScript(const std::string& text, LessonScript& script, std::string& error) {
  // Clearing first means a reused script object carries nothing over; after a failure it holds the
  // commands read before the bad line.
  script = LessonScript{};
  size_t pos = 0;
  int lineNo = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    // Files with CRLF line ends would otherwise leave a carriage return on the last word, and
    // names or numbers there would not match.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> words;
    std::string why;
    if (!splitWords(line, words, why)) {
      error = "line " + std::to_string(lineNo) + ": " + why;
      return false;
    }
    if (words.empty()) continue;
    LessonCommand cmd;
    cmd.verb = unquote(words[0]);
    for (size_t k = 1; k < words.size(); ++k) cmd.args.push_back(unquote(words[k]));
    cmd.line = lineNo;
    // A title is stored aside and never becomes a command, so the driver does not see it. A later
    // title replaces an earlier one.
    if (cmd.verb == "title") {
      script.title = cmd.args.empty() ? "" : cmd.args[0];
      continue;
    }
    if (cmd.verb == "message" || cmd.verb == "answer") {
      // acknowledge and expand call args.back() on these verbs without a check of their own, so an
      // empty list has to be refused here. The exact argument count is checked later, in
      // acknowledge.
      if (cmd.args.empty()) {
        error = "line " + std::to_string(lineNo) + ": " + cmd.verb + " needs the text";
        return false;
      }
      script.expectedMessages.push_back(cmd.args.back());
    }
    script.commands.push_back(cmd);
    if (pos > text.size()) break;
  }
  return true;
}

// ===========================================================================
// Recording files
// ===========================================================================
namespace {

// Writes the low byte first whatever the host's byte order. The unsigned copy keeps the shift free
// of sign bits: -1 becomes ff ff and 18 becomes 12 00.
void putInt16(std::FILE* f, int16_t v) {
  uint16_t u = static_cast<uint16_t>(v);
  std::fputc(u & 0xff, f);
  std::fputc(u >> 8, f);
}

}  // namespace

// Writes to a temporary name beside the target and renames it at the end, so a failed write does
// not leave a half-written recording under the real name.
bool writeRecording(const char* path, float screenScale, const std::vector<LessonEvent>& events) {
  std::string temp = std::string(path) + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  uint32_t bits;
  // Copies the float's bit pattern so it can be written byte by byte: 1.0f is 3f800000 and goes
  // out as 00 00 80 3f.
  std::memcpy(&bits, &screenScale, 4);
  for (int k = 0; k < 4; ++k) std::fputc((bits >> (8 * k)) & 0xff, f);
  for (const LessonEvent& e : events) {
    putInt16(f, e.kind);
    putInt16(f, e.data);
    putInt16(f, e.x);
    putInt16(f, e.y);
    putInt16(f, e.pause);
  }
  // Results of the single fputc calls are not looked at; the stream's error flag remembers any
  // failure until this check.
  bool ok = std::fflush(f) == 0 && !std::ferror(f);
  // fclose stands before && so that the file is closed even when the flush failed, and it must
  // come before the rename.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok || std::rename(temp.c_str(), path) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

// ===========================================================================
// Compiling: the script drives the program in-process
// ===========================================================================
namespace {

constexpr float kEgaScale = 0.7292f;
constexpr int kMovePause = 2;        // pace units between interpolated pointer moves
constexpr int kMoveStep = 18;        // pixels per interpolated move
constexpr int kTypePause = 4;        // pace units per typed character (data entry)
constexpr int kTextToolPause = 25;   // per character while the Text tool is selected (2 ms a unit)
constexpr int kDeletePause = 1;
constexpr int kPanelLines = 3;
constexpr size_t kNumberField = 11;  // characters of a number's edit field       // narration lines at the foot of the drawing area
// On reaching this count nextScriptedEvent ends the input without setting an error of its own.
constexpr int kMaxEvents = 200000;

// Keys whose character is 0, such as the arrows, are told apart by the scan code alone.
struct KeyName {
  const char* name;
  int16_t character, scan;
};
constexpr KeyName kKeys[] = {
    {"Enter", 13, 28}, {"Esc", 27, 1},     {"Backspace", 8, 14}, {"Left", 0, 75},
    {"Right", 0, 77},  {"Insert", 0, 82},  {"Delete", 0, 83},    {"Space", 32, 57},
};

// State of one compile run. Commands are expanded one at a time into `queue`, and only when it is
// empty, so each expansion reads the program's document, tool and layout as they stand after all
// earlier events were consumed.
struct Driver {
  const LessonScript* script = nullptr;
  bool ega = false;
  size_t next = 0;
  std::deque<LessonEvent> queue;
  // Moves on when events are queued, not when they are delivered, so several moves in one command
  // join end to end.
  int px = 320, py = 200;                 // where the pointer was left
  std::vector<std::string> pending;       // message boxes shown, not yet acknowledged
  std::vector<std::string> shown;
  std::vector<LessonEvent> delivered;
  std::string error;
  // Extra pause from "wait" and from reading time; push adds it to the next event queued, whatever
  // that is, and resets it to zero.
  int carryPause = 0;
  int stepPause = 40;                     // pause before each command's first event
  double milliseconds = 0.0;
  std::vector<std::string> panel;         // narration lines as typed
  std::vector<int> panelText;             // their label indexes
  int line = 0;                           // script line being expanded
  // 1 is a state and 0 a process; -1 means no "open" has run. Closing a dialog does not reset
  // them.
  int dialogKind = -1, dialogIndex = -1;  // the data dialog the script opened last

  // Keeps the first error, which is the cause; later ones may just follow from it. A non-empty
  // error makes nextScriptedEvent stop feeding the program.
  void fail(const std::string& why) {
    if (error.empty()) error = "line " + std::to_string(line) + ": " + why;
  }
  // Script heights are for the 350-line display and are stretched for 480 lines: 100 stays 100
  // with ega, else 100 / 0.7292 = 137.1 gives 137. Points read from the program are already in
  // screen pixels and must not pass through here.
  int scaleY(int y) const { return ega ? y : static_cast<int>(std::lround(y / kEgaScale)); }

  // Coordinates and the summed pause are stored in 16 bits, so pause plus carryPause has to stay
  // within 32767.
  void push(int16_t kind, int16_t data, int x, int y, int pause) {
    LessonEvent e{kind, data, static_cast<int16_t>(x), static_cast<int16_t>(y),
                  static_cast<int16_t>(pause + carryPause)};
    carryPause = 0;
    queue.push_back(e);
  }
  // Queues the points between the old and new position but not the end point, which the caller's
  // press supplies. From 320,200 to 410,200 the distance 90 gives 5 steps, at x 335, 350, 365, 380
  // and 395. Moves shorter than 18 pixels queue nothing, and long ones are held to 40 steps.
  void moveTo(int x, int y) {
    int dx = x - px, dy = y - py;
    int steps = static_cast<int>(std::sqrt(double(dx) * dx + double(dy) * dy) / kMoveStep);
    if (steps > 40) steps = 40;
    for (int k = 1; k <= steps; ++k)
      push(-1, 0, px + dx * k / (steps + 1), py + dy * k / (steps + 1), kMovePause);
    px = x;
    py = y;
  }
  void press(int x, int y, int pause) {
    moveTo(x, y);
    push(1, 1, x, y, pause);
  }
  void key(int16_t character, int16_t scan, int pause) {
    // The character goes in the low byte and the scan code in the high byte: Enter, 13 and 28,
    // becomes 0x1C0D.
    int16_t data = static_cast<int16_t>((character & 0xff) | ((scan & 0xff) << 8));
    push(0, data, px, py, pause);
  }
  void typeText(const std::string& text, int pause) {
    for (unsigned char c : text) key(static_cast<int16_t>(c), 0, pause);
  }
  // Replaces the text of the edit field just opened: the caret to its start
  // (queued by `caretToStart`), `deletes` Delete keys, the new text, Enter.
  template <class CaretToStart>
  void retype(CaretToStart caretToStart, size_t deletes, const std::string& text, int enterPause) {
    // The caller must already have queued the press that opens the field, because these events are
    // consumed strictly in order.
    caretToStart();
    for (size_t k = 0; k < deletes; ++k) key(0, 83, kDeletePause);
    typeText(text, kTypePause);
    key(13, 28, enterPause);
  }
  bool keyByName(const std::string& name, int pause) {
    // Names from the table are tried before the single-character case. A longer unknown name
    // returns false, and the caller reports it.
    for (const KeyName& k : kKeys)
      if (name == k.name) {
        key(k.character, k.scan, pause);
        return true;
      }
    if (name.size() == 1) {
      key(static_cast<int16_t>(static_cast<unsigned char>(name[0])), 0, pause);
      return true;
    }
    return false;
  }

  void expand(const LessonCommand& cmd);
  void expandSay(const LessonCommand& cmd);
  void chooseTool(int tool);
};

int toolByName(const std::string& name) {
  for (int t = 0; t < kProcessTypeCount; ++t)
    if (name == kProcessTypeNames[t]) return t;
  return -1;
}

// The position in the list is the index into the document's `var` array, so the order here has to
// match the program's.
int stateVarByName(const std::string& name) {
  static const char* names[kStateVars] = {"P", "T", "SV", "H", "U", "S", "Z", "Ve", "Vo", "A"};
  for (int v = 0; v < kStateVars; ++v)
    if (name == names[v]) return v;
  return -1;
}

int processVarByName(const std::string& name) {
  static const char* names[kProcessVars] = {"W", "TW", "Q", "TS", "Effic", "MO", "MA", "VR"};
  for (int v = 0; v < kProcessVars; ++v)
    if (name == names[v]) return v;
  // "n" is not in the list and maps straight to kEff.
  if (name == "n") return kEff;
  return -1;
}

}  // namespace


// ---------------------------------------------------------------------------
// Expanding one command into events, with the program's current state
// ---------------------------------------------------------------------------
namespace {

// Accepts a text only if all of it is a decimal number: "12" passes, "12a" and "" fail and leave v
// untouched.
bool toInt(const std::string& s, int& v) {
  char* end = nullptr;
  long n = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || end == s.c_str() || *end != '\0') return false;
  v = static_cast<int>(n);
  return true;
}

// Positions of palette entries do not depend on the page shown, so the page
// button press and the entry press can be queued together.
void Driver::chooseTool(int tool) {
  int x, y;
  // palettePage and currentTool are the program's live values, which do not change while a command
  // is being expanded.
  bool pageChanges = paletteToolPage(tool) != palettePage;
  if (!pageChanges && currentTool == tool) return;
  if (pageChanges) {
    if (!pageButtonPoint(x, y)) return fail("no palette page button");
    press(x, y, stepPause / 2);
  }
  if (!paletteToolPoint(tool, x, y)) return fail("tool not on the palette");
  press(x, y, stepPause / 2);
}

// The first call types the panel as new labels; later calls rewrite only the lines that differ.
// Short narrations are filled up with single spaces, so every panel line always has at least one
// character.
void Driver::expandSay(const LessonCommand& cmd) {
  std::vector<std::string> lines = cmd.args;
  if (lines.size() > static_cast<size_t>(kPanelLines)) return fail("at most 3 narration lines");
  while (lines.size() < static_cast<size_t>(kPanelLines)) lines.push_back(" ");
  for (std::string& l : lines)
    if (l.empty()) l = " ";
  // Counts just the characters typed in this call. With 40 of them the reading time is 200 + 40 *
  // 9 / 2 = 380 units, carried to the next event.
  size_t chars = 0;
  if (std::getenv("KX_LESSON_TRACE"))
    for (int i = 0; i < gDoc.textCount; ++i)
      std::fprintf(stderr, "  label %d at %d,%d \"%s\"\n", i, gDoc.texts[i].x, gDoc.texts[i].y, gDoc.texts[i].text);
  if (panel.empty()) {
    // the panel is typed once with the Text tool, then rewritten in place
    chooseTool(kTextTool);
    int x = gLayout.drawLeft + 10;
    int y = gLayout.drawBottom - kPanelLines * lineHeight - 6;
    press(x, y, stepPause);
    for (int i = 0; i < kPanelLines; ++i) {
      // The labels do not exist yet, so their indexes are predicted: with 5 labels in the document
      // the lines become 5, 6 and 7. This relies on each Enter adding one label at the end of the
      // list.
      panelText.push_back(gDoc.textCount + i);
      typeText(lines[i], kTextToolPause);
      key(13, 28, kTextToolPause);
      chars += lines[i].size();
    }
    key(27, 1, kTextToolPause);
    // Kept as typed, padding included: the next call compares against it and takes the number of
    // Delete keys from its length.
    panel = lines;
  } else {
    for (int i = 0; i < kPanelLines; ++i) {
      if (lines[i] == panel[i]) continue;
      // When several lines change, the tool press is queued again for each of them, since
      // currentTool is not updated until the program consumes the first one.
      chooseTool(kShowModify);
      int t = panelText[i];
      if (t >= gDoc.textCount) return fail("narration label missing");
      const int ly = gDoc.texts[t].y + lineHeight / 2;
      press(gDoc.texts[t].x + 2, ly, stepPause / 2);
      // a second press on the first character puts the caret before it
      retype([&] { push(1, 1, gDoc.texts[t].x + 1, ly, kTypePause); }, panel[i].size(), lines[i], kTypePause);
      panel[i] = lines[i];
      chars += lines[i].size();
    }
  }
  // time to read: two seconds and 45 ms a character
  carryPause += 200 + static_cast<int>(chars) * 9 / 2;
}

void Driver::expand(const LessonCommand& cmd) {
  // Set before anything that can fail, so that fail() names this command's line.
  line = cmd.line;
  if (std::getenv("KX_LESSON_TRACE"))
    std::fprintf(stderr, "event %zu: line %d %s\n", delivered.size() + queue.size() + 1, cmd.line, cmd.verb.c_str());
  const std::vector<std::string>& a = cmd.args;
  const std::string& v = cmd.verb;
  int x, y, n;
  if (v == "pause") {
    if (a.size() != 1 || !toInt(a[0], n)) return fail("pause needs pace units");
    // Changes the pace of the commands that follow and queues no event itself.
    stepPause = n;
  } else if (v == "wait") {
    if (a.size() != 1 || !toInt(a[0], n)) return fail("wait needs milliseconds");
    // One unit is counted as 10 ms and the remainder is dropped: 25 gives 2 units. Consecutive
    // waits add up.
    carryPause += n / 10;
  } else if (v == "say") {
    expandSay(cmd);
  } else if (v == "tool") {
    int tool = a.size() == 1 ? toolByName(a[0]) : -1;
    if (tool < 0) return fail("unknown tool");
    chooseTool(tool);
  } else if (v == "click") {
    if (a.size() != 2 || !toInt(a[0], x) || !toInt(a[1], y)) return fail("click X Y");
    press(x, scaleY(y), stepPause);
  } else if (v == "drag") {
    // drag state N to X Y | drag state N to state M
    if (a.size() < 4 || a[0] != "state" || !toInt(a[1], n) || a[2] != "to") return fail("drag state N to ...");
    if (n < 0 || n >= gDoc.stateCount) return fail("no such state");
    // The first press takes hold of the state; it must be queued before the target is worked out,
    // because press also sets px and py, the start of the pull.
    press(gDoc.states[n].x, gDoc.states[n].y, stepPause);
    int m;
    if (a.size() == 5 && a[3] == "state" && toInt(a[4], m)) {
      if (m < 0 || m >= gDoc.stateCount) return fail("no such state");
      x = gDoc.states[m].x;
      y = gDoc.states[m].y;
    } else if (a.size() == 5 && toInt(a[3], x) && toInt(a[4], y)) {
      y = scaleY(y);
    } else {
      return fail("drag state N to X Y | state M");
    }
    // a slow pull so the rubber band can be followed
    int dx = x - px, dy = y - py;
    // Eleven evenly spaced moves whatever the distance, in place of moveTo's steps; the press
    // below completes the drag at the twelfth point.
    for (int k = 1; k < 12; ++k) push(-1, 0, px + dx * k / 12, py + dy * k / 12, 6);
    px = x;
    py = y;
    push(1, 1, x, y, 20);
  } else if (v == "open") {
    if (a.size() != 2 || !toInt(a[1], n)) return fail("open state|process N");
    // The tool has to be chosen first, or the press on the diagram would act with whichever tool
    // was current.
    chooseTool(kShowModify);
    if (a[0] == "state") {
      if (n < 0 || n >= gDoc.stateCount) return fail("no such state");
      press(gDoc.states[n].x, gDoc.states[n].y, stepPause);
      dialogKind = 1;
    } else if (a[0] == "process") {
      if (n < 0 || n >= gDoc.processCount) return fail("no such process");
      press(gDoc.processes[n].x, gDoc.processes[n].y, stepPause);
      dialogKind = 0;
    } else {
      return fail("open state|process N");
    }
    dialogIndex = n;
  } else if (v == "set" || v == "clear") {
    // set VAR "text" / clear VAR in the open data dialog
    if ((v == "set" && a.size() != 2) || (v == "clear" && a.size() != 1)) return fail(v + " VAR");
    // With no dialog opened yet, dialogKind is -1 and the name is looked up among the process
    // variables.
    int var = dialogKind == 1 ? stateVarByName(a[0]) : processVarByName(a[0]);
    // "set" aims at the value on the variable's line, "clear" at its letter.
    bool ok = var >= 0 && (v == "set" ? dataDialogValuePoint(dialogKind, dialogIndex, var, x, y)
                                      : dataDialogLetterPoint(dialogKind, dialogIndex, var, x, y));
    if (!ok) return fail("no line " + a[0] + " in the open dialog");
    press(x, y, stepPause);
    if (v == "set") {
      int fx, fy;
      dataDialogFieldStart(dialogKind, dialogIndex, var, fx, fy);
      // The press queued above opens the field, and a second one at its start places the caret.
      // Twelve Delete keys then cover an 11-character field without knowing the old number's
      // length.
      retype([&] { push(1, 1, fx, fy, kTypePause); }, kNumberField + 1, a[1], kTypePause * 3);
    }
  } else if (v == "button") {
    if (a.size() != 1 || !targetPoint(a[0].c_str(), x, y)) return fail("no button " + (a.empty() ? "" : a[0]));
    press(x, y, stepPause);
  } else if (v == "menu") {
    if (a.size() != 2) return fail("menu TITLE ITEM");
    int ix, iy;
    // Both points are looked up before anything is queued, so a wrong item name leaves no
    // half-opened menu in the recording.
    if (!menuTitlePoint(a[0].c_str(), x, y) || !menuItemPoint(a[0].c_str(), a[1].c_str(), ix, iy))
      return fail("no menu item " + a[0] + " > " + a[1]);
    press(x, y, stepPause);
    moveTo(ix, iy);
    push(1, 1, ix, iy, stepPause / 2);
  } else if (v == "option") {
    // The prefix separates kinds of target that share targetPoint: "option:", "list:", "specie:"
    // and "fraction:", while buttons use the bare label.
    if (a.size() != 1 || !targetPoint(("option:" + a[0]).c_str(), x, y)) return fail("no option " + (a.empty() ? "" : a[0]));
    press(x, y, stepPause);
  } else if (v == "pick") {
    // a name in the open list selector (help topics, files)
    if (a.size() != 1 || !targetPoint(("list:" + a[0]).c_str(), x, y)) return fail("no list entry " + (a.empty() ? "" : a[0]));
    press(x, y, stepPause);
  } else if (v == "specie") {
    // specie NAME toggle | specie NAME fraction "text"   (composition editor)
    if (a.size() < 2) return fail("specie NAME toggle|fraction TEXT");
    if (a[1] == "toggle" && a.size() == 2) {
      if (!targetPoint(("specie:" + a[0]).c_str(), x, y)) return fail("no specie " + a[0]);
      press(x, y, stepPause);
    } else if (a[1] == "fraction" && a.size() == 3) {
      if (!targetPoint(("fraction:" + a[0]).c_str(), x, y)) return fail("no specie " + a[0]);
      press(x, y, stepPause);
      // Here a Left key brings the caret to the start, where "set" uses a second press.
      retype([&] { key(0, 75, kTypePause); }, kNumberField + 1, a[2], kTypePause * 3);
    } else {
      return fail("specie NAME toggle|fraction TEXT");
    }
  } else if (v == "key") {
    if (a.size() != 1 || !keyByName(a[0], stepPause)) return fail("unknown key");
  } else if (v == "type") {
    if (a.size() != 1) return fail("type TEXT");
    // Adds no Enter; a script that needs one follows with "key Enter".
    typeText(a[0], kTypePause);
  } else if (v == "message" || v == "answer") {
    // Reached only when no box is pending, since nextScriptedEvent hands these verbs to
    // acknowledge while one is.
    fail("no message box is open for: " + a.back());
  } else {
    fail("unknown command " + v);
  }
}

// Acknowledges the message box the program has just opened.
void acknowledge(Driver& d, const LessonCommand& cmd) {
  d.line = cmd.line;
  const std::string& text = cmd.args.back();
  // The whole text must match exactly, so a changed message in the program stops the compile
  // instead of being recorded.
  if (d.pending.front() != text) return d.fail("expected message \"" + text + "\", program shows \"" + d.pending.front() + "\"");
  // Reading time before the key: a text of 50 characters gives 150 + 200 = 350 units.
  int reading = 150 + static_cast<int>(text.size()) * 4;
  if (cmd.verb == "message") {
    if (cmd.args.size() != 1) return d.fail("message TEXT");
    d.key(13, 28, reading);
  } else {
    if (cmd.args.size() != 2 || (cmd.args[0] != "OK" && cmd.args[0] != "CANCEL")) return d.fail("answer OK|CANCEL TEXT");
    if (cmd.args[0] == "OK")
      d.key(13, 28, reading);
    else
      d.key(27, 1, reading);
  }
  // Removed only once its key is queued; the error returns above leave the box pending.
  d.pending.erase(d.pending.begin());
}

// The message observer gets no context pointer, so it finds the running driver here. Set only
// while compileLesson runs the program.
Driver* gDriver = nullptr;

void observeMessage(const char* text, int /*kind*/) {
  if (!gDriver) return;
  gDriver->pending.push_back(text);
  gDriver->shown.push_back(text);
}

// The program calls this whenever it wants input. Pending message boxes come first, then queued
// events, and only then is the next command expanded. Returning false ends the input.
bool nextScriptedEvent(ScriptedEvent& out, void* context) {
  Driver& d = *static_cast<Driver*>(context);
  // Commands such as "pause" and "wait" queue nothing, so one call may pass through many of them;
  // the limit bounds that loop.
  for (int guard = 0; guard < 100000; ++guard) {
    if (!d.error.empty() || d.delivered.size() >= static_cast<size_t>(kMaxEvents)) return false;
    if (!d.pending.empty()) {
      // A box must come after the last event of the command that caused it. If it appears with
      // events left over, they would go to the box instead of their target. Two boxes at once also
      // fail here, as the first one's key is still queued.
      if (!d.queue.empty()) {
        d.fail("message \"" + d.pending.front() + "\" appeared before the command's events were used");
        return false;
      }
      if (d.next >= d.script->commands.size()) {
        d.fail("message \"" + d.pending.front() + "\" after the end of the script");
        return false;
      }
      const LessonCommand& cmd = d.script->commands[d.next];
      if (cmd.verb != "message" && cmd.verb != "answer") {
        d.line = cmd.line;
        d.fail("unexpected message \"" + d.pending.front() + "\"");
        return false;
      }
      ++d.next;
      acknowledge(d, cmd);
      continue;
    }
    if (!d.queue.empty()) {
      LessonEvent e = d.queue.front();
      d.queue.pop_front();
      // Uses the tool current at delivery, before the program acts on the event: 25 units count as
      // 50 ms with the Text tool and 250 ms otherwise.
      d.milliseconds += e.pause * (currentTool == kTextTool ? 2.0 : 10.0);
      d.delivered.push_back(e);
      out = e;
      return true;
    }
    if (d.next >= d.script->commands.size()) return false;
    d.expand(d.script->commands[d.next++]);
  }
  d.fail("script makes no progress");
  return false;
}

}  // namespace

bool compileLesson(const LessonScript& script, bool ega, const char* programPath, LessonResult& result,
                   std::string& error) {
  Driver d;
  d.script = &script;
  d.ega = ega;
  gDriver = &d;
  // The variable is removed for the other display because the setting outlives the call, and an
  // earlier ega run in the same process would leave it behind.
  if (ega)
    setenv("KX_ADAPTER", "ega", 1);
  else
    unsetenv("KX_ADAPTER");
  setenv("KX_DISPLAY", "headless", 1);
  setenv("CPU_COUNT", "0", 1);
  setEventSource(nextScriptedEvent, &d);
  // KX_LESSON_SHOTS=DIR: screenshots of each display in DIR/vga and DIR/ega
  std::string shots;
  if (const char* dir = std::getenv("KX_LESSON_SHOTS")) {
    shots = std::string(dir) + (ega ? "/ega" : "/vga");
    setenv("KX_SHOTS", shots.c_str(), 1);
  }
  gMessageObserver = observeMessage;
  // argv takes writable strings, so the path is copied into a local array; one longer than 511
  // characters is cut.
  char arg0[512];
  std::snprintf(arg0, sizeof arg0, "%s", programPath);
  char arg1[] = "1";
  char* argv[] = {arg0, arg1, nullptr};
  // Runs the whole program within this call, with nextScriptedEvent called from inside it. The
  // exit status is passed on but does not decide success.
  result.exitStatus = runProgram(2, argv);
  // The driver is a local object, so the hooks that point to it have to be undone before
  // returning.
  setEventSource(nullptr, nullptr);
  gMessageObserver = nullptr;
  gDriver = nullptr;
  if (std::getenv("KX_LESSON_TRACE")) {
    for (int i = 0; i < gDoc.stateCount; ++i) {
      std::fprintf(stderr, "state %d:", i);
      for (int v = 0; v < kStateVars; ++v)
        std::fprintf(stderr, " %.2s=%g%c", kStateVarCodes + 2 * v, gDoc.states[i].var[v], gDoc.states[i].varStatus[v]);
      std::fprintf(stderr, "\n");
    }
    for (int p = 0; p < gDoc.processCount; ++p) {
      std::fprintf(stderr, "process %d (%s):", p, processTypeName(gDoc.processes[p].type));
      for (int v = 0; v < kProcessVars; ++v)
        std::fprintf(stderr, " %.2s=%g%c", kProcessVarCodes + 2 * v, gDoc.processes[p].var[v], gDoc.processes[p].varStatus[v]);
      std::fprintf(stderr, "\n");
    }
  }
  // Filled in before the checks, so the events and messages up to the stopping point are there
  // even on failure.
  result.events = d.delivered;
  result.messages = d.shown;
  result.seconds = d.milliseconds / 1000.0;
  // The script's own error goes first, because stopping the input also leaves commands unused and
  // would trigger the vaguer message below.
  if (!d.error.empty()) {
    error = d.error;
    return false;
  }
  if (d.next < script.commands.size()) {
    error = "the program ended before line " + std::to_string(script.commands[d.next].line);
    return false;
  }
  // A proper end is judged by the message boxes: at least one was shown, none is left unanswered,
  // and the last is not the playback error.
  if (!d.pending.empty() || d.shown.empty() || d.shown.back() == "Bad playback file.") {
    error = "the lesson must end with File > Quit";
    return false;
  }
  return true;
}
