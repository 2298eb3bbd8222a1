#pragma once
// The services of a self-hosted hikaya-server, over HTTP:
//
//   sign-in         the account of --account NAME (or the settings key "LocalAccountName")
//                   with its pairing code from the environment (HIKAYA_PAIRING_CODE), so the
//                   code sits in no command line and no file; the server answers with a
//                   one-use server authorisation code
//   authentication  redeems that code for a bearer token, held in memory only
//   file storage    objects by name with their metadata, uploaded and downloaded whole
//   database        the value tree, by path
//   analytics, http as the embedded services: a local log file and Http::Get
//
// Every call runs on the worker of its service and ends within the request timeout, so a
// server that is gone makes calls fail, never hang; completions reach the system on the
// main thread as with the embedded services. LocalServices::faults() plans failures here
// too, under the same operation names.

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/services/local/local_services.h"
#include "engine/services/local/worker_queue.h"
#include "engine/services/remote/remote_request.h"
#include "engine/services/services.h"

namespace engine {

// What the clients share: the server's address and the signed-in session.
class RemoteSession {
 public:
  RemoteSession(std::string baseUrl, std::chrono::milliseconds timeout);
  const std::string& baseUrl() const { return baseUrl_; }
  std::chrono::milliseconds timeout() const { return timeout_; }

  void signIn(std::string token, CloudUser user);
  void signOut();
  std::string token() const;  // empty when signed out; a secret, never logged
  std::optional<CloudUser> user() const;
  // Counts sign-outs, so a sign-in under way during one is not kept.
  uint64_t signOuts() const;

  // The account and pairing code of the last sign-in, in memory only: tokens are short-lived,
  // and a child reading for longer than one lasts must not lose the backups after it.
  void setRenewal(std::string account, std::string pairingCode);
  // Sends a request with the bearer token; a 401 (the token ran out or was revoked) signs in
  // again with the account and code above, once, and sends it again with the new token.
  HttpResponse Send(RemoteRequest request);

 private:
  bool renew(const std::string& refused, std::string& fresh);
  std::string baseUrl_;
  const std::chrono::milliseconds timeout_;
  mutable std::mutex mutex_;
  std::string token_;
  std::optional<CloudUser> user_;
  uint64_t signOuts_ = 0;
  std::string renewAccount_, renewCode_;
  std::mutex renewing_;  // one renewal at a time; the requests refused meanwhile take its token
};

class RemoteSignInClient final : public SignInClientBase {
 public:
  static constexpr const char* kPairingCodeVariable = "HIKAYA_PAIRING_CODE";

  RemoteSignInClient(WorkerQueue& worker, ServiceFaults& faults, RemoteSession& session);

  std::string userId() const override;
  std::string userName() const override;
  std::string avatarPng() const override;
  Task<bool> Authenticate(std::function<void(bool success)> onDone, bool silent = false) override;
  std::string serverAuthCode() const override;
  std::string idToken() const override;
  void SignOut() override;

 private:
  WorkerQueue& worker_;
  ServiceFaults& faults_;
  RemoteSession& session_;
  uint64_t generation_ = 0;  // sign-ins and sign-outs; a late answer of an old one is dropped
  std::string userId_, userName_, avatar_, serverCode_;
  std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

class RemoteCloudAuth final : public CloudAuth {
 public:
  RemoteCloudAuth(WorkerQueue& worker, ServiceFaults& faults, RemoteSession& session);
  Task<CloudUser> SignInWithCredentialAsync(const Credential& credential) override;
  std::optional<CloudUser> currentUser() const override;
  void SignOut() override;  // the token is revoked on the server, and forgotten at once

 private:
  WorkerQueue& worker_;
  ServiceFaults& faults_;
  RemoteSession& session_;
};

class RemoteCloudStorage final : public CloudStorage {
 public:
  RemoteCloudStorage(WorkerQueue& worker, ServiceFaults& faults, RemoteSession& session);
  Task<StorageMetadata> PutBytesAsync(const std::string& name, std::string bytes,
                                      const StorageMetadata& metadata) override;
  Task<StorageMetadata> PutFileAsync(const std::string& name, const std::string& localPath,
                                     const StorageMetadata& metadata) override;
  Task<std::string> GetBytesAsync(const std::string& name,
                                  size_t maxBytes = kDefaultMaxDownloadBytes) override;
  Task<StorageMetadata> GetFileAsync(const std::string& name, const std::string& localPath) override;
  Task<StorageMetadata> GetMetadataAsync(const std::string& name) override;
  Task<> DeleteAsync(const std::string& name) override;

 private:
  WorkerQueue& worker_;
  ServiceFaults& faults_;
  RemoteSession& session_;
};

class RemoteCloudDatabase final : public CloudDatabase {
 public:
  RemoteCloudDatabase(WorkerQueue& worker, ServiceFaults& faults, RemoteSession& session);

 protected:
  Task<> Set(const std::vector<std::string>& path, DatabaseValue value) override;
  Task<DataSnapshot> Get(const std::vector<std::string>& path) override;

 private:
  WorkerQueue& worker_;
  ServiceFaults& faults_;
  RemoteSession& session_;
};

class RemoteServices final : public ServiceProvider {
 public:
  // Settings-store key of the server's address, stored once `hikaya --server URL` gave it.
  static constexpr const char* kServerUrlKey = "ServerUrl";
  // Empty text for an address the clients can use, otherwise what is wrong with it.
  static std::string CheckServerUrl(const std::string& url);
  // The start option: an address is stored under kServerUrlKey and serves from now on,
  // "local" forgets it, empty keeps what is stored. Then the services the settings name
  // are installed: these when an address is stored, the embedded ones otherwise.
  static void ApplyServerOption(const std::string& option, const std::string& dataFolder);

  RemoteServices(std::string serverUrl, const std::string& dataFolder,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));
  ~RemoteServices() override;  // pending tasks end (cancelled), workers are joined

  SignInClient& signIn() override { return signIn_; }
  CloudAuth* auth() override { return &auth_; }
  CloudStorage& storage() override { return storage_; }
  CloudDatabase& database() override { return database_; }
  Analytics& analytics() override { return analytics_; }
  HttpClient& http() override { return http_; }

 private:
  WorkerQueue signInWorker_, authWorker_, storageWorker_, databaseWorker_, analyticsWorker_, httpWorker_;
  RemoteSession session_;
  RemoteSignInClient signIn_;
  RemoteCloudAuth auth_;
  RemoteCloudStorage storage_;
  RemoteCloudDatabase database_;
  LocalAnalytics analytics_;
  LocalHttpClient http_;
};

}  // namespace engine
