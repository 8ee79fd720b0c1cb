// Diagram editor: SHOW/MODIFY picking, the hit tests, zoom, panning with the
// scroll bars and the screen positions that follow the view.
#include <cstdlib>
#include <cstring>
#include <limits>

#include "editor_fixture.h"

namespace kxui {
namespace {

class PickTest : public UiTest {
 protected:
  int label(int x, int y, const char* text) {
    int i = gDoc.textCount++;
    gDoc.texts[i].text = static_cast<char*>(std::calloc(kTextBufferSize, 1));
    std::snprintf(gDoc.texts[i].text, kTextBufferSize, "%s", text);
    gDoc.texts[i].x = static_cast<int16_t>(x);
    gDoc.texts[i].y = static_cast<int16_t>(y);
    worldFromScreen(gDoc.texts[i].x, gDoc.texts[i].y, gDoc.textWorld[i].x, gDoc.textWorld[i].y);
    return i;
  }
};

TEST_F(PickTest, HitTestsReportDistancesAndTheFirstNearest) {
  int32_t d = 0;
  EXPECT_EQ(findStateNear(100, 100, d), -1);
  EXPECT_EQ(d, kNoDistance);
  EXPECT_EQ(findProcessNear(100, 100, d), -1);
  EXPECT_EQ(d, kNoDistance);
  EXPECT_EQ(findTextAt(100, 100, d), -1);
  EXPECT_EQ(d, kNoDistance);

  freeState(200, 200);
  freeState(220, 200);
  struct Case {
    int x, y, index, distance;
  } cases[] = {{210, 200, 0, 10},   // a tie goes to the lower index
               {211, 200, 1, 9},  {200, 211, -1, 11},  // the distance is reported anyway
               {207, 207, 0, 9},  {300, 200, -1, 80}};
  for (const Case& c : cases) {
    EXPECT_EQ(findStateNear(c.x, c.y, d), c.index) << c.x << "," << c.y;
    EXPECT_EQ(d, c.distance) << c.x << "," << c.y;
  }
}

TEST_F(PickTest, TextBoxIsHitStrictlyInside) {
  const int cw = charWidth, ch = lineHeight;
  label(100, 100, "abc");
  struct Case {
    int x, y;
    bool hit;
  } cases[] = {{101, 101, true},          {100, 101, false}, {101, 100, false},
               {100 + 3 * cw - 1, 101, true}, {100 + 3 * cw, 101, false}, {101, 100 + ch - 1, true},
               {101, 100 + ch, false}};
  for (const Case& c : cases) {
    int32_t d = -1;
    EXPECT_EQ(findTextAt(c.x, c.y, d), c.hit ? 0 : -1) << c.x << "," << c.y;
    EXPECT_EQ(d, c.hit ? 0 : kNoDistance);
  }
}

TEST_F(PickTest, TextBeatsProcessAndStateAtDistanceZero) {
  // the label covers a process icon and a state: pressing on it edits the label
  int a = source(150, 200);
  freeState(250, 200);
  link(0, kIsobaric, a, 1);
  label(195, 195, "note");
  const int x = 200, y = 200;  // on the process icon, inside the label
  freeState(x, y);
  play(feed().key('N').enter());
  pickObject(x, y);
  EXPECT_STREQ(gDoc.texts[0].text, "Note");
  EXPECT_TRUE(messages.empty());
}

TEST_F(PickTest, NearMissOpensNothing) {
  // the state is 12 pixels away and the process 50: nothing is picked
  freeState(100, 300);
  freeState(200, 300);
  link(0, kIsobaric, 0, 1);
  pickObject(112, 300);
  EXPECT_EQ(messages, std::vector<std::string>{"No data selected."});
}

TEST_F(PickTest, StateAndProcessOpenTheirDialogs) {
  int a = source(100, 300);
  ASSERT_EQ(process(kIsobaric, a, 300, 300), 1);
  struct Case {
    int x, y;
  } cases[] = {{100, 300}, {200, 300}};  // the state, then the process icon
  for (const Case& c : cases) {
    play(feed().escape());
    pickObject(c.x, c.y);
    EXPECT_EQ(eventsDelivered(), 1) << c.x;  // the dialog read the Esc
    EXPECT_TRUE(messages.empty());
  }
}

TEST_F(PickTest, FreeStateRefusesTheStateDialog) {
  freeState(100, 300);
  play(feed().escape());
  pickObject(100, 300);
  EXPECT_EQ(messages, std::vector<std::string>{"Before editing, all states must be connected to a source."});
}

TEST_F(PickTest, ShowModifyClickMarksTheDocumentModified) {
  currentTool = kShowModify;
  gDoc.modified = 0;
  onDrawingAreaClick(300, 300);
  EXPECT_EQ(gDoc.modified, 1);
  EXPECT_EQ(currentTool, kShowModify);
}

// ---------------------------------------------------------------------------
// Zoom and pan
// ---------------------------------------------------------------------------
class ViewTest : public PickTest {};

TEST_F(ViewTest, ZoomOutStopsWhenTheWorldEdgeWouldShow) {
  const float steps[] = {1.0f / 1.5f, 1.0f / 2.25f};
  for (float expected : steps) {
    runCommand(261);
    EXPECT_FLOAT_EQ(gDoc.zoom, expected);
  }
  runCommand(261);  // 960 / 3.375 + 320 < 640
  EXPECT_FLOAT_EQ(gDoc.zoom, 1.0f / 2.25f);
  EXPECT_FALSE(isViewValid(1.0f / 3.375f));
}

TEST_F(ViewTest, ZoomInMultipliesUntilScreenCoordinatesWouldOverflow) {
  zoomBy(1.5f);
  EXPECT_FLOAT_EQ(gDoc.zoom, 1.5f);
  for (int i = 0; i < 20; ++i) zoomBy(1.5f);
  EXPECT_TRUE(isViewValid(gDoc.zoom));
  EXPECT_FALSE(isViewValid(gDoc.zoom * 1.5f));
  EXPECT_GE((-2560 - 320) * gDoc.zoom + 320, -32000.0f);
}

TEST_F(ViewTest, ViewValidityFollowsThePans) {
  struct Case {
    int panX, panY;
    float zoom;
    bool valid;
  } cases[] = {{0, 0, 1.0f, true},       {640, 0, 1.0f, true},   {660, 0, 1.0f, false},
               {-1280, 0, 1.0f, true},   {-1300, 0, 1.0f, false}, {0, 800, 1.0f, true},
               {0, 820, 1.0f, false},    {0, -1280, 1.0f, true},  {0, 0, 0.0f, false},
               {0, 0, -1.0f, false},     {0, 0, 11.2f, true},     {0, 0, 11.3f, false}};
  for (const Case& c : cases) {
    gDoc.panX = static_cast<int16_t>(c.panX);
    gDoc.panY = static_cast<int16_t>(c.panY);
    EXPECT_EQ(isViewValid(c.zoom), c.valid) << c.panX << "," << c.panY << " zoom " << c.zoom;
  }
}

TEST_F(ViewTest, ZoomingBackRestoresPositionsWithinOnePixel) {
  int a = source(100, 120);
  ASSERT_EQ(process(kIsobaric, a, 333, 257), 1);
  ASSERT_EQ(process(kMixer, 1, 501, 401), 1);
  label(47, 431, "label");
  struct Saved {
    int x, y;
  };
  std::vector<Saved> before;
  auto collect = [] {
    std::vector<Saved> out;
    for (int i = 0; i < gDoc.stateCount; ++i) out.push_back({gDoc.states[i].x, gDoc.states[i].y});
    for (int i = 0; i < gDoc.processCount; ++i) out.push_back({gDoc.processes[i].x, gDoc.processes[i].y});
    for (int i = 0; i < gDoc.textCount; ++i) out.push_back({gDoc.texts[i].x, gDoc.texts[i].y});
    return out;
  };
  before = collect();
  // Edit > Zoom In and Zoom Out, in both orders and many times over: every
  // object comes back to its pixel.
  const int orders[][2] = {{260, 261}, {261, 260}};
  for (const auto& order : orders) {
    for (int round = 0; round < 50; ++round) {
      runCommand(order[0]);
      runCommand(order[1]);
    }
    ASSERT_EQ(gDoc.zoom, 1.0f);
    std::vector<Saved> after = collect();
    for (size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(after[i].x, before[i].x) << i;
      EXPECT_EQ(after[i].y, before[i].y) << i;
    }
  }
}

// A zoom no Zoom In or Zoom Out leads to (a damaged or hand-made value) must
// not turn a placed object's position into an out-of-range integer.
TEST_F(ViewTest, ConversionsStayInRangeForAnyStoredZoom) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float zoom;
    int worldX, worldY;    // of the screen point (518, 400)
    int screenX, screenY;  // of the world point (1280, -1280)
  } cases[] = {
      {1e-30f, 32767, 32767, 320, 240},  // the world point far out: held at the int16 end
      {1e29f, 1520, -960, -32768, -32768},
      {0.0f, 1718, -800, 80, -80},       // no usable zoom: taken as 1
      {-2.0f, 1718, -800, 80, -80},
      {inf, 1718, -800, 80, -80},
      {nan, 1718, -800, 80, -80},
  };
  for (const Case& c : cases) {
    gDoc.zoom = c.zoom;
    gDoc.panX = 1200;
    gDoc.panY = -1200;
    int16_t wx = 0, wy = 0, sx = 0, sy = 0;
    worldFromScreen(518, 400, wx, wy);
    screenFromWorld(1280, -1280, sx, sy);
    EXPECT_EQ(wx, c.worldX) << c.zoom;
    EXPECT_EQ(wy, c.worldY) << c.zoom;
    EXPECT_EQ(sx, c.screenX) << c.zoom;
    EXPECT_EQ(sy, c.screenY) << c.zoom;
  }
}

