// Lesson scripts: parsing, compiling by driving the program, writing recordings.
//
//   1. Parsing: words, the command table and the checks of every argument
//   2. Recording files
//   3. Compiling: the driver that turns commands into events
//   4. Narration: the three lines at the foot of the drawing area
//   5. Watching the program: message boxes, windows over the narration, values
//   6. The event source and the compile run
#include "lesson_script.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "document/document.h"
#include "shell/shell.h"
#include "ui/ui.h"

// ===========================================================================
// 1. Parsing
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
    if (c == '#') break;
    std::string word;
    if (c == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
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

bool toInt(const std::string& s, int& v) {
  char* end = nullptr;
  long n = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || end == s.c_str() || *end != '\0' || n < -1000000000L || n > 1000000000L) return false;
  v = static_cast<int>(n);
  return true;
}

// A number as the data fields take it: [+-]digits[.digits][e[+-]digits].
bool isNumberText(const std::string& s) {
  size_t i = 0, digits = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exponent = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  return i == s.size();
}

struct KeyName {
  const char* name;
  int16_t character, scan;
};
constexpr KeyName kKeys[] = {
    {"Enter", 13, 28}, {"Esc", 27, 1},    {"Backspace", 8, 14}, {"Left", 0, 75},  {"Right", 0, 77},
    {"Up", 0, 72},     {"Down", 0, 80},   {"Home", 0, 71},      {"End", 0, 79},   {"Insert", 0, 82},
    {"Delete", 0, 83}, {"Space", 32, 57}, {"Tab", 9, 15},
};

const KeyName* keyByName(const std::string& name) {
  for (const KeyName& k : kKeys)
    if (name == k.name) return &k;
  return nullptr;
}

int toolByName(const std::string& name) {
  for (int t = 0; t < kProcessTypeCount; ++t)
    if (name == kProcessTypeNames[t]) return t;
  return -1;
}

constexpr const char* kStateVarNames[kStateVars] = {"P", "T", "SV", "H", "U", "S", "Z", "Ve", "Vo", "A"};
constexpr const char* kProcessVarNames[kProcessVars] = {"W", "TW", "Q", "TS", "Effic", "MO", "MA", "VR"};

int stateVarByName(const std::string& name) {
  for (int v = 0; v < kStateVars; ++v)
    if (name == kStateVarNames[v]) return v;
  return -1;
}

int processVarByName(const std::string& name) {
  for (int v = 0; v < kProcessVars; ++v)
    if (name == kProcessVarNames[v]) return v;
  if (name == "n") return kEff;
  return -1;
}

bool menuItemExists(const std::string& title, const std::string& item) {
  int x, y;
  return menuItemPoint(title.c_str(), item.c_str(), x, y);
}

constexpr int kMaxNarrationLength = kTextBufferSize - 1;
constexpr size_t kNumberField = 11;  // characters of a number's edit field
constexpr size_t kNameField = 12;    // characters of the file dialog's name field
constexpr int kMaxWaitMs = 300000;

// The command table: each verb with its argument counts and its own checks.
struct Verb {
  const char* name;
  int minArgs, maxArgs;
  const char* usage;
};
constexpr Verb kVerbs[] = {
    {"title", 1, 1, "title TEXT"},
    {"pause", 1, 1, "pause UNITS"},
    {"wait", 1, 1, "wait MILLISECONDS"},
    {"say", 0, kNarrationLines, "say [LINE [LINE [LINE]]]"},
    {"tool", 1, 1, "tool NAME"},
    {"click", 2, 2, "click X Y | click state|process N"},
    {"drag", 4, 5, "drag state N to X Y | drag state N to state M"},
    {"open", 2, 2, "open state|process N"},
    {"set", 2, 2, "set VARIABLE VALUE"},
    {"clear", 1, 1, "clear VARIABLE"},
    {"button", 1, 1, "button LABEL"},
    {"menu", 2, 2, "menu TITLE ITEM"},
    {"option", 1, 1, "option LABEL"},
    {"pick", 1, 1, "pick NAME"},
    {"file", 1, 1, "file NAME"},
    {"specie", 2, 3, "specie NAME toggle | specie NAME fraction VALUE"},
    {"scroll", 1, 2, "scroll up|down|left|right [TIMES]"},
    {"key", 1, 1, "key NAME"},
    {"type", 1, 1, "type TEXT"},
    {"message", 1, 1, "message TEXT"},
    {"answer", 2, 2, "answer OK|CANCEL TEXT"},
};

