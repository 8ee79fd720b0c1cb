// The window module's interface: window/kxwindow.so, built beside the
// programs from platform/window/, holds the SDL presenter, so that a run which opens no
// window never loads SDL and its libraries. The program opens the module with
// dlopen when a window is to open and calls kWindowEntry once with the table
// of its own calls the presenter needs; the module answers with its table.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace kxplat {

// Raised whenever either table changes; a module of another version is refused.
constexpr int kWindowTableVersion = 1;
constexpr const char* kWindowModule = "window/kxwindow.so";  // in the program's folder
constexpr const char* kWindowEntry = "kxWindowPresenter";

// The program's calls the presenter makes.
struct WindowHost {
  void (*inputPush)(const InputEvent& event);       // queue a pointer, button or quit event
  void (*keyPush)(int character, int scanCode);     // queue a key
  bool (*inputPeek)(InputEvent& event);             // an event waits
  bool (*inputIsLive)();                            // pointer and button events are queued
  long (*inputClockMs)();                           // the input clock
  int (*scanCodeOf)(int character);                 // PC scan code of a printable character
  int (*grWidth)();                                 // the picture's size
  int (*grHeight)();
  uint32_t (*grPaletteRgb)(int color);              // 0xRRGGBB of a colour index
  void (*pictureChanged)();                         // the picture must be shown again in full
  bool (*writeRgbPng)(const char* path, const uint32_t* pixels, int width, int height);
};

// The presenter's calls (the sdl* operations of platform_internal.h).
struct WindowPresenter {
  bool (*open)();
  void (*close)();
  void (*closeWindow)();
  void (*show)(const uint8_t* picture, int width, int height);
  void (*pump)();
  bool (*closeRequested)();
  int (*buttons)();
  bool (*readBack)(const uint8_t* picture, int width, int height, const char* path);
  void (*tone)(double hz, int microseconds);
  void (*wait)(int ms);
  void (*ownPointer)(bool on);
  void (*title)(const char* title);
  void (*scale)(double scale);
};

// The type of kWindowEntry: null when the version differs.
using WindowEntry = const WindowPresenter* (*)(const WindowHost* host, int version);

}  // namespace kxplat
