// Shared by the live-edition tests: the user's moves as steps, one step each
// time the program waits for input, and presses on what the program drew.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "harness/harness.h"
#include "ui/ui.h"

namespace live_test {

constexpr int kEnter = 13, kEnterScan = 28, kEsc = 27, kEscScan = 1;

struct Steps {
  std::vector<std::function<void()>> steps;
  size_t next = 0;
  Steps& then(std::function<void()> step) {
    steps.push_back(std::move(step));
    return *this;
  }
  kxtest::LiveDriver driver() {
    return [this] {
      if (next >= steps.size()) return false;
      steps[next++]();
      return true;
    };
  }
  bool allUsed() const { return next == steps.size(); }
};

inline void clickMenu(const char* title, const char* item) {
  int x = 0, y = 0, ix = 0, iy = 0;
  ASSERT_TRUE(menuTitlePoint(title, x, y) && menuItemPoint(title, item, ix, iy)) << title << " > " << item;
  kxtest::pushClick(x, y);
  kxtest::pushClick(ix, iy);
}

inline void clickTarget(const std::string& name) {
  int x = 0, y = 0;
  ASSERT_TRUE(targetPoint(name.c_str(), x, y)) << name;
  kxtest::pushClick(x, y);
}

inline void enter() { kxtest::pushKey(kEnter, kEnterScan); }
inline void escape() { kxtest::pushKey(kEsc, kEscScan); }

}  // namespace live_test