// The words of one command, checked before anything runs; "" when they are right.
std::string checkWords(const LessonCommand& c) {
  const Verb* verb = nullptr;
  for (const Verb& v : kVerbs)
    if (c.verb == v.name) verb = &v;
  if (!verb) return "unknown command \"" + c.verb + "\"";
  const int n = static_cast<int>(c.args.size());
  if (n < verb->minArgs || n > verb->maxArgs) return std::string("usage: ") + verb->usage;
  const std::vector<std::string>& a = c.args;
  const std::string& v = c.verb;
  int k;
  if (v == "pause" && (!toInt(a[0], k) || k < 0 || k > 1000)) return "pause takes 0 to 1000 pace units";
  if (v == "wait" && (!toInt(a[0], k) || k < 0 || k > kMaxWaitMs)) return "wait takes 0 to 300000 milliseconds";
  if (v == "say")
    for (const std::string& line : a)
      if (static_cast<int>(line.size()) > kMaxNarrationLength) return "a narration line holds at most 79 characters";
  if (v == "tool" && toolByName(a[0]) < 0) return "unknown tool \"" + a[0] + "\"";
  if (v == "click" && !((toInt(a[0], k) || a[0] == "state" || a[0] == "process") && toInt(a[1], k)))
    return std::string("usage: ") + verb->usage;
  if (v == "drag") {
    const bool toPoint = n == 5 && toInt(a[3], k) && toInt(a[4], k);
    const bool toState = n == 5 && a[3] == "state" && toInt(a[4], k);
    if (a[0] != "state" || !toInt(a[1], k) || a[2] != "to" || !(toPoint || toState))
      return std::string("usage: ") + verb->usage;
  }
  if (v == "open" && ((a[0] != "state" && a[0] != "process") || !toInt(a[1], k)))
    return std::string("usage: ") + verb->usage;
  if ((v == "set" || v == "clear") && stateVarByName(a[0]) < 0 && processVarByName(a[0]) < 0)
    return "unknown variable \"" + a[0] + "\"";
  if (v == "set" && (!isNumberText(a[1]) || a[1].size() > kNumberField))
    return "\"" + a[1] + "\" is not a number the data field takes (at most 11 characters, e.g. 1.5e5)";
  if (v == "menu" && !menuItemExists(a[0], a[1])) return "no menu item " + a[0] + " > " + a[1];
  if (v == "file" && (a[0].empty() || a[0].size() > kNameField)) return "a file name has 1 to 12 characters";
  if (v == "specie") {
    const bool toggle = n == 2 && a[1] == "toggle";
    const bool fraction = n == 3 && a[1] == "fraction";
    if (!toggle && !fraction) return std::string("usage: ") + verb->usage;
    if (fraction && (!isNumberText(a[2]) || a[2].size() > kNumberField))
      return "\"" + a[2] + "\" is not a number the data field takes";
  }
  if (v == "scroll") {
    if (a[0] != "up" && a[0] != "down" && a[0] != "left" && a[0] != "right") return std::string("usage: ") + verb->usage;
    if (n == 2 && (!toInt(a[1], k) || k < 1 || k > 50)) return "scroll takes 1 to 50 presses";
  }
  if (v == "key" && !keyByName(a[0]) && a[0].size() != 1) return "unknown key \"" + a[0] + "\"";
  if (v == "type")
    for (unsigned char ch : a[0])
      if (ch < 32 || ch > 126) return "type takes printable characters only";
  if (v == "answer" && a[0] != "OK" && a[0] != "CANCEL") return std::string("usage: ") + verb->usage;
  return "";
}

}  // namespace

