// The data font, the logo and the title screen.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "document/document.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "shell/shell_internal.h"
#include "ui/ui.h"

namespace {

constexpr const char* kDataTypeface = "courier";
constexpr const char* kDataFontSize = "h10 w10 b";   // height 10, width 10, best fit
constexpr const char* kBadFont = "Bad font execution.";
constexpr const char* kNoFontInfo = "Can't get font 10 information.";

// The logo is one saved screen rectangle of 381 x 253 pixels.
constexpr int kLogoLeft = 130;
constexpr int kLogoWidth = 381;
constexpr int kLogoHeight = 253;
constexpr int kLogoTop = 110;                         // scaled by screenScale
constexpr const char* kLogoName = "kxlogo";
constexpr const char* kLogoExtension = "img";

constexpr const char* kTitleFormat = "%s v%3.2f  ";
constexpr int kTitleColour = 15;
constexpr int kTitleMs = 2500;

long logoImageSize() { return grImageSize(0, 0, kLogoWidth - 1, kLogoHeight - 1); }

}  // namespace

void setUpDataFont() {
  char options[48];
  std::snprintf(options, sizeof options, "t'%s'%s", kDataTypeface, kDataFontSize);
  if (!grSelectFont(options)) {
    MessageBox(kBadFont, 1);
    shutdown();
  }
  const int width = grCharWidth();
  const int height = grCharHeight();
  if (width <= 0 || height <= 0) {
    MessageBox(kNoFontInfo, 1);
    shutdown();
  }
  charWidth = static_cast<int16_t>(width);
  lineHeight = static_cast<int16_t>(height);
}

void showLogo() {
  char path[160];
  pathInProgramDir(path, sizeof path, kLogoName, kLogoExtension);
  FileHandle file(std::fopen(path, "rb"));
  if (!file) return;
  const long size = logoImageSize();
  if (size <= 4) return;
  std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[static_cast<size_t>(size)]);
  if (!image) return;
  if (std::fread(image.get(), 1, static_cast<size_t>(size), file.get()) != static_cast<size_t>(size)) {
    diagnostic("ERR logo: %s is too short", path);
    return;
  }
  // A damaged file must not make the image operation read past the buffer.
  if (readLe16(image.get()) != kLogoWidth - 1 || readLe16(image.get() + 2) != kLogoHeight - 1) {
    diagnostic("ERR logo: %s is not a %d x %d image", path, kLogoWidth, kLogoHeight);
    return;
  }
  hidePointer();
  grPutImage(kLogoLeft, static_cast<int>(gDoc.screenScale * kLogoTop), image.get());
  showPointer();
  playSound(4);
}

void showTitle() {
  setUpDataFont();
  char version[40];
  std::snprintf(version, sizeof version, kTitleFormat, kProductName, static_cast<double>(kProgramVersion));
  char line[64];
  std::snprintf(line, sizeof line, "%s%s", version, edition().titleText);
  hidePointer();
  grSetColor(kTitleColour);
  grOutText(screenWidth / 2 - 16 * charWidth + 2, screenHeight - 4 * lineHeight - 6, line);
  showPointer();
  present();
  // The live user may cut the title short; the key or press that does so is
  // not meant for the diagram underneath.
  if (edition().liveInput) {
    inputLive(true);
    delayOrInput(kTitleMs);
  } else {
    delay(kTitleMs);
  }
}
