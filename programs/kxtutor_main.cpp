// kxtutor: the tutorial edition. Everything happens in runProgram.
#include "shell/shell.h"

int main(int argc, char** argv) { return runProgram(argc, argv); }
