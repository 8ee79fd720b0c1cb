// The engine's tests start from a fresh engine whose messages are collected:
// what a user would have been shown, counted by text, and the error codes.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    resetEngine();
    collectMessages(messages, notifier);
  }
  void TearDown() override {
    setNotifier(nullptr);
    resetEngine();
  }
  int shown(const std::string& text) const {  // times the text was shown
    int n = 0;
    for (int i = 0; i < messages.count; ++i) n += text == messages.texts[i] ? 1 : 0;
    return n;
  }
  int logged(int code) const {  // times the code is in the error log
    int n = 0;
    for (int i = 0; i < gErrorLog.count; ++i) n += gErrorLog.codes[i] == code ? 1 : 0;
    return n;
  }
  std::string all() const {  // every text shown, a line each
    std::string s;
    for (int i = 0; i < messages.count; ++i) s += std::string(messages.texts[i]) + "\n";
    return s;
  }

  MessageCollector messages;
  Notifier notifier;
};
