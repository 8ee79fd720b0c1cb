// The live edition in a real window on a private X server, driven by xdotool
// as a person drives it: clicks of 80 ms, values typed over what the field
// shows, a scroll arrow clicked once and held for a second, a process drawn
// by dragging from a state to a point, Undo after a value change, Save As
// with a bare name. The same moves are first made in-process, where every
// point is taken from what the program drew and each result is checked at
// once; the window run must leave the same document.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "document/document.h"
#include "harness/harness.h"
#include "harness/harness_xvfb.h"
#include "live_support.h"
#include "live_window_support.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace fs = std::filesystem;

namespace {

constexpr int kClickMs = 80;
constexpr int kHoldMs = 1000;

// One move of the user's hand, made in-process or with xdotool.
struct Move {
  enum Kind { Click, Hold, Drag, Key, Text } kind;
  int x = 0, y = 0, x2 = 0, y2 = 0, ms = 0;
  int character = 0, scan = 0;
  std::string name;  // xdotool key name, or the text
};

struct Hands : live_test::Steps {
  std::vector<Move> moves;

  void click(int x, int y) {
    moves.push_back({Move::Click, x, y, 0, 0, kClickMs, 0, 0, ""});
    kxtest::pushPointer(x, y);
    const long t = inputClockMs();
    kxtest::pushButtons(x, y, 1, t);
    kxtest::pushButtons(x, y, 0, t + kClickMs);
  }
  void hold(int x, int y, int ms) {
    moves.push_back({Move::Hold, x, y, 0, 0, ms, 0, 0, ""});
    kxtest::pushPointer(x, y);
    const long t = inputClockMs();
    kxtest::pushButtons(x, y, 1, t);
    kxtest::pushButtons(x, y, 0, t + ms);
  }
  void drag(int x, int y, int x2, int y2) {
    moves.push_back({Move::Drag, x, y, x2, y2, 0, 0, 0, ""});
    kxtest::pushPointer(x, y);
    long t = inputClockMs();
    kxtest::pushButtons(x, y, 1, t);
    for (int k = 1; k <= 8; ++k) kxtest::pushPointer(x + (x2 - x) * k / 8, y + (y2 - y) * k / 8, 1, t += 30);
    kxtest::pushButtons(x2, y2, 0, t + 30);
  }
  void key(const char* xdotoolName, int character, int scan = 0) {
    moves.push_back({Move::Key, 0, 0, 0, 0, 0, character, scan, xdotoolName});
    kxtest::pushKey(character, scan);
  }
  void text(const std::string& t) {
    moves.push_back({Move::Text, 0, 0, 0, 0, 0, 0, 0, t});
    kxtest::pushText(t.c_str());
  }
  void enter() { key("Return", live_test::kEnter, live_test::kEnterScan); }
  void target(const std::string& name) {
    int x = 0, y = 0;
    if (!targetPoint(name.c_str(), x, y)) ADD_FAILURE() << "no target " << name;
    click(x, y);
  }
  void menu(const char* title, const char* item) {
    int x = 0, y = 0, ix = 0, iy = 0;
    if (!menuTitlePoint(title, x, y) || !menuItemPoint(title, item, ix, iy)) ADD_FAILURE() << title << " > " << item;
    click(x, y);
    click(ix, iy);
  }
  void tool(int type) {
    int x = 0, y = 0;
    if (!paletteToolPoint(type, x, y)) ADD_FAILURE() << "no tool " << type;
    click(x, y);
  }
  void value(int state, int var, const std::string& typed) {  // one click on the value, typed over it
    int x = 0, y = 0;
    if (!dataDialogValuePoint(1, state, var, x, y)) ADD_FAILURE() << "no line " << var;
    click(x, y);
    text(typed);
    enter();
  }
};

struct Seen {
  float t0 = 0, p0 = 0, t1AfterFirst = 0, t1 = 0, p1 = 0, p1Changed = 0, p1Undone = 0;
  int panAfterClick = -1, panAfterHold = -1, exitX = -1, exitY = -1;
  bool listed = false;
  std::string refusal;
};

void buildSession(Hands& h, Seen& seen) {
  h.then([&h] { h.click(200, 150); })  // the Infinite Source tool is chosen at start
      .then([&h] { h.click(gDoc.states[0].x, gDoc.states[0].y); })
      .then([&h] { h.value(0, kT, "300"); })
      .then([&h, &seen] {
        seen.t0 = gDoc.states[0].var[kT];
        h.value(0, kP, "100 kPa");
      })
      .then([&h, &seen] {
        seen.p0 = gDoc.states[0].var[kP];
        h.target("OK");
      })
      .then([&h] {
        h.tool(kInfiniteSource);
        h.click(200, 300);
      })
      .then([&h] { h.click(gDoc.states[1].x, gDoc.states[1].y); })
      .then([&h] { h.value(1, kT, "300"); })
      .then([&h, &seen] {
        seen.t1AfterFirst = gDoc.states[1].var[kT];
        h.value(1, kT, "4");  // over 300
      })
      .then([&h, &seen] {
        seen.t1 = gDoc.states[1].var[kT];
        h.value(1, kP, "2 bar");
      })
      .then([&h] { h.value(1, kP, "abc"); })
      .then([&h] { h.enter(); })  // the refusal, read
      .then([&h, &seen] {
        seen.p1 = gDoc.states[1].var[kP];
        h.target("OK");
      })
      .then([&h] { h.click(gDoc.states[1].x, gDoc.states[1].y); })
      .then([&h] { h.value(1, kP, "3 bar"); })
      .then([&h] { h.target("OK"); })
      .then([&h, &seen] {
        seen.p1Changed = gDoc.states[1].var[kP];
        h.key("ctrl+z", 26);
      })
      .then([&h, &seen] {
        seen.p1Undone = gDoc.states[1].var[kP];
        h.tool(kCompressor);
        h.drag(gDoc.states[0].x, gDoc.states[0].y, 400, 150);  // pressed on state 0, let go at (400, 150)
      })
      .then([&h, &seen] {
        if (gDoc.stateCount > 2) {
          seen.exitX = gDoc.states[2].x;
          seen.exitY = gDoc.states[2].y;
        }
        int x = 0, y = 0;
        if (!targetPoint("scroll:down", x, y)) ADD_FAILURE() << "no scroll arrow";
        h.click(x, y);
      })
      .then([&h, &seen] {
        seen.panAfterClick = gDoc.panY;
        int x = 0, y = 0;
        targetPoint("scroll:down", x, y);
        h.hold(x, y, kHoldMs);
      })
      .then([&h, &seen] {
        seen.panAfterHold = gDoc.panY;
        h.menu("File", "Save As...");
      })
      .then([&h] {
        h.target("name field");
        h.text("mycycle");
        h.enter();  // Enter in the name field is OK
      })
      .then([&h] { h.menu("File", "Open"); })
      .then([&h, &seen] {
        int x = 0, y = 0;
        seen.listed = targetPoint("list:mycycle.kx1", x, y);
        h.key("Escape", live_test::kEsc, live_test::kEscScan);
      })
      .then([&h] { h.key("ctrl+q", kQuitKey, 16); });
}

// kalvex in a window, in a program folder of its own and a working folder apart.
struct Window : live_test::KalvexWindow {
  kxtest::TempFolder shots;
  bool start() { return KalvexWindow::start({}, shots.path()); }
  static std::string seconds(int ms) { return std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100) + std::to_string(ms % 100 / 10); }
  void act(const Move& m) {
    std::string command;
    switch (m.kind) {
      case Move::Click:
      case Move::Hold: command = at(m.x, m.y) + "mousedown 1 sleep " + seconds(m.ms) + " mouseup 1"; break;
      case Move::Drag:
        command = at(m.x, m.y) + "mousedown 1 ";
        for (int k = 1; k <= 8; ++k)
          command += "sleep 0.03 " + at(m.x + (m.x2 - m.x) * k / 8, m.y + (m.y2 - m.y) * k / 8);
        command += "sleep 0.03 mouseup 1";
        break;
      case Move::Key: command = "key " + m.name; break;
      case Move::Text: command = "type --delay 40 '" + m.name + "'"; break;
    }
    EXPECT_EQ(run(x + command + " 2>/dev/null"), 0) << command;
    usleep(m.kind == Move::Hold ? 300000 : 60000);  // the program catches up before the next move
  }
};