bool parseLessonScript(const std::string& text, LessonScript& script, LessonError& error) {
  script = LessonScript{};
  size_t pos = 0;
  int lineNo = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> words;
    std::string why;
    if (!splitWords(line, words, why)) {
      error = {lineNo, why};
      return false;
    }
    if (words.empty()) continue;
    LessonCommand cmd;
    cmd.verb = unquote(words[0]);
    for (size_t k = 1; k < words.size(); ++k) cmd.args.push_back(unquote(words[k]));
    cmd.line = lineNo;
    why = checkWords(cmd);
    if (!why.empty()) {
      error = {lineNo, why};
      return false;
    }
    if (cmd.verb == "title") {
      script.title = cmd.args[0];
      continue;
    }
    if (cmd.verb == "message" || cmd.verb == "answer") script.expectedMessages.push_back(cmd.args.back());
    script.commands.push_back(cmd);
  }
  if (script.commands.empty()) {
    error = {0, "the script has no commands"};
    return false;
  }
  return true;
}

// ===========================================================================
// 2. Recording files
// ===========================================================================
bool writeRecording(const char* path, float screenScale, const std::vector<LessonEvent>& events) {
  // the program's own codec, and the one way a file is replaced
  std::vector<uint8_t> bytes(kRecordingHeaderBytes + kRecordingEventBytes * events.size());
  encodeRecordingHeader(bytes.data(), screenScale);
  for (size_t i = 0; i < events.size(); ++i)
    encodeRecordedEvent(bytes.data() + kRecordingHeaderBytes + kRecordingEventBytes * i, events[i]);
  return replaceFileBytes(path, bytes.data(), bytes.size());
}

// ===========================================================================
// 3. Compiling: the script drives the program in-process
// ===========================================================================
namespace {

constexpr float kEgaScale = 0.7292f;
constexpr int kMovePause = 2;        // pace units between interpolated pointer moves
constexpr int kMoveStep = 18;        // pixels per interpolated move
constexpr int kTypePause = 4;        // pace units per typed character (data entry)
constexpr int kTextToolPause = 25;   // per character while the Text tool is selected (2 ms a unit)
constexpr int kMaxPause = 32767;     // a recorded pause is an int16

bool traceWanted() {
  const char* trace = std::getenv("KX_LESSON_TRACE");
  return trace && *trace;
}

// A value typed into a data dialog, checked once the program has taken it.
struct TypedValue {
  bool pending = false;
  int kind = 0, index = 0, var = 0;
  std::string text;
  int line = 0;
};

struct Driver {
  const LessonScript* script = nullptr;
  bool ega = false;
  size_t next = 0;
  std::deque<LessonEvent> queue;
  int px = 320, py = 200;                 // where the pointer was left
  std::vector<std::string> pending;       // message boxes shown, not yet acknowledged
  std::vector<std::string> shown;
  std::vector<LessonEvent> delivered;
  LessonError error;
  bool failed = false;
  bool scriptEnded = false;               // every command used: the input ends here
  int carryPause = 0;
  int stepPause = 40;                     // pause before each command's first event
  double milliseconds = 0.0;
  int line = 0;                           // script line being expanded
  int dialogKind = -1, dialogIndex = -1;  // the data dialog the script opened last
  TypedValue typed;
  std::string panelShown[kNarrationLines];  // narration as the last say left it
  int panelLabel[kNarrationLines] = {-1, -1, -1};

  void fail(const std::string& why) {
    if (failed) return;
    failed = true;
    error = {line, why};
  }
  int scaleY(int y) const { return ega ? y : static_cast<int>(std::lround(y / kEgaScale)); }

