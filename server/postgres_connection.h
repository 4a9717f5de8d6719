// The PostgreSQL backend of the server's database (libpq): one session per connection, statements
// prepared once per session with PQprepare and run with PQexecPrepared, so values travel apart
// from the SQL text.
#pragma once

#include <memory>
#include <string>

#include "server/database.h"

namespace Server {

/// Connects to the PostgreSQL server named by the connection URI `uri`. Throws DatabaseError.
std::unique_ptr<Connection> OpenPostgresConnection(const std::string& uri);

}  // namespace Server
