/*
 * Keeps cloud storage objects as plain files in one folder, each with a JSON sidecar for its
 * metadata. The public calls check the name on the caller's thread, then do the file work on the
 * worker through RunOnWorker, so calls on one queue run one after another. EscapeName turns an
 * object name into a single file name, from which both paths are built. The content file decides
 * whether an object exists and how large it is; the sidecar only adds to that. Jobs hold a bare
 * `this`, so the storage must outlive the jobs on its worker.
 */
#include <chrono>
#include <ctime>
#include <filesystem>

#include "engine/platform/crypto.h"
#include "engine/platform/file_io.h"
#include "engine/platform/json.h"
#include "engine/platform/log.h"
#include "engine/services/local/local_services.h"
#include "engine/services/local/local_task.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

constexpr const char* kSidecarSuffix = "@meta.json";  // "@" is always escaped in names

// `index` is the position in the unescaped name. A leading dot is escaped, so no object can be
// called "." or ".." on disk: ".." becomes "%2E.".
bool keptAsIs(unsigned char c, size_t index) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         (c == '.' && index > 0);
}

std::string utcNow() {
  std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  // gmtime_r fills the caller's own struct, so threads do not share a static result.
  gmtime_r(&t, &tm);
  // The text takes 20 characters and a terminator, which fits in 32.
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

// Empty text for a usable object name, otherwise why it is refused.
std::string checkName(const std::string& name) {
  if (name.empty()) return "an object needs a name";
  if (name.size() > 1024) return "object names are at most 1024 bytes";
  if (name.find_first_of("\r\n", 0) != std::string::npos) return "object names may not hold line breaks";
  // Checked apart from the 1024 bytes because escaping can triple a name: 400 slashes become 1200
  // characters.
  if (LocalCloudStorage::EscapeName(name).size() > LocalCloudStorage::kMaxEscapedNameBytes)
    return "the object name " + quoted(name) + " is too long for the local storage";
  return {};
}

std::string metadataJson(const StorageMetadata& m) {
  rapidjson::Document doc(rapidjson::kObjectType);
  auto& a = doc.GetAllocator();
  doc.AddMember("name", rapidjson::Value(m.name, a), a);
  // Building the value with the allocator copies the text into the document.
  doc.AddMember("contentType", rapidjson::Value(m.contentType, a), a);
  rapidjson::Value custom(rapidjson::kObjectType);
  for (const auto& [k, v] : m.customMetadata)
    custom.AddMember(rapidjson::Value(k, a), rapidjson::Value(v, a), a);
  // AddMember takes `custom` over and leaves it null, so it has to be filled before this line.
  doc.AddMember("customMetadata", custom, a);
  doc.AddMember("sizeBytes", m.sizeBytes, a);
  doc.AddMember("updated", rapidjson::Value(m.updated, a), a);
  doc.AddMember("md5Hash", rapidjson::Value(m.md5Hash, a), a);
  return Json::Write(doc, true);
}

}  // namespace