  void push(int16_t kind, int16_t data, int x, int y, int pause) {
    int total = pause + carryPause;
    carryPause = 0;
    // a pause longer than one event holds goes first on pointer-only events
    for (int guard = 0; total > kMaxPause && guard < 1000; ++guard) {
      queue.push_back({-1, 0, static_cast<int16_t>(px), static_cast<int16_t>(py), static_cast<int16_t>(kMaxPause)});
      total -= kMaxPause;
    }
    queue.push_back({kind, data, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(total)});
  }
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
    int16_t data = static_cast<int16_t>((character & 0xff) | ((scan & 0xff) << 8));
    push(0, data, px, py, pause);
  }
  void typeText(const std::string& text, int pause) {
    for (unsigned char c : text) key(static_cast<int16_t>(c), 0, pause);
  }
  // Replaces the text of the edit field just opened: the caret to its start
  // (queued by `caretToStart`), `deletes` Delete keys, the new text, Enter.
  template <class CaretToStart>
  void retype(CaretToStart caretToStart, size_t deletes, const std::string& text, int typePause, int enterPause,
              int deletePause = 1) {
    caretToStart();
    for (size_t k = 0; k < deletes; ++k) key(0, 83, deletePause);
    typeText(text, typePause);
    key(13, 28, enterPause);
  }
  bool needMainLoop(const char* what) {
    if (mainLoopWaiting()) return true;
    fail(std::string(what) + " needs the diagram: a menu, dialog or chart is still open");
    return false;
  }
  bool onScreenAt(int x, int y, const std::string& what) {
    if (!inDrawingArea(x, y)) {
      fail(what + " is not in the drawing area (zoom or scroll to it first)");
      return false;
    }
    if (windowAt(x, y) >= 0) {
      fail("a data window lies over " + what);
      return false;
    }
    return true;
  }
  // Where state or process N is drawn, when it exists and can be pressed.
  bool objectPoint(const std::string& kind, const std::string& number, int& x, int& y) {
    int n = -1;
    toInt(number, n);
    const bool state = kind == "state";
    if (n < 0 || n >= (state ? gDoc.stateCount : gDoc.processCount)) {
      fail("there is no " + kind + " " + number);
      return false;
    }
    x = state ? gDoc.states[n].x : gDoc.processes[n].x;
    y = state ? gDoc.states[n].y : gDoc.processes[n].y;
    return onScreenAt(x, y, kind + " " + number);
  }
  bool pressTarget(const std::string& name, const std::string& what) {
    int x, y;
    if (!targetPoint(name.c_str(), x, y)) {
      fail(what + " is not on the screen now");
      return false;
    }
    press(x, y, stepPause);
    return true;
  }

  void expand(const LessonCommand& cmd);
  void expandSay(const LessonCommand& cmd);
  void chooseTool(int tool);
  void editLabel(int label, size_t oldLength, const std::string& text, int typePause);
  void checkTypedValue();
  void checkNarration();
  void checkCovers(int left, int top, int right, int bottom, const char* what);
};

// Positions of palette entries do not depend on the page shown, so the page
// button press and the entry press can be queued together.
void Driver::chooseTool(int tool) {
  int x, y;
  bool pageChanges = paletteToolPage(tool) != palettePage;
  if (!pageChanges && currentTool == tool) return;
  if (pageChanges) {
    if (!pageButtonPoint(x, y)) return fail("the palette page button is not on the screen");
    press(x, y, stepPause / 2);
  }
  if (!paletteToolPoint(tool, x, y)) return fail("tool not on the palette");
  press(x, y, stepPause / 2);
}

