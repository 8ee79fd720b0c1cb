// Small shell services: paths in the program folder, the file listing, the
// speaker pitches, the delay calibration, the logo, and the pointer shapes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "document/document.h"
#include "harness/harness.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "shell/shell_internal.h"
#include "ui/ui.h"

// ---------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------
TEST(Paths, ExtensionIsReplacedAfterTheNamesFirstDotOrAppended) {
  struct Case {
    const char* directory;
    const char* name;
    const char* ext;
    const char* path;
  };
  const Case cases[] = {
      {"/opt/kx/", "kxlogo", "img", "/opt/kx/kxlogo.img"},
      {"/opt/kx/", "plant.kx1", "TXT", "/opt/kx/plant.TXT"},
      {"/opt/kx/", "a.b.c", "xxx", "/opt/kx/a.xxx"},
      {"/opt/kx/", "vgatuto1.rec", "", "/opt/kx/vgatuto1.rec"},     // empty extension: unchanged
      {"/opt/kx/", "noext", "", "/opt/kx/noext."},
      {"", "plant", "TXT", "plant.TXT"},                            // suggested names
      {"/home/me/.kx/", "kalxxxxx", "xxx", "/home/me/.kx/kalxxxxx.xxx"},  // a dot in the folder stays
      {"/home/me/v1.2/", "plant.kx1", "TXT", "/home/me/v1.2/plant.TXT"},
      {"", "a.b/doc", "TXT", "a.b/doc.TXT"},                        // a typed path: the file name's own dot
      {"", "a.b/doc.kx1", "TXT", "a.b/doc.TXT"},
  };
  for (const Case& c : cases) {
    char out[100];
    joinFileName(out, sizeof out, c.directory, c.name, c.ext);
    EXPECT_STREQ(out, c.path) << c.directory << " + " << c.name << " + " << c.ext;
  }
}

TEST(Paths, LongPathsAreCutToTheBuffer) {
  char out[16];
  joinFileName(out, sizeof out, "/a/very/long/folder/name/", "file", "ext");
  EXPECT_EQ(std::strlen(out), 15u);
  EXPECT_EQ(std::strncmp(out, "/a/very/long/fo", 15), 0);
}

// The undo snapshot and the DXF report stay in a program folder the user may
// write; otherwise (an installed copy, here a folder that is gone) they go to
// a private folder of the run, which the shutdown's clean-up removes too.
TEST(Paths, TemporaryFilesLeaveAFolderThatCannotBeWritten) {
  kxtest::TempFolder program, tmp;
  kxtest::ScopedEnv xdg("XDG_RUNTIME_DIR", nullptr), tmpdir("TMPDIR", tmp.path().c_str());
  char path[100];
  std::snprintf(programDir, sizeof programDir, "%s", program.path().c_str());
  temporaryFilePath(path, sizeof path, "kalxxxxx", "xxx");
  // in a folder the run may write, the name carries the run's process number,
  // so that two runs from one folder never share their files
  EXPECT_EQ(std::string(path), program.file("kalxxxxx-" + std::to_string(processId()) + ".xxx"));

  std::snprintf(programDir, sizeof programDir, "%s", program.file("removed/").c_str());
  char dxf[100];
  temporaryFilePath(path, sizeof path, "kalxxxxx", "xxx");
  temporaryFilePath(dxf, sizeof dxf, "dxf", "xxx");
  const std::string folder = std::filesystem::path(path).parent_path().string();
  EXPECT_EQ(folder.rfind(tmp.path() + "kalvex-", 0), 0u) << path;
  EXPECT_EQ(std::filesystem::path(dxf).parent_path().string(), folder) << "one folder for the run";
  EXPECT_EQ(std::filesystem::path(path).filename(), "kalxxxxx.xxx");
  for (const char* file : {path, dxf}) {
    ASSERT_TRUE(kxtest::writeFile(file, {1, 2}));
    noteTemporaryFile(file);
  }
  deleteTemporaryFiles();
  EXPECT_FALSE(std::filesystem::exists(folder)) << "files and folder gone";
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
  EXPECT_TRUE(std::filesystem::is_empty(program.path()));
  programDir[0] = '\0';
}

