// A private X server for tests that open a real SDL window.
//
//   kxtest::PrivateXServer server;
//   if (!server.installed()) GTEST_SKIP() << "Xvfb is not installed";
//   ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
//   setenv("DISPLAY", server.display().c_str(), 1);
//
// The server runs from construction to destruction on a free display it picks
// itself, with one 1400x1100 24-bit screen.
#pragma once

#include <sys/types.h>

#include <string>

namespace kxtest {

class PrivateXServer {
 public:
  PrivateXServer();                                // starts the server (nothing when Xvfb is missing)
  ~PrivateXServer();                               // stops it
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;
  bool installed() const;                          // an Xvfb binary is there
  const std::string& display() const { return display_; }  // ":N", empty when it did not start

 private:
  pid_t pid_ = 0;
  std::string display_;
};

// Helpers of the window tests, which drive programs with xdotool.
int shellStatus(const std::string& command);       // the command's exit status (-1: it did not end normally)
std::string shellOutput(const std::string& command);  // what the command printed on standard output
double waitForChild(pid_t child, double seconds, int& status);  // seconds until it ended (status: its exit status, -1 when killed), or -1 when still running

// What a window manager sends when the user presses a window's close button
// (a WM_DELETE_WINDOW message), sent to the window `id` on `display`.
bool pressCloseButton(const std::string& display, unsigned long id);

}  // namespace kxtest