// Letters, digits, "-", "_" and dots after the first place stay; any other byte becomes "%" and
// two upper-case hex digits. "a/b@1" gives "a%2Fb%401", so a slash never makes a subfolder.
std::string LocalCloudStorage::EscapeName(const std::string& name) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (keptAsIs(c, i)) {
      out.push_back(char(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

// Accepts only what EscapeName can write and returns nothing for other file names. Sidecars drop
// out this way, since their bare "@" is neither kept nor an escape.
std::optional<std::string> LocalCloudStorage::UnescapeName(const std::string& fileName) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;  // lower case is never written, so it is not read either: one spelling per name
  };
  std::string out;
  for (size_t i = 0; i < fileName.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(fileName[i]);
    if (c == '%') {
      // Both digits must be there: "%4" has size 2, and 0 + 2 reaches it, while "%2F" has size 3
      // and passes.
      if (i + 2 >= fileName.size()) return std::nullopt;
      int hi = digit(fileName[i + 1]), lo = digit(fileName[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      unsigned char decoded = static_cast<unsigned char>(hi * 16 + lo);
      // "%41" is refused because "A" is written plainly. out.size() is the position of the decoded
      // byte in the name, the same index EscapeName used.
      if (keptAsIs(decoded, out.size())) return std::nullopt;  // would have been written as itself
      out.push_back(char(decoded));
      i += 2;
    } else if (keptAsIs(c, out.size())) {
      out.push_back(char(c));
    } else {
      return std::nullopt;
    }
  }
  // An empty file name stands for no object, as checkName refuses empty names.
  if (out.empty()) return std::nullopt;
  return out;
}

LocalCloudStorage::LocalCloudStorage(WorkerQueue& worker, ServiceFaults& faults, std::string folder)
    : worker_(worker), faults_(faults), folder_(std::move(folder)) {}

std::string LocalCloudStorage::objectPath(const std::string& escaped) const {
  return (fs::path(folder_) / escaped).string();
}

std::string LocalCloudStorage::sidecarPath(const std::string& escaped) const {
  return (fs::path(folder_) / (escaped + kSidecarSuffix)).string();
}

bool LocalCloudStorage::store(const std::string& name, const std::string& bytes, const StorageMetadata& given,
                              StorageMetadata& out, std::string& error) {
  // Only the content type and the custom entries come from the caller; name, size, time and hash
  // are worked out here, whatever `given` holds.
  out = StorageMetadata{};
  out.name = name;
  out.contentType = given.contentType.empty() ? "application/octet-stream" : given.contentType;
  out.customMetadata = given.customMetadata;
  out.sizeBytes = int64_t(bytes.size());
  out.updated = utcNow();
  out.md5Hash = Md5::HexDigest(bytes);
  const std::string escaped = EscapeName(name);
  std::string writeError;
  // The content first: a crash before the sidecar is written leaves the new content with
  // the old metadata, which readers survive: the size they report comes from the file.
  if (!FileIO::WriteFileAtomically(objectPath(escaped), bytes, &writeError) ||
      !FileIO::WriteFileAtomically(sidecarPath(escaped), metadataJson(out), &writeError)) {
    error = "storing " + quoted(name) + " failed: " + writeError;
    return false;
  }
  return true;
}

namespace {
// Why the object's file could not be used: "does not exist" only when it really does not.
std::string Unusable(const std::string& name, const std::string& path, const std::error_code& ec) {
  // A separate error code keeps `ec`, the original reason, for the messages below.
  std::error_code ignored;
  if (fs::is_directory(path, ignored)) return "object " + quoted(name) + " is a folder, not a stored object";
  if (ec == std::errc::no_such_file_or_directory) return "object " + quoted(name) + " does not exist";
  return "object " + quoted(name) + " cannot be read: " + ec.message();
}
}  // namespace

// Fails only when the content file's size cannot be read. A missing or broken sidecar still gives
// true, with the defaults set before it is parsed.
bool LocalCloudStorage::readMetadata(const std::string& name, StorageMetadata& out, std::string& error) {
  const std::string escaped = EscapeName(name);
  std::error_code ec;
  auto size = fs::file_size(objectPath(escaped), ec);
  if (ec) {
    error = Unusable(name, objectPath(escaped), ec);
    return false;
  }
  out = StorageMetadata{};
  out.name = name;
  out.contentType = "application/octet-stream";
  // The size is the file's, not the "sizeBytes" in the sidecar, so it fits the content even if the
  // sidecar is older.
  out.sizeBytes = int64_t(size);
  rapidjson::Document doc;
  std::string parseError;
  if (!Json::ParseFile(sidecarPath(escaped), doc, &parseError) || !doc.IsObject()) {
    Debug::LogWarning("STORAGE: the metadata of " + quoted(name) + " is unreadable (" + parseError +
                      "); using defaults");
    return true;
  }
  Json::GetOptional(doc, "contentType", out.contentType);
  Json::GetOptional(doc, "updated", out.updated);
  Json::GetOptional(doc, "md5Hash", out.md5Hash);
  // Entries whose value is not text are passed over; the rest are still read.
  if (const rapidjson::Value* custom = Json::GetObject(doc, "customMetadata"))
    for (auto it = custom->MemberBegin(); it != custom->MemberEnd(); ++it)
      if (it->name.IsString() && it->value.IsString())
        out.customMetadata[it->name.GetString()] = it->value.GetString();
  return true;
}

Task<StorageMetadata> LocalCloudStorage::PutBytesAsync(const std::string& name, std::string bytes,
                                                       const StorageMetadata& metadata) {
  // A bad name ends here, before RunOnWorker takes a planned fault, so the fault stays in place
  // for the next call with a usable name.
  if (std::string problem = checkName(name); !problem.empty())
    return Task<StorageMetadata>::FromError(problem);
  return RunOnWorker<StorageMetadata>(
      worker_, faults_, "storage.put",
      [this, name, bytes = std::move(bytes), metadata](StorageMetadata& out, std::string& error) {
        return store(name, bytes, metadata, out, error);
      });
}

Task<StorageMetadata> LocalCloudStorage::PutFileAsync(const std::string& name, const std::string& localPath,
                                                      const StorageMetadata& metadata) {
  if (std::string problem = checkName(name); !problem.empty())
    return Task<StorageMetadata>::FromError(problem);
  return RunOnWorker<StorageMetadata>(
      worker_, faults_, "storage.put",
      [this, name, localPath, metadata](StorageMetadata& out, std::string& error) {
        // The file is read when the job runs, not when the call is made, so later changes to it
        // can still be picked up. If reading fails, store is not called and ReadFile's error ends
        // the task.
        std::optional<std::string> bytes = FileIO::ReadFile(localPath, &error);
        return bytes && store(name, *bytes, metadata, out, error);
      });
}

Task<std::string> LocalCloudStorage::GetBytesAsync(const std::string& name, size_t maxBytes) {
  if (std::string problem = checkName(name); !problem.empty()) return Task<std::string>::FromError(problem);
  return RunOnWorker<std::string>(
      worker_, faults_, "storage.get", [this, name, maxBytes](std::string& out, std::string& error) {
        const std::string path = objectPath(EscapeName(name));
        std::error_code ec;
        auto size = fs::file_size(path, ec);
        if (ec) {
          error = Unusable(name, path, ec);
          return false;
        }
        // The limit is tested before reading, so an object that is too large is not loaded into
        // memory. A size equal to the limit passes: with 10, 10 bytes are returned and 11 are
        // refused.
        if (size > maxBytes) {
          error = "object " + quoted(name) + " is larger than " + std::to_string(maxBytes) + " bytes";
          return false;
        }
        std::optional<std::string> bytes = FileIO::ReadFile(path, &error);
        if (!bytes) return false;
        out = std::move(*bytes);
        return true;
      });
}

Task<StorageMetadata> LocalCloudStorage::GetFileAsync(const std::string& name, const std::string& localPath) {
  if (std::string problem = checkName(name); !problem.empty())
    return Task<StorageMetadata>::FromError(problem);
  return RunOnWorker<StorageMetadata>(
      worker_, faults_, "storage.get", [this, name, localPath](StorageMetadata& out, std::string& error) {
        // The metadata comes first because it also finds out whether the object exists and words
        // the error.
        if (!readMetadata(name, out, error)) return false;
        std::optional<std::string> bytes = FileIO::ReadFile(objectPath(EscapeName(name)), &error);
        if (!bytes) return false;
        // The count of bytes really read replaces the size measured earlier, so the result
        // describes what is written to localPath.
        out.sizeBytes = int64_t(bytes->size());
        // Writing comes last; if an earlier step fails, localPath is not touched.
        return FileIO::WriteFileAtomically(localPath, *bytes, &error);
      });
}

Task<StorageMetadata> LocalCloudStorage::GetMetadataAsync(const std::string& name) {
  if (std::string problem = checkName(name); !problem.empty())
    return Task<StorageMetadata>::FromError(problem);
  return RunOnWorker<StorageMetadata>(
      worker_, faults_, "storage.metadata",
      [this, name](StorageMetadata& out, std::string& error) { return readMetadata(name, out, error); });
}

Task<> LocalCloudStorage::DeleteAsync(const std::string& name) {
  if (std::string problem = checkName(name); !problem.empty()) return Task<>::FromError(problem);
  return RunOnWorker<std::monostate>(worker_, faults_, "storage.delete",
                                     [this, name](std::monostate&, std::string& error) {
                                       const std::string escaped = EscapeName(name);
                                       std::error_code ec;
                                       // fs::remove would also delete an empty folder, so folders
                                       // are turned away first.
                                       if (fs::is_directory(objectPath(escaped), ec)) {
                                         error = Unusable(name, objectPath(escaped), ec);
                                         return false;
                                       }
                                       if (!fs::remove(objectPath(escaped), ec)) {
                                         // fs::remove returns false in two cases: `ec` is set when
                                         // deleting failed and clear when there was no file.
                                         error = ec ? "deleting " + quoted(name) + " failed: " + ec.message()
                                                    : "object " + quoted(name) + " does not exist";
                                         return false;
                                       }
                                       // The sidecar goes after the content, and its result is not
                                       // looked at: a sidecar left alone is not seen as an object,
                                       // and the next store under that name replaces it.
                                       fs::remove(sidecarPath(escaped), ec);
                                       return true;
                                     });
}

}  // namespace engine
