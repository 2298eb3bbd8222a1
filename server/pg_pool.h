#pragma once
// A fixed set of PostgreSQL connections shared by the request threads. Connections that
// the database dropped (a restart, a failover) are reset on their next use, and a query
// that failed because its connection broke is tried once more on the reset connection,
// so a restarted PostgreSQL costs the requests in flight at most a retry.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace hikaya_server {

// A failed statement. `sqlState` is PostgreSQL's five-character code; empty when the
// connection itself failed.
class DbError : public std::runtime_error {
 public:
  DbError(const std::string& message, std::string sqlState, bool connectionLost)
      : std::runtime_error(message), sqlState(std::move(sqlState)), connectionLost(connectionLost) {}
  std::string sqlState;
  bool connectionLost;
};

// One parameter of a statement: text, raw bytes (sent in binary, for bytea), or NULL.
struct Param {
  Param(std::string text) : value(std::move(text)) {}
  Param(const char* text) : value(text) {}
  static Param Bytes(std::string bytes) {
    Param p(std::move(bytes));
    p.binary = true;
    return p;
  }
  static Param Null() {
    Param p("");
    p.null = true;
    return p;
  }
  std::string value;
  bool binary = false;
  bool null = false;
};

// The rows of a statement, as text.
class Rows {
 public:
  explicit Rows(pg_result* result);
  ~Rows();
  Rows(Rows&& other) noexcept;
  Rows& operator=(Rows&&) = delete;
  Rows(const Rows&) = delete;
  int size() const;
  bool empty() const { return size() == 0; }
  bool isNull(int row, int column) const;
  std::string text(int row, int column) const;
  long long affected() const;  // rows changed by INSERT, UPDATE, DELETE

 private:
  pg_result* result_;
};

class Connection {
 public:
  explicit Connection(pg_conn* conn) : conn_(conn) {}
  // Throws DbError when the statement fails.
  Rows Exec(const std::string& sql, const std::vector<Param>& params = {});
  // Several statements at once, without parameters (schema steps).
  void ExecScript(const std::string& sql);
  pg_conn* raw() const { return conn_; }

 private:
  Rows check(pg_result* result);  // the rows, or DbError
  pg_conn* conn_;
};

class PgPool {
 public:
  PgPool(std::string conninfo, size_t size);
  ~PgPool();
  PgPool(const PgPool&) = delete;
  PgPool& operator=(const PgPool&) = delete;

  // Connects every connection once; false (with the reason) when the database cannot be
  // reached at all, so a misconfigured server says so at start instead of at first use.
  bool Connect(std::string& error);
  // Runs `work` on a connection of its own, waiting for one when all are busy. `work` may
  // run twice when the connection broke under it; write it as one transaction.
  void With(const std::function<void(Connection&)>& work);

 private:
  pg_conn* acquire();
  void release(pg_conn* conn);
  bool ensureUsable(pg_conn* conn);
  std::string conninfo_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<pg_conn*> all_;
  std::vector<pg_conn*> idle_;
};

}  // namespace hikaya_server
