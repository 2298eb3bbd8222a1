#pragma once
// Cloud file storage: objects by name, with their metadata.

#include <cstdint>
#include <map>
#include <string>

#include "engine/services/task.h"

namespace engine {

struct StorageMetadata {
  std::string name;  // the object's name
  std::string contentType;
  std::map<std::string, std::string> customMetadata;
  int64_t sizeBytes = 0;
  std::string updated;  // UTC, "2026-12-23T03:27:42Z"
  std::string md5Hash;  // hex digest of the content
};

class CloudStorage {
 public:
  static constexpr size_t kDefaultMaxDownloadBytes = 16u << 20;

  virtual ~CloudStorage() = default;
  // Uploads replace an object whole. Of `metadata` only the content type and the custom
  // items are taken; the rest is filled in by the storage. The task's value is the stored
  // metadata.
  virtual Task<StorageMetadata> PutBytesAsync(const std::string& name, std::string bytes,
                                              const StorageMetadata& metadata) = 0;
  virtual Task<StorageMetadata> PutFileAsync(const std::string& name, const std::string& localPath,
                                             const StorageMetadata& metadata) = 0;
  // A missing object, or one larger than `maxBytes`, ends the task faulted.
  virtual Task<std::string> GetBytesAsync(const std::string& name,
                                          size_t maxBytes = kDefaultMaxDownloadBytes) = 0;
  // Replaces `localPath` whole (an atomic write), so a failed download leaves it as it was.
  virtual Task<StorageMetadata> GetFileAsync(const std::string& name, const std::string& localPath) = 0;
  virtual Task<StorageMetadata> GetMetadataAsync(const std::string& name) = 0;
  virtual Task<> DeleteAsync(const std::string& name) = 0;
};

}  // namespace engine