TEST_F(ViewTest, HeldArrowPansInSmallStepsUntilTheWorldEdge) {
  const Layout& l = gLayout;
  const int vx = l.drawRight + 5, hy = l.drawBottom + 5;
  struct Case {
    int x, y;
    int16_t* pan;
    int limit;
  } cases[] = {
      {l.drawRight - 5, hy, &gDoc.panX, 640},      // right arrow
      {l.hBarLeft + 5, hy, &gDoc.panX, -1280},     // left arrow
      {vx, l.drawBottom - 5, &gDoc.panY, 800},     // down arrow
      {vx, l.drawTop + 5, &gDoc.panY, -1280},      // up arrow
  };
  for (const Case& c : cases) {
    gDoc.panX = gDoc.panY = 0;
    int previous = *c.pan;
    for (int i = 0; i < 200 && *c.pan != c.limit; ++i) {
      scrollBarPress(c.x, c.y);  // a played-back press makes one step
      EXPECT_EQ(std::abs(*c.pan - previous), 20);
      previous = *c.pan;
    }
    EXPECT_EQ(*c.pan, c.limit);
    scrollBarPress(c.x, c.y);  // the step beyond the edge is taken back
    EXPECT_EQ(*c.pan, c.limit);
  }
}

TEST_F(ViewTest, PressBesideTheThumbPansAPage) {
  const Layout& l = gLayout;
  const int hy = l.drawBottom + 5, vx = l.drawRight + 5;
  // with no pan the horizontal thumb sits at 286 + 1280/1920 * 276 = 470
  struct Case {
    int x, y, panX, panY;
  } cases[] = {{400, hy, -100, 0}, {540, hy, 100, 0}, {vx, l.drawTop + 25, 0, -100}, {vx, l.drawBottom - 25, 0, 100}};
  for (const Case& c : cases) {
    gDoc.panX = gDoc.panY = 0;
    scrollBarPress(c.x, c.y);
    EXPECT_EQ(gDoc.panX, c.panX) << c.x << "," << c.y;
    EXPECT_EQ(gDoc.panY, c.panY) << c.x << "," << c.y;
  }
}

