// A fresh Storage for each test on the database its parameter names: "sqlite" (a file in the
// test's folder) or "postgresql" (a database of its own on the throwaway cluster that
// tools/with_postgres.sh starts; without one the test is lacking: skipped, failed under CI).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "server/database.h"
#include "server/storage.h"
#include "tests/server/server_support.h"
#include "tests/support/needs.h"

class StorageTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgresql") {
      if (!PostgresDatabase::Available())
        LONGSHOT_LACKING(
            "a PostgreSQL cluster: run under tools/with_postgres.sh (tools/test.sh does)");
      postgres = std::make_unique<PostgresDatabase>();
      target = postgres->Uri();
    } else {
      target = (folder.Path() / "storage.db").string();
    }
    database = Server::OpenDatabase(target, 8);
    storage = std::make_unique<Server::Storage>(*database);
  }

  TempDir folder;
  std::unique_ptr<PostgresDatabase> postgres;
  std::string target;
  std::unique_ptr<Server::Database> database;
  std::unique_ptr<Server::Storage> storage;
};

/// Runs a StorageTest suite on both databases.
#define LONGSHOT_ON_EACH_DATABASE(Suite)                                                \
  INSTANTIATE_TEST_SUITE_P(Databases, Suite, ::testing::Values("sqlite", "postgresql"), \
                           [](const auto& info) { return info.param; })