TEST(Paths, LessonRecordingNamesFollowTheDisplay) {
  char name[40];
  lessonFileName(name, sizeof name, 1.0f, 3);
  EXPECT_STREQ(name, "vgatuto3.rec");
  lessonFileName(name, sizeof name, 0.7292f, 5);
  EXPECT_STREQ(name, "egatuto5.rec");
  EXPECT_EQ(lessonNumber("12abc"), 12);
  EXPECT_EQ(lessonNumber("x1"), 0);
  EXPECT_EQ(lessonNumber("-2"), 0);
  EXPECT_GT(lessonNumber("99999999999999999999"), 0) << "no overflow";
}

// ---------------------------------------------------------------------------
// File listing
// ---------------------------------------------------------------------------
TEST(ListFiles, AtMost98MatchingNamesSorted) {
  kxtest::TempFolder folder;
  for (int i = 119; i >= 0; --i) {
    char name[32];
    std::snprintf(name, sizeof name, "f%03d.xxx", i);
    kxtest::writeFile(folder.file(name), {1});
  }
  kxtest::writeFile(folder.file("a000.txt"), {1});
  static FileList list;
  EXPECT_EQ(listFiles(folder.path().c_str(), "*.xxx", list), 98);
  EXPECT_EQ(list.count, 98);
  for (int i = 1; i < list.count; ++i) EXPECT_LT(std::strcmp(list.names[i - 1], list.names[i]), 0) << i;
  for (int i = 0; i < list.count; ++i) EXPECT_NE(std::strstr(list.names[i], ".xxx"), nullptr);
  EXPECT_EQ(listFiles(folder.path().c_str(), "*.kx?", list), 0);
}

// The program's own files do not show: a writer's temporary file and a
// run's scratch files named with its process number.
TEST(ListFiles, TheProgramsOwnTemporaryFilesAreNotListed) {
  kxtest::TempFolder folder;
  for (const char* name : {"cycle.kx1", ".cycle.kx1.kxtmp-a1B2c3", "print-4242.xxx", "kalxxxxx-17.xxx", "notes-v2.xxx",
                           "plain.xxx"})
    kxtest::writeFile(folder.file(name), {1});
  static FileList list;
  ASSERT_EQ(listFiles(folder.path().c_str(), "*.*", list), 3);
  EXPECT_STREQ(list.names[0], "cycle.kx1");
  EXPECT_STREQ(list.names[1], "notes-v2.xxx");
  EXPECT_STREQ(list.names[2], "plain.xxx");
}

TEST(ListFiles, SortsByByteValue) {
  kxtest::TempFolder folder;
  for (const char* name : {"b.rec", "B.rec", "a.rec", "_.rec", "aa.rec"}) kxtest::writeFile(folder.file(name), {1});
  static FileList list;
  ASSERT_EQ(listFiles(folder.path().c_str(), "*.rec", list), 5);
  const char* sorted[] = {"B.rec", "_.rec", "a.rec", "aa.rec", "b.rec"};
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(list.names[i], sorted[i]);
}

// ---------------------------------------------------------------------------
// Sound and timing
// ---------------------------------------------------------------------------
TEST(Sound, PitchFollowsTheSplitDivisor) {
  // D = trunc(1193280 / f); the timer runs with (D mod 16) + 256 (D / 16 mod 256)
  struct Case {
    double asked;
    double heard;
  };
  const Case cases[] = {
      {20333.0, 1193180.0 / 778.0},    // D 58: 10 + 256 * 3, about 1534 Hz (message boxes)
      {46000.0, 1193180.0 / 265.0},    // D 25: 9 + 256 * 1, about 4503 Hz
      {2533.0, 1193180.0 / 7431.0},    // D 471: 7 + 256 * 29
      {1193280.0 / 16.0, 1193180.0 / 256.0},  // D 16: 0 + 256 * 1
  };
  for (const Case& c : cases) EXPECT_NEAR(speakerPitch(c.asked), c.heard, 1e-6) << c.asked;
  EXPECT_NEAR(speakerPitch(20333.0), 1534.0, 0.5);
  EXPECT_NEAR(speakerPitch(46000.0), 4503.0, 0.5);
  EXPECT_EQ(speakerPitch(2000000.0), 0.0) << "divisor 0: no tone";
  EXPECT_EQ(speakerPitch(0.0), 0.0);
}

