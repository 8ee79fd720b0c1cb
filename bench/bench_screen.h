// Set-up shared by the benchmarks that draw through the user interface.
#pragma once

#include "document/document.h"
#include "harness/harness.h"
#include "platform/platform.h"
#include "ui/ui.h"

namespace kxbench {

// The 640x480 screen with the data font, an empty document and a fresh interface.
inline void startScreen() {
  grSetMode(VideoMode::Vga480);
  screenWidth = static_cast<int16_t>(grWidth());
  screenHeight = static_cast<int16_t>(grHeight());
  kxtest::useDataFont();
  initDocument();
  resetUi();
}

}  // namespace kxbench
