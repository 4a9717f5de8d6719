/*
 * Reads the environment variables that decide whether display tests run and whether a missing need
 * fails them, treating unset as empty.
 */
#include "tests/support/needs.h"

#include <cstdlib>
#include <string>

namespace {
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}
}  // namespace

bool UnderCi() {
  const std::string ci = Environment("CI");
  return ci == "true" || ci == "1";
}

bool DisplayTestsWanted() { return UnderCi() || Environment("LONGSHOT_DISPLAY_TESTS") == "1"; }

bool HasDisplay() { return !Environment("DISPLAY").empty(); }
