#pragma once
// The embedded services: everything works offline, from the data folder.
//
//   sign-in         a local account named by --account NAME (SetAccountName) or the
//                   settings key "LocalAccountName"; none means the player cancelled
//   authentication  redeems the sign-in client's server code once; the user id is derived
//                   from the account name, so it is the same at every sign-in
//   file storage    <data>/cloud/storage/<escaped name>, metadata beside it in
//                   "<escaped name>@meta.json"
//   database        SQLite at <data>/cloud/database.db
//   analytics       one line per event appended to <data>/analytics.log
//   http            Http::Get on a worker
//
// Every call runs on the worker of its service; LocalServices::faults() plans failures,
// cancellations and delays for tests.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/services/local/worker_queue.h"
#include "engine/services/service_faults.h"
#include "engine/services/services.h"

struct sqlite3;

namespace engine {

// Issues server codes to signed-in accounts and redeems each once.
class LocalAccountAuthority {
 public:
  std::string Issue(const std::string& account);  // 64 random hex digits
  std::optional<std::string> Redeem(const std::string& code);
  void Revoke(const std::string& account);  // sign-out: the account's unredeemed codes die

 private:
  std::mutex mutex_;
  std::map<std::string, std::string> codes_;  // code -> account
};

class LocalSignInClient final : public SignInClientBase {
 public:
  // Settings-store key naming the account when the command line does not.
  static constexpr const char* kAccountKey = "LocalAccountName";
  // The account of the command line's --account; empty text clears it.
  static void SetAccountName(const std::string& name);
  static std::string accountName();  // the command line's, else the settings store's
  // Empty text for a usable account name, otherwise what is wrong with it.
  static std::string CheckAccountName(const std::string& name);
  // The user id of an account: stable, and telling nothing of the name.
  static std::string UserIdFor(const std::string& account);

  LocalSignInClient(WorkerQueue& worker, ServiceFaults& faults, LocalAccountAuthority& authority);

  std::string userId() const override;
  std::string userName() const override;
  std::string avatarPng() const override;
  Task<bool> Authenticate(std::function<void(bool success)> onDone, bool silent = false) override;
  std::string serverAuthCode() const override;
  std::string idToken() const override;
  void SignOut() override;

  // How many main-thread drains after the sign-in callback the picture and the server
  // code arrive; defaults 1 and 3.
  void setArrivalDelays(int avatarDrains, int serverCodeDrains);

 private:
  void deliverLater(int drains, uint64_t session, std::function<void()> deliver);
  WorkerQueue& worker_;
  ServiceFaults& faults_;
  LocalAccountAuthority& authority_;
  uint64_t session_ = 0;  // counts sign-ins and sign-outs, so late deliveries of an old one drop
  std::string account_;
  std::string avatar_;
  std::string serverCode_;
  std::string idToken_;
  int avatarDrains_ = 1;
  int serverCodeDrains_ = 3;
  // Main-thread work of this client holds a weak view of this: work drained after the
  // client is gone (services shut down mid-sign-in) finds it expired and does nothing.
  std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

class LocalCloudAuth final : public CloudAuth {
 public:
  LocalCloudAuth(WorkerQueue& worker, ServiceFaults& faults, LocalAccountAuthority& authority);
  Task<CloudUser> SignInWithCredentialAsync(const Credential& credential) override;
  std::optional<CloudUser> currentUser() const override;
  void SignOut() override;

 private:
  WorkerQueue& worker_;
  ServiceFaults& faults_;
  LocalAccountAuthority& authority_;
  mutable std::mutex mutex_;
  std::optional<CloudUser> user_;
  uint64_t signOuts_ = 0;  // a sign-in that was under way during a sign-out is not kept
};

class LocalCloudStorage final : public CloudStorage {
 public:
  static constexpr size_t kMaxEscapedNameBytes = 240;  // room for the sidecar suffix in a file name