TEST(Timing, CalibrationArithmetic) {
  EXPECT_EQ(firstLoopEstimate(1000), 28u);          // trunc(trunc(18.2 + 0.5) * 1.6)
  EXPECT_EQ(firstLoopEstimate(0), 1u);
  EXPECT_EQ(loopsFromTicks(1000, 10), 1001u);       // trunc(550 / 549.45055 * 1000 + 0.5)
  EXPECT_EQ(loopsFromTicks(1000, 0), 0u) << "a delay within one tick measures nothing";
  EXPECT_EQ(loopsFromTicks(4000000000u, 1), 4000000000u) << "kept within range";
}

TEST(Timing, CpuCountOverridesTheCalibration) {
  struct Case {
    const char* value;
    unsigned loops;
  };
  const Case cases[] = {{"0", 0}, {"250", 250}, {"-3", 0}, {"abc", 0}};
  for (const Case& c : cases) {
    kxtest::ScopedEnv count("CPU_COUNT", c.value);
    delay(0);
    EXPECT_EQ(loopsPerMs(), c.loops) << c.value;
  }
  // 0 stays uncalibrated: the next delay looks again
  kxtest::ScopedEnv zero("CPU_COUNT", "0");
  delay(5);
  setenv("CPU_COUNT", "7", 1);
  delay(5);
  EXPECT_EQ(loopsPerMs(), 7u);
}

TEST(Timing, MeasuredCalibrationGivesAPositiveLoopCount) {
  kxtest::ScopedEnv measured("CPU_COUNT", nullptr);
  delay(1);
  EXPECT_GT(loopsPerMs(), 0u);
}

// ---------------------------------------------------------------------------
// Logo
// ---------------------------------------------------------------------------
TEST(Logo, GeneratedLogoIsDrawnAndDamagedOnesAreNot) {
  const std::vector<uint8_t> logo = kxtest::readFile(std::string(KX_RUNTIME_DIR) + "/kxlogo.img");
  ASSERT_EQ(static_cast<long>(logo.size()), grImageSize(130, 258, 510, 510)) << "one 381 x 253 image";
  std::vector<uint8_t> wrongSize = logo;
  wrongSize[0] = 10;  // claims a width of 11 pixels
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool drawn;
  };
  const Case cases[] = {
      {"generated", logo, true},
      {"truncated", std::vector<uint8_t>(logo.begin(), logo.begin() + 1000), false},
      {"wrong size in its header", wrongSize, false},
      {"empty", {}, false},
  };
  kxtest::ScopedEnv noWaits("CPU_COUNT", "0");
  for (const Case& c : cases) {
    kxtest::TempFolder folder;
    kxtest::writeFile(folder.file("kxlogo.img"), c.bytes);
    std::snprintf(programDir, sizeof programDir, "%s", folder.path().c_str());
    gDoc.screenScale = 1.0f;
    grResetClip();
    grClear(7);
    showLogo();
    int changed = 0;
    for (int y = 110; y < 110 + 253; ++y) {
      for (int x = 130; x < 130 + 381; ++x) changed += grGetPixel(x, y) != 7;
    }
    EXPECT_EQ(changed > 1000, c.drawn) << c.name;
    EXPECT_EQ(grGetPixel(129, 200), 7) << c.name << ": nothing outside the rectangle";
  }
  programDir[0] = '\0';
}