void Driver::expand(const LessonCommand& cmd) {
  checkTypedValue();
  line = cmd.line;
  if (traceWanted())
    std::fprintf(stderr, "event %zu: line %d %s\n", delivered.size() + queue.size() + 1, cmd.line, cmd.verb.c_str());
  const std::vector<std::string>& a = cmd.args;
  const std::string& v = cmd.verb;
  int x, y, n;
  if (v == "pause") {
    toInt(a[0], stepPause);
  } else if (v == "wait") {
    toInt(a[0], n);
    carryPause += n / 10;
  } else if (v == "say") {
    if (needMainLoop("say")) expandSay(cmd);
  } else if (v == "tool") {
    if (needMainLoop("tool")) chooseTool(toolByName(a[0]));
  } else if (v == "click" && (a[0] == "state" || a[0] == "process")) {
    // a press on a state or process where it is drawn (Cut, Copy, ...)
    if (objectPoint(a[0], a[1], x, y)) press(x, y, stepPause);
  } else if (v == "click") {
    toInt(a[0], x);
    toInt(a[1], y);
    y = scaleY(y);
    if (x < 0 || x >= screenWidth || y < 0 || y >= screenHeight) return fail("the point is off the screen");
    press(x, y, stepPause);
  } else if (v == "drag") {
    // drag state N to X Y | drag state N to state M
    if (!needMainLoop("drag")) return;
    toInt(a[1], n);
    if (n < 0 || n >= gDoc.stateCount) return fail("there is no state " + a[1]);
    if (!onScreenAt(gDoc.states[n].x, gDoc.states[n].y, "state " + a[1])) return;
    press(gDoc.states[n].x, gDoc.states[n].y, stepPause);
    int m;
    if (a[3] == "state" && toInt(a[4], m)) {
      if (m < 0 || m >= gDoc.stateCount) return fail("there is no state " + a[4]);
      x = gDoc.states[m].x;
      y = gDoc.states[m].y;
    } else {
      toInt(a[3], x);
      toInt(a[4], y);
      y = scaleY(y);
    }
    if (!onScreenAt(x, y, "the end point")) return;
    // a slow pull so the rubber band can be followed
    int dx = x - px, dy = y - py;
    for (int k = 1; k < 12; ++k) push(-1, 0, px + dx * k / 12, py + dy * k / 12, 6);
    px = x;
    py = y;
    push(1, 1, x, y, 20);
  } else if (v == "open") {
    if (!needMainLoop("open") || !objectPoint(a[0], a[1], x, y)) return;
    chooseTool(kShowModify);
    press(x, y, stepPause);
    dialogKind = a[0] == "state" ? 1 : 0;
    toInt(a[1], dialogIndex);
  } else if (v == "set" || v == "clear") {
    // set VAR "text" / clear VAR in the open data dialog
    const int var = dialogKind == 1 ? stateVarByName(a[0]) : processVarByName(a[0]);
    if (dialogKind < 0) return fail(v + " needs an open data dialog");
    if (var < 0) return fail("a " + std::string(dialogKind == 1 ? "state" : "process") + " has no variable " + a[0]);
    const bool found = v == "set" ? dataDialogValuePoint(dialogKind, dialogIndex, var, x, y)
                                  : dataDialogLetterPoint(dialogKind, dialogIndex, var, x, y);
    if (!found) return fail("the data dialog of the " + std::string(dialogKind == 1 ? "state " : "process ") +
                            std::to_string(dialogIndex) + " with a line " + a[0] + " is not on the screen now");
    press(x, y, stepPause);
    if (v == "set") {
      int fx, fy;
      dataDialogFieldStart(dialogKind, dialogIndex, var, fx, fy);
      retype([&] { push(1, 1, fx, fy, kTypePause); }, kNumberField + 1, a[1], kTypePause, kTypePause * 3);
      typed = {true, dialogKind, dialogIndex, var, a[1], cmd.line};
    }
  } else if (v == "button") {
    pressTarget(a[0], "the button " + a[0]);
  } else if (v == "menu") {
    if (!needMainLoop("menu")) return;
    int ix, iy;
    menuTitlePoint(a[0].c_str(), x, y);
    menuItemPoint(a[0].c_str(), a[1].c_str(), ix, iy);
    press(x, y, stepPause);
    moveTo(ix, iy);
    push(1, 1, ix, iy, stepPause / 2);
  } else if (v == "option") {
    pressTarget("option:" + a[0], "the option " + a[0]);
  } else if (v == "pick") {
    // a name in the open list selector (help topics, files)
    pressTarget("list:" + a[0], "the list entry " + a[0]);
  } else if (v == "file") {
    // the name field of the open file dialog, typed anew
    if (!targetPoint("name field", x, y)) return fail("no file dialog is on the screen now");
    press(x, y, stepPause);
    retype([] {}, kNameField, a[0], kTypePause, kTypePause * 3);
  } else if (v == "specie") {
    // specie NAME toggle | specie NAME fraction "text"   (composition editor)
    if (a[1] == "toggle") {
      pressTarget("specie:" + a[0], "the specie " + a[0]);
    } else if (pressTarget("fraction:" + a[0], "the fraction of " + a[0])) {
      retype([&] { key(0, 75, kTypePause); }, kNumberField + 1, a[2], kTypePause, kTypePause * 3);
    }
  } else if (v == "scroll") {
    if (!needMainLoop("scroll")) return;
    n = 1;
    if (a.size() == 2) toInt(a[1], n);
    if (!targetPoint(("scroll:" + a[0]).c_str(), x, y)) return fail("the scroll bars are not on the screen");
    for (int k = 0; k < n; ++k) press(x, y, k == 0 ? stepPause : stepPause / 2);
  } else if (v == "key") {
    if (const KeyName* k = keyByName(a[0]))
      key(k->character, k->scan, stepPause);
    else
      key(static_cast<int16_t>(static_cast<unsigned char>(a[0][0])), 0, stepPause);
  } else if (v == "type") {
    typeText(a[0], kTypePause);
  } else if (v == "message" || v == "answer") {
    fail("no message box is open for: " + a.back());
  }
}

