/*
 * Returns the arguments without argv[0], the program's name, when there is one.
 */
#include "lib/command_line.h"

std::vector<std::string> commandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}
