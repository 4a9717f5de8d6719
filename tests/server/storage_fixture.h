// A fresh Storage for each test on the database its parameter names: "sqlite" (a file in the
// test's folder) or "postgresql" (see each_database.h).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "server/database.h"
#include "server/storage.h"
#include "tests/server/each_database.h"

class StorageTest : public EachDatabaseTest {
 protected:
  void SetUp() override {
    EachDatabaseTest::SetUp();
    if (Lacking()) return;
    target = Target((folder.Path() / "storage.db").string());
    database = Server::OpenDatabase(target, 8);
    storage = std::make_unique<Server::Storage>(*database);
  }

  TempDir folder;
  std::string target;
  std::unique_ptr<Server::Database> database;
  std::unique_ptr<Server::Storage> storage;
};