// ---------------------------------------------------------------------------
// Pointer
// ---------------------------------------------------------------------------
TEST(Pointer, ShapesHaveTheirHotSpotsOnThePicture) {
  struct Case {
    int shape, hotX, hotY;
    bool opaque;
  };
  const Case cases[] = {{0, 5, 0, true}, {1, 7, 3, false}, {3, 13, 0, false}, {4, 8, 6, false}};
  for (const Case& c : cases) {
    const PointerShape& s = pointerShapeData(c.shape);
    EXPECT_EQ(s.hotX, c.hotX);
    EXPECT_EQ(s.hotY, c.hotY);
    const uint16_t bit = static_cast<uint16_t>(0x8000u >> c.hotX);
    bool allOnes = true;
    for (uint16_t row : s.screenMask) allOnes = allOnes && row == 0xFFFF;
    EXPECT_EQ(allOnes, !c.opaque) << "shape " << c.shape;
    if (c.opaque) {
      EXPECT_EQ(s.screenMask[c.hotY] & bit, 0) << "the hand covers its hot spot";
    } else {
      EXPECT_NE(s.cursorMask[c.hotY] & bit, 0) << "shape " << c.shape << " inverts its hot spot";
    }
  }
}

TEST(Pointer, RequestTwoShowsTheRememberedToolShape) {
  resetPointer();
  struct Step {
    int request;
    bool remember;
    int shown;
  };
  const Step steps[] = {
      {2, false, 0},   // nothing remembered yet: the hand
      {1, true, 1},    // Text tool chosen
      {0, false, 0},   // over the palette
      {2, false, 1},   // back in the drawing area
      {3, false, 3},   // Cut picking
      {2, false, 1},
      {4, true, 4},
      {2, false, 4},
      {9, false, 4},   // not a shape: ignored
  };
  for (const Step& s : steps) {
    setPointerShape(s.request, s.remember);
    EXPECT_EQ(pointerShape(), s.shown) << "request " << s.request;
  }
  resetPointer();
}

TEST(Pointer, MouseIsPresentAndTheButtonIsNeverHeldHeadless) {
  EXPECT_EQ(initMouse(), -1);
  EXPECT_EQ(leftButtonUp(), 1);
}

// ---------------------------------------------------------------------------
// The live user's delay (the title): a key or a press ends it and is taken, a
// quit request ends it and stays for the main loop, anything else waits.
// ---------------------------------------------------------------------------
TEST(DelayOrInput, AKeyOrAPressEndsItAndIsTakenAQuitStays) {
  kxtest::ScopedEnv count("CPU_COUNT", "1000");
  resetTiming();
  inputLive(true);  // the title of the live edition takes the pointer's buttons
  struct Case {
    const char* what;
    InputKind kind;
    int buttons;
    int cut;           // delayOrInput's answer
    bool stays;        // the event is still queued afterwards
  };
  const Case cases[] = {
      {"a left press", InputKind::Button, 1, 1, false},
      {"a right press", InputKind::Button, 2, 1, false},
      {"a key", InputKind::Key, 0, 1, false},
      {"the close button", InputKind::Quit, 0, 1, true},
      {"a release", InputKind::Button, 0, 0, false},
      {"a pointer move", InputKind::Pointer, 0, 0, false},
  };
  for (const Case& c : cases) {
    inputFlush();
    InputEvent e{};
    e.kind = c.kind;
    e.buttons = c.buttons;
    e.character = c.kind == InputKind::Key ? 'a' : 0;
    e.ms = inputClockMs();
    inputPush(e);
    EXPECT_EQ(delayOrInput(30), c.cut) << c.what;
    InputEvent left{};
    const bool queued = inputPeek(left);
    EXPECT_EQ(queued, c.stays) << c.what;
    if (queued) {
      EXPECT_EQ(left.kind, c.kind) << c.what;
    }
  }
  inputFlush();
  EXPECT_EQ(delayOrInput(20), 0);  // nothing: the whole delay
  inputLive(false);
  resetTiming();
}
