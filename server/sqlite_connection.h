// The SQLite backend of the server's database: one file, WAL journal so readers never wait for
// the writer, a busy wait instead of "database is locked" errors, statements prepared once per
// connection.
#pragma once

#include <memory>
#include <string>

#include "server/database.h"

namespace Server {

/// Opens (creating if missing) the SQLite file at `path`. Throws DatabaseError.
std::unique_ptr<Connection> OpenSqliteConnection(const std::string& path);

}  // namespace Server
