// A C++ program that does nothing but what every C++ program of the project
// does at start: load the shared C++ runtime (one call into it keeps the
// linker from dropping the library) and end. The floor of the whole-program
// figures of kxcalc (bench/whole_process.cpp).
#include <exception>

int main() {
  std::set_terminate(std::get_terminate());
  return 0;
}