// ===========================================================================
// 4. Narration
// ===========================================================================
// Three text labels at the foot of the drawing area, typed once with the
// Text tool and then rewritten in place with SHOW/MODIFY. A new step first
// blanks every line that changes and only then types the new lines, so the
// old and the new narration never stand together. An empty say blanks the
// narration for good (before Zoom or scrolling, which move every label): the
// next say types it anew.
int panelX() { return gLayout.drawLeft + 10; }
int panelY(int i) { return gLayout.drawBottom - kNarrationLines * gLayout.charHeight - 6 + i * gLayout.charHeight; }

// The narration label on line i, or -1 (blank labels of earlier narrations do not count).
int findPanelLabel(int i) {
  for (int t = gDoc.textCount - 1; t >= 0; --t) {
    const TextLabel& label = gDoc.texts[t];
    if (label.text && label.text[0] != '\0' && label.x == panelX() && label.y == panelY(i)) return t;
  }
  return -1;
}

void Driver::editLabel(int label, size_t oldLength, const std::string& text, int typePause) {
  chooseTool(kShowModify);
  const TextLabel& t = gDoc.texts[label];
  const int ly = t.y + gLayout.charHeight / 2;
  press(t.x + 2, ly, stepPause / 2);
  // a second press on the first character puts the caret before it; the
  // old text goes at once, the new one is typed
  retype([&] { push(1, 1, t.x + 1, ly, kTypePause); }, oldLength, text, typePause, typePause, 0);
}

void Driver::expandSay(const LessonCommand& cmd) {
  std::vector<std::string> lines = cmd.args;
  const bool blankOnly = lines.empty();
  while (lines.size() < static_cast<size_t>(kNarrationLines)) lines.push_back(" ");
  for (std::string& l : lines)
    if (l.empty()) l = " ";
  for (const std::string& l : lines)
    if (panelX() + static_cast<int>(l.size() + 1) * gLayout.charWidth > gLayout.drawRight)
      return fail("a narration line is wider than the drawing area (" +
                  std::to_string((gLayout.drawRight - panelX()) / gLayout.charWidth - 1) + " characters here)");
  int label[kNarrationLines];
  bool whole = true;
  for (int i = 0; i < kNarrationLines; ++i) {
    label[i] = findPanelLabel(i);
    whole = whole && label[i] >= 0;
  }
  size_t chars = 0;
  if (blankOnly || !whole) {
    // what is left of a narration goes completely
    for (int i = 0; i < kNarrationLines; ++i)
      if (label[i] >= 0) editLabel(label[i], std::strlen(gDoc.texts[label[i]].text), "", 0);
    for (int i = 0; i < kNarrationLines; ++i) {
      panelShown[i].clear();
      panelLabel[i] = -1;
    }
    if (blankOnly) return;
    // typed anew with the Text tool
    chooseTool(kTextTool);
    press(panelX(), panelY(0), stepPause);
    for (int i = 0; i < kNarrationLines; ++i) {
      panelLabel[i] = gDoc.textCount + i;
      typeText(lines[i], kTextToolPause);
      key(13, 28, kTextToolPause);
      chars += lines[i].size();
    }
    key(27, 1, kTextToolPause);
  } else {
    std::string now[kNarrationLines];
    for (int i = 0; i < kNarrationLines; ++i) now[i] = gDoc.texts[label[i]].text;
    for (int i = 0; i < kNarrationLines; ++i)
      if (now[i] != lines[i] && now[i] != " ") editLabel(label[i], now[i].size(), " ", 0);
    for (int i = 0; i < kNarrationLines; ++i)
      if (now[i] != lines[i] && lines[i] != " ") {
        editLabel(label[i], 1, lines[i], kTypePause);
        chars += lines[i].size();
      }
    for (int i = 0; i < kNarrationLines; ++i) panelLabel[i] = label[i];
  }
  for (int i = 0; i < kNarrationLines; ++i) panelShown[i] = lines[i];
  // time to read: two seconds and 45 ms a character
  carryPause += 200 + static_cast<int>(chars) * 9 / 2;
}

