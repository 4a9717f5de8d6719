// What a test needs from the machine (a display, xdotool, a PostgreSQL cluster) and what happens
// when it is missing: under CI (CI=true, as .ci/run sets it) every test must run, so a missing need
// fails the test; elsewhere the test is skipped with what to provide.
#pragma once

#include <gtest/gtest.h>

/// CI=true (or 1): nothing may be skipped.
bool UnderCi();
/// The display tests run: under CI, or where LONGSHOT_DISPLAY_TESTS=1 asks for them.
bool DisplayTestsWanted();
/// An X display to draw on ($DISPLAY, as xvfb-run sets it).
bool HasDisplay();

/// Ends the test for want of `what` (a stream expression): a failure under CI, a skip elsewhere.
/// For SetUp and test bodies; a fixture's SetUp that calls a base SetUp returns when
/// `IsSkipped() || HasFatalFailure()`.
#define LONGSHOT_LACKING(what)                                        \
  do {                                                                \
    if (UnderCi()) GTEST_FAIL() << "under CI, a test needs " << what; \
    GTEST_SKIP() << what;                                             \
  } while (false)