TEST(LiveHands, TypedClickedAndDraggedAsAPersonDoesInARealWindow) {
  // 1. in-process: every point from what the program drew, every result at once
  Hands hands;
  Seen seen;
  buildSession(hands, seen);
  kxtest::RunResult inProcess = kxtest::runKalvex({}, hands.driver());
  ASSERT_TRUE(hands.allUsed()) << "the session stopped early";
  EXPECT_EQ(inProcess.status, 0);
  EXPECT_EQ(seen.t0, 300.0f) << "300 into a fresh T";
  EXPECT_EQ(seen.p0, 1.0e5f) << "100 kPa";
  EXPECT_EQ(seen.t1AfterFirst, 300.0f);
  EXPECT_EQ(seen.t1, 4.0f) << "4 over 300";
  EXPECT_EQ(seen.p1, 2.0e5f) << "abc refused, 2 bar kept";
  EXPECT_TRUE(inProcess.shown("\"abc\" is not a number."));
  EXPECT_EQ(seen.p1Changed, 3.0e5f);
  EXPECT_EQ(seen.p1Undone, 2.0e5f) << "Undo after a value change";
  EXPECT_NEAR(seen.exitX, 400, 3) << "the drag's release point";
  EXPECT_NEAR(seen.exitY, 150, 3);
  EXPECT_EQ(seen.panAfterClick, 20) << "one click, one step";
  EXPECT_EQ(seen.panAfterHold, 20 + 11 * 20) << "the press, then 400 ms and 15 a second until 1 s";
  EXPECT_TRUE(seen.listed) << "Open lists mycycle.kx1";
  const std::vector<uint8_t> expected = kxtest::readFile(inProcess.folder + "mycycle.kx1");

  // 2. the real program in a window, the same moves made by xdotool
  Window window;
  if (!window.available()) GTEST_SKIP() << window.why;
  ASSERT_TRUE(window.start());
  for (const Move& m : hands.moves) window.act(m);
  ASSERT_TRUE(window.ended()) << "kalvex did not quit";
  EXPECT_EQ(window.status, 0);
  const std::string saved = window.work.file("mycycle.kx1");
  ASSERT_TRUE(fs::exists(saved)) << "Save As mycycle wrote mycycle.kx1";
  ASSERT_EQ(readDocument(saved.c_str()), 1);
  EXPECT_EQ(gDoc.states[0].var[kT], 300.0f);
  EXPECT_EQ(gDoc.states[0].var[kP], 1.0e5f);
  EXPECT_EQ(gDoc.states[1].var[kT], 4.0f);
  EXPECT_EQ(gDoc.states[1].var[kP], 2.0e5f);
  ASSERT_EQ(gDoc.processCount, 1);
  ASSERT_EQ(gDoc.stateCount, 3);
  // a held second is a human number of steps, whatever the machine's speed
  const int steps = (gDoc.panY - 20) / 20;
  EXPECT_GE(steps, 8) << gDoc.panY;
  EXPECT_LE(steps, 15) << gDoc.panY;
  // KX_KEEP_SHOTS=DIR keeps the window's screens to look at
  if (const char* keep = std::getenv("KX_KEEP_SHOTS")) {
    std::error_code ec;
    fs::copy(window.shots.path(), keep, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  }
}

}  // namespace
