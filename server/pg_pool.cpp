/*
 * Runs SQL through libpq and lends a fixed set of connections to the calling threads. With takes a
 * connection from idle_, makes it usable, hands it to the callback as a Connection and puts it
 * back even when the callback throws. Exec passes its result to check, which returns it as Rows or
 * throws a DbError, whose connectionLost flag tells With whether to run the work again. Connect
 * must succeed before With is called, since it puts the first connections into idle_.
 */
#include "server/pg_pool.h"

#include <libpq-fe.h>

namespace hikaya_server {

Rows::Rows(pg_result* result) : result_(result) {}
Rows::~Rows() {
  if (result_) PQclear(result_);
}
// The source gives up its pointer, so the result is cleared once.
Rows::Rows(Rows&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
int Rows::size() const { return result_ ? PQntuples(result_) : 0; }
bool Rows::isNull(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }
// A NULL value also reads as an empty string; isNull tells the two apart.
std::string Rows::text(int row, int column) const {
  return std::string(PQgetvalue(result_, row, column), size_t(PQgetlength(result_, row, column)));
}
// libpq gives the count as text, empty for commands that have none; stoll would throw on that.
long long Rows::affected() const {
  const char* n = result_ ? PQcmdTuples(result_) : "";
  return *n ? std::stoll(n) : 0;
}

Rows Connection::Exec(const std::string& sql, const std::vector<Param>& params) {
  std::vector<const char*> values;
  std::vector<int> lengths, formats;
  for (const Param& p : params) {
    // The pointers lead into params, which outlives the blocking call below. A null pointer sends
    // SQL NULL.
    values.push_back(p.null ? nullptr : p.value.data());
    lengths.push_back(int(p.value.size()));
    formats.push_back(p.binary ? 1 : 0);
  }
  // Without parameter types the server infers them; the final 0 asks for results as text, which
  // Rows relies on.
  PGresult* result = PQexecParams(conn_, sql.c_str(), int(params.size()), nullptr, values.data(),
                                  lengths.data(), formats.data(), 0);
  return check(result);
}

void Connection::ExecScript(const std::string& sql) { check(PQexec(conn_, sql.c_str())); }

// Takes ownership of the result: it passes to Rows or is cleared here, after the error texts that
// live inside it are copied.
Rows Connection::check(pg_result* result) {
  ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return Rows(result);
  std::string state, message;
  if (result) {
    const char* s = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    if (s) state = s;
    const char* m = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    message = m ? m : PQresultErrorMessage(result);
    PQclear(result);
  } else {
    message = PQerrorMessage(conn_);
  }
  // Asks the connection, not the SQLSTATE: a syntax error leaves it open, so With does not repeat
  // the work.
  const bool lost = PQstatus(conn_) != CONNECTION_OK;
  if (message.empty()) message = lost ? "the connection to the database was lost" : "the statement failed";
  throw DbError(message, state, lost);
}

PgPool::PgPool(std::string conninfo, size_t size) : conninfo_(std::move(conninfo)) {
  // With no connections, acquire would wait forever.
  if (size == 0) size = 1;
  for (size_t i = 0; i < size; ++i) all_.push_back(nullptr);
}

PgPool::~PgPool() {
  for (pg_conn* c : all_)
    if (c) PQfinish(c);
}

bool PgPool::Connect(std::string& error) {
  std::lock_guard lock(mutex_);
  for (auto& c : all_) {
    // Keywords listed later win, and the expanded conninfo comes last: the connect timeout
    // is only a default, which the operator's own setting overrides.
    const char* keys[] = {"connect_timeout", "application_name", "dbname", nullptr};
    const char* values[] = {"5", "hikaya-server", conninfo_.c_str(), nullptr};
    c = PQconnectdbParams(keys, values, 1);
    if (!c || PQstatus(c) != CONNECTION_OK) {
      // libpq's message names the host and port, never the password.
      error = c ? PQerrorMessage(c) : "out of memory";
      while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
      // All or nothing: the slots go back to null so that the destructor does not close a
      // connection twice.
      for (auto& d : all_) {
        if (d) PQfinish(d);
        d = nullptr;
      }
      idle_.clear();
      return false;
    }
    // NOTICE lines ("relation already exists, skipping") are for people at a psql prompt.
    PQsetNoticeProcessor(
        c, [](void*, const char*) {}, nullptr);
    idle_.push_back(c);
  }
  return true;
}

pg_conn* PgPool::acquire() {
  std::unique_lock lock(mutex_);
  available_.wait(lock, [&] { return !idle_.empty(); });
  pg_conn* c = idle_.back();
  idle_.pop_back();
  return c;
}

void PgPool::release(pg_conn* conn) {
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(conn);
  }
  available_.notify_one();
}

// Reads only what libpq already knows, without a round trip, so a dropped connection can still
// pass; the retry in With covers that.
bool PgPool::ensureUsable(pg_conn* conn) {
  if (PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) == PQTRANS_IDLE) return true;
  if (PQstatus(conn) == CONNECTION_OK) {
    // A transaction left open by a statement that threw: end it before anyone else runs.
    PQclear(PQexec(conn, "ROLLBACK"));
    if (PQstatus(conn) == CONNECTION_OK) return true;
  }
  PQreset(conn);
  return PQstatus(conn) == CONNECTION_OK;
}

void PgPool::With(const std::function<void(Connection&)>& work) {
  pg_conn* conn = acquire();
  struct Release {
    PgPool* pool;
    pg_conn* conn;
    ~Release() { pool->release(conn); }
  } release{this, conn};
  for (int attempt = 0;; ++attempt) {
    if (!ensureUsable(conn)) throw DbError("the database is not reachable", "", true);
    Connection c(conn);
    try {
      work(c);
      return;
    } catch (const DbError& e) {
      // A second loss, or any other error, goes to the caller. Otherwise the loop comes round and
      // ensureUsable resets the connection.
      if (!e.connectionLost || attempt > 0) throw;
    }
  }
}

}  // namespace hikaya_server
