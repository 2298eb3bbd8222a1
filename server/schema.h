#pragma once
// The server's tables, created and migrated by the server itself when it starts. Several
// instances may start at once on one database: the migration runs under an advisory
// lock, so exactly one applies each step and the others find it done.

#include <string>

#include "server/pg_pool.h"

namespace hikaya_server {

class Schema {
 public:
  static int LatestVersion();
  // Brings the database to the latest version; false with the reason on failure (the
  // transaction is rolled back, so a failed step leaves the previous version whole).
  static bool Migrate(PgPool& pool, std::string& error);
};

}  // namespace hikaya_server
