// The engine's messages (kind 1) and questions (kind 0) handed to a test's
// observer, through the engine's own notification interface; questions are
// answered OK. tapEngineMessages(nullptr) removes the tap.
#pragma once

#include "notify/notify.h"

namespace kxtest {

using MessageObserver = void (*)(const char* text, int kind);

inline void tapEngineMessages(MessageObserver observer) {
  static MessageObserver current = nullptr;
  static const Notifier tap = {
      [](const char* text, void*) { if (current) current(text, 1); },
      [](const char* text, void*) {
        if (current) current(text, 0);
        return 1;
      },
      nullptr,
      nullptr,
  };
  current = observer;
  setNotifier(observer ? &tap : nullptr);
}

}  // namespace kxtest
