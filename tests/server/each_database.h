// Tests that run once on each database the server keeps, named by the test's parameter: "sqlite",
// or "postgresql", a database of its own on the throwaway cluster that tools/with_postgres.sh
// starts (without one the test is lacking: skipped, failed under CI).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/server/server_support.h"
#include "tests/support/needs.h"

/// Ends the test for want of a PostgreSQL cluster.
#define LONGSHOT_LACKING_POSTGRES() \
  LONGSHOT_LACKING("a PostgreSQL cluster: run under tools/with_postgres.sh (tools/test.sh does)")

class EachDatabaseTest : public ::testing::TestWithParam<std::string> {
 protected:
  /// A fixture that extends this returns when `IsSkipped() || HasFatalFailure()` after it.
  void SetUp() override {
    if (GetParam() != "postgresql") return;
    if (!PostgresDatabase::Available()) LONGSHOT_LACKING_POSTGRES();
    postgres = std::make_unique<PostgresDatabase>();
  }
  bool Lacking() const { return IsSkipped() || HasFatalFailure(); }
  /// What to open: this test's PostgreSQL database, or else `sqliteFile` (for a server, "" lets
  /// it keep a file in its own folder).
  std::string Target(const std::string& sqliteFile = "") const {
    return postgres ? postgres->Uri() : sqliteFile;
  }

  std::unique_ptr<PostgresDatabase> postgres;
};

/// Runs an EachDatabaseTest suite on both databases.
#define LONGSHOT_ON_EACH_DATABASE(Suite)                                                \
  INSTANTIATE_TEST_SUITE_P(Databases, Suite, ::testing::Values("sqlite", "postgresql"), \
                           [](const auto& info) { return info.param; })