// ===========================================================================
// 5. Watching the program
// ===========================================================================
// A window, dialog, menu or message drawn over a narration line hides it.
void Driver::checkCovers(int left, int top, int right, int bottom, const char* what) {
  for (int i = 0; i < kNarrationLines; ++i) {
    const int t = panelLabel[i];
    if (t < 0 || t >= gDoc.textCount || !gDoc.texts[t].text) continue;
    const TextLabel& label = gDoc.texts[t];
    const int length = static_cast<int>(std::strlen(label.text));
    if (length == 0 || std::strcmp(label.text, " ") == 0) continue;
    const int l = label.x, r = label.x + (length + 1) * gLayout.charWidth;
    const int tp = label.y, b = label.y + gLayout.charHeight - 1;
    if (left <= r && l <= right && top <= b && tp <= bottom)
      return fail(std::string(what) + " covers narration line " + std::to_string(i + 1) + " (" +
                  std::to_string(left) + "," + std::to_string(top) + " to " + std::to_string(right) + "," +
                  std::to_string(bottom) + ")");
  }
}

// Before each event: no data window over the narration, and the narration
// where it was typed (Zoom and the scroll bars move every label).
void Driver::checkNarration() {
  for (int w = 0; w < gWindowCount; ++w)
    checkCovers(gWindows[w].left, gWindows[w].top, gWindows[w].right, gWindows[w].bottom, "a data window");
  for (int i = 0; i < kNarrationLines; ++i) {
    const int t = panelLabel[i];
    if (t < 0 || t >= gDoc.textCount || !gDoc.texts[t].text || panelShown[i] == " ") continue;
    const TextLabel& label = gDoc.texts[t];
    if (panelShown[i] == label.text && (label.x != panelX() || label.y != panelY(i)))
      return fail("the narration moved with the diagram: blank it first with an empty say");
  }
}

// The value a `set` typed is the one the program keeps, as the user's.
void Driver::checkTypedValue() {
  if (!typed.pending) return;
  typed.pending = false;
  const bool process = typed.kind == 0;
  const int count = process ? gDoc.processCount : gDoc.stateCount;
  if (typed.index >= count) return;
  const float value = process ? gDoc.processes[typed.index].var[typed.var] : gDoc.states[typed.index].var[typed.var];
  const int16_t status =
      process ? gDoc.processes[typed.index].varStatus[typed.var] : gDoc.states[typed.index].varStatus[typed.var];
  const int saved = line;
  line = typed.line;
  const double wanted = static_cast<double>(parseNumber(typed.text.c_str())) * toSiFactor(typed.var, process);
  if (status != kUser) {
    fail("the field does not take a value now (it is calculated, preset or locked)");
  } else if (std::fabs(value - wanted) > 1e-6 * std::fabs(wanted) + 1e-30) {
    char kept[32];
    std::snprintf(kept, sizeof kept, "%g", value * toDisplayFactor(typed.var, process));
    fail("the field refuses " + typed.text + " and keeps " + kept);
  }
  line = saved;
}

// ===========================================================================
// 6. The event source and the compile run
// ===========================================================================
// Acknowledges the message box the program has just opened.
void acknowledge(Driver& d, const LessonCommand& cmd) {
  d.line = cmd.line;
  const std::string& text = cmd.args.back();
  if (d.pending.front() != text)
    return d.fail("expected message \"" + text + "\", program shows \"" + d.pending.front() + "\"");
  int reading = 150 + static_cast<int>(text.size()) * 4;
  if (cmd.verb == "message" || cmd.args[0] == "OK")
    d.key(13, 28, reading);
  else
    d.key(27, 1, reading);
  d.pending.erase(d.pending.begin());
}

