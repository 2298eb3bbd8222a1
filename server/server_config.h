#pragma once
// What an operator sets. Secrets (the database password inside the connection string,
// the admin token) come from the environment, never from the command line, where every
// user of the machine can read them in the process list.

#include <chrono>
#include <cstddef>
#include <string>

namespace hikaya_server {

struct ServerConfig {
  std::string conninfo;  // libpq connection string or URI; env HIKAYA_DATABASE_URL
  std::string host = "127.0.0.1";
  int port = 8750;
  int threads = 8;  // request threads, and as many database connections
  std::chrono::seconds tokenLifetime{3600};
  std::chrono::seconds codeLifetime{600};  // a server authorisation code, redeemed once
  std::string adminToken;                  // env HIKAYA_ADMIN_TOKEN; empty: the admin endpoints refuse
  size_t maxObjectBytes = 1u << 20;

  // Request bodies carry objects in base64 with their metadata: a third more, and room.
  size_t maxBodyBytes() const { return maxObjectBytes / 3 * 4 + 4 + (64u << 10); }
};

}  // namespace hikaya_server