  LocalCloudStorage(WorkerQueue& worker, ServiceFaults& faults, std::string folder);
  Task<StorageMetadata> PutBytesAsync(const std::string& name, std::string bytes,
                                      const StorageMetadata& metadata) override;
  Task<StorageMetadata> PutFileAsync(const std::string& name, const std::string& localPath,
                                     const StorageMetadata& metadata) override;
  Task<std::string> GetBytesAsync(const std::string& name,
                                  size_t maxBytes = kDefaultMaxDownloadBytes) override;
  Task<StorageMetadata> GetFileAsync(const std::string& name, const std::string& localPath) override;
  Task<StorageMetadata> GetMetadataAsync(const std::string& name) override;
  Task<> DeleteAsync(const std::string& name) override;

  // Object name <-> file name. Letters, digits, "-", "_" and inner "." stay; every other
  // byte (a "/" or a leading ".", say) becomes "%XX", so a file name never leaves the
  // folder and never collides with a sidecar.
  static std::string EscapeName(const std::string& name);
  static std::optional<std::string> UnescapeName(const std::string& fileName);
  const std::string& folder() const { return folder_; }

 private:
  bool store(const std::string& name, const std::string& bytes, const StorageMetadata& given,
             StorageMetadata& out, std::string& error);
  bool readMetadata(const std::string& name, StorageMetadata& out, std::string& error);
  std::string objectPath(const std::string& escaped) const;
  std::string sidecarPath(const std::string& escaped) const;
  WorkerQueue& worker_;
  ServiceFaults& faults_;
  std::string folder_;
};

class LocalCloudDatabase final : public CloudDatabase {
 public:
  LocalCloudDatabase(WorkerQueue& worker, ServiceFaults& faults, std::string path);
  ~LocalCloudDatabase() override;

 protected:
  Task<> Set(const std::vector<std::string>& path, DatabaseValue value) override;
  Task<DataSnapshot> Get(const std::vector<std::string>& path) override;

 private:
  bool open(std::string& error);  // on the worker only, like every use of db_
  WorkerQueue& worker_;
  ServiceFaults& faults_;
  std::string path_;
  sqlite3* db_ = nullptr;
};

class LocalAnalytics final : public Analytics {
 public:
  LocalAnalytics(WorkerQueue& worker, ServiceFaults& faults, std::string path);
  Task<> LogEvent(const std::string& name, const Parameters& parameters = {}) override;
  static bool IsValidEventName(const std::string& name);

 private:
  WorkerQueue& worker_;
  ServiceFaults& faults_;
  std::string path_;
};

class LocalHttpClient final : public HttpClient {
 public:
  LocalHttpClient(WorkerQueue& worker, ServiceFaults& faults);
  Task<HttpResponse> GetAsync(const std::string& url, std::chrono::milliseconds timeout) override;

 private:
  WorkerQueue& worker_;
  ServiceFaults& faults_;
};

class LocalServices final : public ServiceProvider {
 public:
  // The process-wide fault plans every embedded service consults.
  static ServiceFaults& faults();

  explicit LocalServices(const std::string& dataFolder);
  ~LocalServices() override;  // opens held gates, ends pending tasks, joins the workers

  SignInClient& signIn() override { return signIn_; }
  CloudAuth* auth() override { return &auth_; }
  CloudStorage& storage() override { return storage_; }
  CloudDatabase& database() override { return database_; }
  Analytics& analytics() override { return analytics_; }
  HttpClient& http() override { return http_; }

  LocalSignInClient& localSignIn() { return signIn_; }
  LocalCloudStorage& localStorage() { return storage_; }

 private:
  // Workers are declared first so they are destroyed last, after nothing uses them.
  WorkerQueue signInWorker_, authWorker_, storageWorker_, databaseWorker_, analyticsWorker_, httpWorker_;
  LocalAccountAuthority authority_;
  LocalSignInClient signIn_;
  LocalCloudAuth auth_;
  LocalCloudStorage storage_;
  LocalCloudDatabase database_;
  LocalAnalytics analytics_;
  LocalHttpClient http_;
};

}  // namespace engine