Driver* gDriver = nullptr;

void observeMessage(const char* text, int /*kind*/) {
  if (!gDriver) return;
  // the end of the input of a lesson without File > Quit
  if (gDriver->scriptEnded && std::strcmp(text, kBadPlaybackText) == 0) return;
  gDriver->pending.push_back(text);
  gDriver->shown.push_back(text);
}

void observeBox(int left, int top, int right, int bottom) {
  if (gDriver) gDriver->checkCovers(left, top, right, bottom, "a window");
}

bool nextScriptedEvent(ScriptedEvent& out, void* context) {
  Driver& d = *static_cast<Driver*>(context);
  if (d.scriptEnded) return false;
  for (int guard = 0; guard < 100000; ++guard) {
    if (d.failed) return false;
    if (d.delivered.size() >= static_cast<size_t>(kMaxLessonEvents)) {
      d.fail("the lesson has more than " + std::to_string(kMaxLessonEvents) + " events");
      return false;
    }
    d.checkNarration();
    if (d.failed) return false;
    if (!d.pending.empty()) {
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
        d.fail("the program shows the message \"" + d.pending.front() + "\", which the script does not expect here");
        return false;
      }
      ++d.next;
      acknowledge(d, cmd);
      continue;
    }
    if (!d.queue.empty()) {
      LessonEvent e = d.queue.front();
      d.queue.pop_front();
      d.milliseconds += e.pause * (currentTool == kTextTool ? 2.0 : 10.0);
      if (d.milliseconds > kMaxLessonSeconds * 1000.0) {
        d.fail("the lesson plays longer than 20 minutes at the initial pace");
        return false;
      }
      d.delivered.push_back(e);
      out = e;
      return true;
    }
    if (d.next >= d.script->commands.size()) {
      d.checkTypedValue();
      if (d.failed) return false;
      if (!mainLoopWaiting()) {
        d.fail("the script ends while a menu, dialog or chart is still open");
        return false;
      }
      d.scriptEnded = true;
      return false;
    }
    d.expand(d.script->commands[d.next++]);
  }
  d.fail("the script makes no progress");
  return false;
}

}  // namespace

bool compileLesson(const LessonScript& script, bool ega, const char* programPath, LessonResult& result,
                   LessonError& error) {
  Driver d;
  d.script = &script;
  d.ega = ega;
  gDriver = &d;
  if (ega)
    setenv("KX_ADAPTER", "ega", 1);
  else
    unsetenv("KX_ADAPTER");
  setenv("KX_DISPLAY", "headless", 1);
  setenv("CPU_COUNT", "0", 1);
  setEventSource(nextScriptedEvent, &d);
  // KX_LESSON_SHOTS=DIR: screenshots of each display in DIR/vga and DIR/ega
  std::string shots;
  if (const char* dir = std::getenv("KX_LESSON_SHOTS"); dir && *dir) {
    shots = std::string(dir) + (ega ? "/ega" : "/vga");
    setenv("KX_SHOTS", shots.c_str(), 1);
  }
  auto* const previousMessage = gObservers.message;
  auto* const previousBox = gObservers.box;
  gObservers.message = observeMessage;
  gObservers.box = observeBox;
  char arg0[512];
  std::snprintf(arg0, sizeof arg0, "%s", programPath);
  char arg1[] = "1";
  char* argv[] = {arg0, arg1, nullptr};
  result.exitStatus = runProgram(2, argv);
  setEventSource(nullptr, nullptr);
  gObservers.message = previousMessage;
  gObservers.box = previousBox;
  gDriver = nullptr;
  if (traceWanted()) {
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
  result.events = d.delivered;
  result.messages = d.shown;
  result.seconds = d.milliseconds / 1000.0;
  if (d.failed) {
    error = d.error;
    return false;
  }
  if (d.next < script.commands.size()) {
    error = {script.commands[d.next].line, "the program ended before this line"};
    return false;
  }
  if (result.exitStatus != 0) {
    error = {0, "the program ended with status " + std::to_string(result.exitStatus)};
    return false;
  }
  result.quit = !d.scriptEnded;
  return true;
}
