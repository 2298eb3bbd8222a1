/*
 * Stores, fetches and deletes whole objects on the server, with their content as base64 inside
 * JSON. Each operation first checks the token and the name on the caller's thread and returns a
 * failed task if either is empty. It then builds the request and leaves the sending to the worker,
 * through RemoteSession::Send, which can renew a token that has run out. The byte and file
 * variants share upload and download, and differ in where the content comes from or goes.
 */
#include <rapidjson/document.h>

#include "engine/platform/crypto.h"
#include "engine/platform/file_io.h"
#include "engine/services/local/local_task.h"
#include "engine/services/remote/remote_json.h"
#include "engine/services/remote/remote_request.h"
#include "engine/services/remote/remote_services.h"

namespace engine {

namespace {

constexpr const char* kNotSignedIn = "not signed in to the server";

// Base64 answers are a third larger than the object, plus the metadata around it.
size_t answerCap(size_t maxObjectBytes) { return maxObjectBytes / 3 * 4 + 4 + (64u << 10); }

// Escaping turns "/" into "%2F", so an object named "a/b" is asked for as "/v1/storage/a%2Fb", a
// single path segment. The routes bring their own slashes, which fits a base address that has none
// at its end.
RemoteRequest request(const RemoteSession& session, const std::string& token, const char* method,
                      const char* route, const std::string& name) {
  RemoteRequest r;
  r.method = method;
  r.url = session.baseUrl() + route + RemoteRequest::Escape(name);
  r.bearer = token;
  r.timeout = session.timeout();
  return r;
}

// Of `given`, only the content type and the custom items are sent. `out` is filled from the
// server's answer, so size, hash and time are those the server reports.
bool upload(RemoteSession& session, const RemoteRequest& base, const std::string& bytes,
            const StorageMetadata& given, StorageMetadata& out, std::string& error) {
  // Copied because the worker's job holds its request as const, and the body is added only here.
  RemoteRequest r = base;
  r.body = RemoteJson::Upload(given, bytes);
  HttpResponse response = session.Send(r);
  rapidjson::Document doc;
  if (!response.ok()) {
    error = response.error;
    return false;
  }
  if (!RemoteJson::Parse(response.body, doc) || !RemoteJson::ReadMetadata(doc, out)) {
    error = "the server's answer to the upload is not understood";
    return false;
  }
  return true;
}

// Downloads one object whole: its metadata and its bytes.
bool download(RemoteSession& session, const RemoteRequest& base, size_t maxBytes, StorageMetadata& metadata,
              std::string& bytes, std::string& error) {
  RemoteRequest r = base;
  // For maxBytes 10 the content part is 10 / 3 * 4 + 4 = 16 characters, just what 10 bytes need in
  // base64, and 65536 are added for the metadata. Larger answers already fail in Send.
  r.maxAnswerBytes = answerCap(maxBytes);
  HttpResponse response = session.Send(r);
  rapidjson::Document doc;
  if (!response.ok()) {
    error = response.error;
    return false;
  }
  std::string encoded;
  // The order matters: the document must be parsed before it is read, and rapidjson's operator[]
  // asserts on a missing member, so HasMember comes first.
  if (!RemoteJson::Parse(response.body, doc) || !RemoteJson::ReadMetadata(doc, metadata) ||
      !doc.HasMember("contentBase64") || !doc["contentBase64"].IsString()) {
    error = "the server's answer to the download is not understood";
    return false;
  }
  std::optional<std::string> decoded = Base64::Decode(doc["contentBase64"].GetString());
  if (!decoded) {
    error = "the server sent content that is not base64";
    return false;
  }
  // The cap on the answer is only a rough limit: with maxBytes 10, an object of 12 bytes also
  // takes 16 characters and gets through. The exact size is known only after decoding.
  if (decoded->size() > maxBytes) {
    error = "object \"" + metadata.name + "\" is larger than " + std::to_string(maxBytes) + " bytes";
    return false;
  }
  // What arrived is what was stored, or nothing is kept: a cut or garbled answer must not
  // replace a good local file.
  if (!metadata.md5Hash.empty() && Md5::HexDigest(*decoded) != metadata.md5Hash) {
    error = "the downloaded content does not match its MD5";
    return false;
  }
  // The size counted here replaces the one the server reported.
  metadata.sizeBytes = int64_t(decoded->size());
  // Assigned only after the checks have passed, so a failed download leaves the caller's bytes as
  // they were.
  bytes = std::move(*decoded);
  return true;
}

}  // namespace

RemoteCloudStorage::RemoteCloudStorage(WorkerQueue& worker, ServiceFaults& faults, RemoteSession& session)
    : worker_(worker), faults_(faults), session_(session) {}

Task<StorageMetadata> RemoteCloudStorage::PutBytesAsync(const std::string& name, std::string bytes,
                                                        const StorageMetadata& metadata) {
  // The token is taken at the time of the call. If it is replaced while the job waits for the
  // worker and the server refuses it, the session sends the request again with the current one.
  const std::string token = session_.token();
  if (token.empty()) return Task<StorageMetadata>::FromError(kNotSignedIn);
  if (name.empty()) return Task<StorageMetadata>::FromError("an object needs a name");
  RemoteRequest r = request(session_, token, "PUT", "/v1/storage/", name);
  return RunOnWorker<StorageMetadata>(
      worker_, faults_, "storage.put",
      [this, r, bytes = std::move(bytes), metadata](StorageMetadata& out, std::string& error) {
        return upload(session_, r, bytes, metadata, out, error);
      });
}

Task<StorageMetadata> RemoteCloudStorage::PutFileAsync(const std::string& name, const std::string& localPath,
                                                       const StorageMetadata& metadata) {
  const std::string token = session_.token();
  if (token.empty()) return Task<StorageMetadata>::FromError(kNotSignedIn);
  if (name.empty()) return Task<StorageMetadata>::FromError("an object needs a name");
  RemoteRequest r = request(session_, token, "PUT", "/v1/storage/", name);
  return RunOnWorker<StorageMetadata>(
      worker_, faults_, "storage.put",
      [this, r, localPath, metadata](StorageMetadata& out, std::string& error) {
        // Read on the worker, so a large file does not hold up the caller. What is uploaded is the
        // file as it is when the job runs, not when the method was called.
        std::optional<std::string> bytes = FileIO::ReadFile(localPath, &error);
        // Without content the upload is not attempted, and nothing is sent.
        return bytes && upload(session_, r, *bytes, metadata, out, error);
      });
}

Task<std::string> RemoteCloudStorage::GetBytesAsync(const std::string& name, size_t maxBytes) {
  const std::string token = session_.token();
  if (token.empty()) return Task<std::string>::FromError(kNotSignedIn);
  if (name.empty()) return Task<std::string>::FromError("an object needs a name");
  RemoteRequest r = request(session_, token, "GET", "/v1/storage/", name);
  return RunOnWorker<std::string>(worker_, faults_, "storage.get",
                                  [this, r, maxBytes](std::string& out, std::string& error) {
                                    // Not returned to the caller, but download needs it for the
                                    // MD5 comparison.
                                    StorageMetadata metadata;
                                    return download(session_, r, maxBytes, metadata, out, error);
                                  });
}

Task<StorageMetadata> RemoteCloudStorage::GetFileAsync(const std::string& name,
                                                       const std::string& localPath) {
  const std::string token = session_.token();
  if (token.empty()) return Task<StorageMetadata>::FromError(kNotSignedIn);
  if (name.empty()) return Task<StorageMetadata>::FromError("an object needs a name");
  RemoteRequest r = request(session_, token, "GET", "/v1/storage/", name);
  return RunOnWorker<StorageMetadata>(
      worker_, faults_, "storage.get", [this, r, localPath](StorageMetadata& out, std::string& error) {
        std::string bytes;
        // The file is written only after download has checked the content, so a failed download
        // leaves an existing local file alone. With no limit among the parameters, the default one
        // applies.
        return download(session_, r, kDefaultMaxDownloadBytes, out, bytes, error) &&
               FileIO::WriteFileAtomically(localPath, bytes, &error);
      });
}

Task<StorageMetadata> RemoteCloudStorage::GetMetadataAsync(const std::string& name) {
  const std::string token = session_.token();
  if (token.empty()) return Task<StorageMetadata>::FromError(kNotSignedIn);
  if (name.empty()) return Task<StorageMetadata>::FromError("an object needs a name");
  // A route of its own, whose answer is read for metadata alone, so the request keeps its default
  // answer limit.
  RemoteRequest r = request(session_, token, "GET", "/v1/metadata/", name);
  return RunOnWorker<StorageMetadata>(
      worker_, faults_, "storage.metadata", [this, r](StorageMetadata& out, std::string& error) {
        HttpResponse response = session_.Send(r);
        rapidjson::Document doc;
        if (!response.ok()) {
          error = response.error;
          return false;
        }
        if (!RemoteJson::Parse(response.body, doc) || !RemoteJson::ReadMetadata(doc, out)) {
          error = "the server's answer about the object is not understood";
          return false;
        }
        return true;
      });
}

Task<> RemoteCloudStorage::DeleteAsync(const std::string& name) {
  const std::string token = session_.token();
  if (token.empty()) return Task<>::FromError(kNotSignedIn);
  if (name.empty()) return Task<>::FromError("an object needs a name");
  RemoteRequest r = request(session_, token, "DELETE", "/v1/storage/", name);
  return RunOnWorker<std::monostate>(worker_, faults_, "storage.delete",
                                     [this, r](std::monostate&, std::string& error) {
                                       HttpResponse response = session_.Send(r);
                                       error = response.error;
                                       // Only the status decides; the body of a successful answer
                                       // is not read.
                                       return response.ok();
                                     });
}

}  // namespace engine
