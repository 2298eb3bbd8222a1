#include "server/schema.h"

#include <vector>

namespace hikaya_server {

namespace {

// Each step is applied once, in order, and never edited after release: a change is a new
// step. Text keys use the "C" collation so that range scans over tree paths follow byte
// order, which is the order children are reported in.
const std::vector<const char*> kSteps = {
    // 1: accounts, their codes and tokens, storage objects, the value tree.
    R"sql(
CREATE TABLE accounts (
  user_id       text PRIMARY KEY,
  name          text NOT NULL UNIQUE,
  display_name  text NOT NULL,
  pairing_hash  text NOT NULL,
  created       timestamptz NOT NULL DEFAULT now()
);
CREATE TABLE auth_codes (
  code_digest   bytea PRIMARY KEY,
  user_id       text NOT NULL REFERENCES accounts ON DELETE CASCADE,
  expires       timestamptz NOT NULL
);
CREATE TABLE tokens (
  token_digest  bytea PRIMARY KEY,
  user_id       text NOT NULL REFERENCES accounts ON DELETE CASCADE,
  expires       timestamptz NOT NULL
);
CREATE INDEX tokens_by_user ON tokens (user_id);
CREATE TABLE objects (
  name             text COLLATE "C" PRIMARY KEY,
  owner            text NOT NULL REFERENCES accounts ON DELETE CASCADE,
  content_type     text NOT NULL,
  custom_metadata  jsonb NOT NULL,
  content          bytea NOT NULL,
  size_bytes       bigint NOT NULL,
  md5              text NOT NULL,
  updated          timestamptz NOT NULL
);
CREATE TABLE tree (
  path     text COLLATE "C" PRIMARY KEY,
  kind     char(1) NOT NULL CHECK (kind IN ('b', 'i', 'd', 's')),
  value    text NOT NULL,
  writer   text REFERENCES accounts ON DELETE SET NULL,
  updated  timestamptz NOT NULL DEFAULT now()
);
)sql",
};

}  // namespace

int Schema::LatestVersion() { return int(kSteps.size()); }

bool Schema::Migrate(PgPool& pool, std::string& error) {
  try {
    pool.With([](Connection& c) {
      c.Exec("BEGIN");
      try {
        // Any constant shared by every instance; it only orders the migrations.
        c.Exec("SELECT pg_advisory_xact_lock(4171720531)");
        c.Exec("CREATE TABLE IF NOT EXISTS schema_version (version integer NOT NULL)");
        Rows rows = c.Exec("SELECT coalesce(max(version), 0) FROM schema_version");
        int current = std::stoi(rows.text(0, 0));
        if (current > LatestVersion())
          throw DbError("the database is at schema version " + std::to_string(current) +
                            ", newer than this server knows (" + std::to_string(LatestVersion()) + ")",
                        "", false);
        for (int v = current; v < LatestVersion(); ++v) {
          c.ExecScript(kSteps[size_t(v)]);
          c.Exec("INSERT INTO schema_version (version) VALUES ($1)", {std::to_string(v + 1)});
        }
        c.Exec("COMMIT");
      } catch (...) {
        try {
          c.Exec("ROLLBACK");
        } catch (const DbError&) {
        }
        throw;
      }
    });
    return true;
  } catch (const DbError& e) {
    error = e.what();
    return false;
  }
}

}  // namespace hikaya_server