TEST_F(ViewTest, PanMovesScreenPositionsOfItsAxisOnly) {
  int s = freeState(300, 200);
  label(100, 400, "t");
  panHorizontal(20);
  EXPECT_EQ(gDoc.states[s].x, 280);
  EXPECT_EQ(gDoc.states[s].y, 200);
  EXPECT_EQ(gDoc.texts[0].x, 80);
  panVertical(-100);
  EXPECT_EQ(gDoc.states[s].x, 280);
  EXPECT_EQ(gDoc.states[s].y, 300);
  EXPECT_EQ(gDoc.texts[0].y, 500);
  EXPECT_EQ(gDoc.stateWorld[s].x, 300);  // world positions never move
}

TEST_F(ViewTest, ThumbFollowsThePan) {
  const Layout& l = gLayout;
  const int y = l.drawBottom + 8;
  auto thumbLeft = [&] {
    for (int x = l.hBarLeft + 25; x < l.drawRight - 20; ++x)
      if (grGetPixel(x, l.drawBottom + 3) == 12) return x;
    return -1;
  };
  EXPECT_EQ(thumbLeft(), 470);  // 1280 / 1920 * 276 + 256 + 30
  panHorizontal(640);
  drawThumbs();
  EXPECT_EQ(thumbLeft(), 562);  // (640 + 1280) / 1920 * 276 + 286
  EXPECT_EQ(count(12, l.hBarLeft + 25, y, 560, y), 0);  // the old place was cleared
}

}  // namespace
}  // namespace kxui
