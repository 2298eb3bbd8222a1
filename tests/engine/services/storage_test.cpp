/*
 * Exercises the embedded cloud storage on a scratch folder: uploads, downloads, metadata and
 * deletion, how object names become file names, and what happens to tasks that are held, delayed
 * or cut off. Each object is one file under cloud/storage with a sidecar for its metadata, and
 * several tests look at those files directly. The calls return tasks that one worker runs in the
 * order they were made, so waiting for the last of a group covers those before it. Planned faults
 * act on the next task of their kind and are set before the call.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/platform/file_io.h"
#include "engine/platform/log.h"
#include "tests/engine/services/services_fixture.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

class Storage : public ServicesTest {
 protected:
  CloudStorage& storage() { return services().storage(); }
  StorageMetadata Profile() {
    StorageMetadata m;
    m.contentType = "application/json";
    m.customMetadata = {{"UserId", "u1"}, {"Name", "Layla"}, {"Platform", "Linux"}};
    return m;
  }
  // Every file under the data folder, relative to it.
  std::vector<std::string> FilesUnderData() {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir_.path()))
      if (e.is_regular_file()) out.push_back(fs::relative(e.path(), dir_.path()).string());
    // The order in which a folder is listed is not fixed, so the names are sorted to give the same
    // list each time.
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(Storage, BytesGoUpAndComeBackWithTheirMetadata) {
  auto put = storage().PutBytesAsync("u1.json", "[{\"name\":\"a\"}]", Profile());
  Finish(put);
  ASSERT_TRUE(put.isSucceeded()) << put.error();
  // The text is 14 bytes long: the backslashes belong to the C++ literal and are not stored. The
  // hash is 16 bytes, written as 32 hex digits.
  EXPECT_EQ(put.result().sizeBytes, 14);
  EXPECT_EQ(put.result().md5Hash.size(), 32u);

  auto bytes = storage().GetBytesAsync("u1.json");
  auto meta = storage().GetMetadataAsync("u1.json");
  // The metadata call was queued last, so once it has ended the bytes are there too.
  Finish(meta);
  ASSERT_TRUE(bytes.isSucceeded()) << bytes.error();
  EXPECT_EQ(bytes.result(), "[{\"name\":\"a\"}]");
  ASSERT_TRUE(meta.isSucceeded()) << meta.error();
  EXPECT_EQ(meta.result().name, "u1.json");
  EXPECT_EQ(meta.result().contentType, "application/json");
  EXPECT_EQ(meta.result().customMetadata, Profile().customMetadata);
  EXPECT_EQ(meta.result().sizeBytes, 14);
  EXPECT_EQ(meta.result().updated, put.result().updated);
  EXPECT_EQ(meta.result().updated.size(), 20u);  // 2026-12-23T03:27:42Z
}

TEST_F(Storage, FilesReplaceTheirTargetWhole) {
  const std::string local = (dir_.path() / "u1.json").string();
  ASSERT_TRUE(FileIO::WriteFileAtomically(local, "a long local profile text"));
  Finish(storage().PutBytesAsync("u1.json", "[]", Profile()));
  auto get = storage().GetFileAsync("u1.json", local);
  Finish(get);
  ASSERT_TRUE(get.isSucceeded()) << get.error();
  EXPECT_EQ(FileIO::ReadFile(local), "[]");  // a shorter cloud copy leaves exactly its content

  ASSERT_TRUE(FileIO::WriteFileAtomically(local, "changed locally"));
  auto up = storage().PutFileAsync("u1.json", local, Profile());
  Finish(up);
  ASSERT_TRUE(up.isSucceeded()) << up.error();
  auto back = storage().GetBytesAsync("u1.json");
  Finish(back);
  EXPECT_EQ(back.result(), "changed locally");
}

TEST_F(Storage, MissingObjectsAndFilesFaultWithoutTouchingAnything) {
  const std::string local = (dir_.path() / "keep.json").string();
  ASSERT_TRUE(FileIO::WriteFileAtomically(local, "local"));
  // A download of a missing object has to fail before it opens its target, or the local file would
  // be lost; its content is checked at the end.
  auto get = storage().GetFileAsync("nobody.json", local);
  auto bytes = storage().GetBytesAsync("nobody.json");
  auto meta = storage().GetMetadataAsync("nobody.json");
  auto del = storage().DeleteAsync("nobody.json");
  auto upMissing = storage().PutFileAsync("x.json", (dir_.path() / "absent.json").string(), Profile());
  Finish(upMissing);
  for (const std::string& error : {get.error(), bytes.error(), meta.error(), del.error()})
    EXPECT_EQ(error, "object \"nobody.json\" does not exist");
  EXPECT_TRUE(get.isFaulted());
  EXPECT_EQ(FileIO::ReadFile(local), "local");
  EXPECT_TRUE(upMissing.isFaulted());
  // Only the start of the message is compared; the rest is left open.
  EXPECT_EQ(upMissing.error().rfind("cannot open ", 0), 0u) << upMissing.error();
}

TEST_F(Storage, AnObjectThatIsAFolderIsReportedAsOneAndLeftAlone) {
  Finish(storage().PutBytesAsync("u1.json", "[]", Profile()));
  // Looks the stored file up by its name and does not assume where it lies. The sidecar has a
  // longer file name and is not matched.
  fs::path object;
  for (const auto& f : FilesUnderData())
    if (fs::path(f).filename() == "u1.json") object = dir_.path() / f;
  ASSERT_FALSE(object.empty());
  fs::remove(object);
  // The inner folder shows whether a delete went through the whole tree: it has to be there still
  // after DeleteAsync was refused.
  fs::create_directories(object / "inside");
  const std::string local = (dir_.path() / "keep.json").string();
  ASSERT_TRUE(FileIO::WriteFileAtomically(local, "local"));
  auto get = storage().GetFileAsync("u1.json", local);
  auto bytes = storage().GetBytesAsync("u1.json");
  auto meta = storage().GetMetadataAsync("u1.json");
  auto del = storage().DeleteAsync("u1.json");
  Finish(del);
  for (const std::string& error : {get.error(), bytes.error(), meta.error(), del.error()})
    EXPECT_EQ(error, "object \"u1.json\" is a folder, not a stored object");
  EXPECT_EQ(FileIO::ReadFile(local), "local");
  EXPECT_TRUE(fs::is_directory(object / "inside"));
}

TEST_F(Storage, DownloadsLargerThanAskedForAreRefused) {
  Finish(storage().PutBytesAsync("big", std::string(100, 'x'), {}));
  // The limit itself is still allowed: 100 bytes pass a limit of 100 and fail one of 99.
  auto refused = storage().GetBytesAsync("big", 99);
  auto fits = storage().GetBytesAsync("big", 100);
  Finish(fits);
  EXPECT_EQ(refused.error(), "object \"big\" is larger than 99 bytes");
  EXPECT_TRUE(fits.isSucceeded());
}

TEST_F(Storage, DeletingRemovesTheObjectAndItsMetadata) {
  Finish(storage().PutBytesAsync("u1.json", "[]", Profile()));
  auto del = storage().DeleteAsync("u1.json");
  Finish(del);
  EXPECT_TRUE(del.isSucceeded());
  // An empty list covers the sidecar as well, which would show up here if only the object were
  // removed.
  EXPECT_TRUE(FilesUnderData().empty());
}

// The decoder accepts only what the encoder would write. "%41" is refused because a plain letter
// is never escaped, "a%2E" because a dot is escaped only at the start, and "%2e." because the hex
// digits are upper case.
TEST_F(Storage, NamesAreEscapedIntoTheStorageFolderAndBackExactly) {
  // "../../evil" shows the rules at work: the first dot becomes %2E, the second stays, each slash
  // becomes %2F, and the inner dots stay, which gives "%2E.%2F..%2Fevil". The percent sign is
  // escaped itself, so an escape can't be confused with a name that merely looks like one.
  const std::pair<std::string, std::string> cases[] = {
      {"u1.json", "u1.json"},
      {"../../evil", "%2E.%2F..%2Fevil"},  // inner dots stay: without a "/" they name nothing above
      {"..", "%2E."},
      {".hidden", "%2Ehidden"},
      {"a/b", "a%2Fb"},
      {"/etc/passwd", "%2Fetc%2Fpasswd"},
      {"50%", "50%25"},
      {"x@meta.json", "x%40meta.json"},  // can never pass for the sidecar of "x"
      {"\xd9\x84", "%D9%84"},
  };
  for (const auto& [name, escaped] : cases) {
    EXPECT_EQ(LocalCloudStorage::EscapeName(name), escaped) << name;
    EXPECT_EQ(LocalCloudStorage::UnescapeName(escaped), name) << escaped;
  }
  // Only the one spelling decodes, so two file names never mean one object.
  for (const char* bad : {"%2e.", "%41", "a%2E", "a%2", "a%", "a/b", ".x", "", "%ZZ"})
    EXPECT_EQ(LocalCloudStorage::UnescapeName(bad), std::nullopt) << bad;
}

TEST_F(Storage, NamesThatClimbOutStayInside) {
  for (const char* name : {"../../evil", "../settings.db", "/tmp/evil", "..", "."}) {
    auto put = storage().PutBytesAsync(name, "x", {});
    Finish(put);
    EXPECT_TRUE(put.isSucceeded()) << name << ": " << put.error();
    auto back = storage().GetBytesAsync(name);
    Finish(back);
    EXPECT_EQ(back.result(), "x") << name;
  }
  // Taken literally from cloud/storage, "../../evil" would lead to the data folder itself and
  // "../settings.db" to cloud; either file would fail this check of the path's beginning.
  for (const std::string& file : FilesUnderData()) EXPECT_EQ(file.rfind("cloud/storage/", 0), 0u) << file;
  EXPECT_FALSE(fs::exists(dir_.path().parent_path() / "evil"));
  EXPECT_EQ(FilesUnderData().size(), 10u);  // five objects, five sidecars
}

TEST_F(Storage, UnusableNamesAreRefusedBeforeAnyWork) {
  // 1025 bytes is one over the general limit. The 100 slashes are well below it, but each is
  // escaped to three characters, and the resulting 300 are too many for the local storage.
  const std::pair<std::string, std::string> cases[] = {
      {"", "an object needs a name"},
      {"a\nb", "object names may not hold line breaks"},
      {std::string(1025, 'a'), "object names are at most 1024 bytes"},
      {std::string(100, '/'),
       "the object name \"" + std::string(100, '/') + "\" is too long for the local storage"},
  };
  for (const auto& [name, reason] : cases) {
    auto put = storage().PutBytesAsync(name, "x", {});
    // Checked without waiting: the task has to be faulted already when the call returns.
    EXPECT_TRUE(put.isFaulted());
    EXPECT_EQ(put.error(), reason);
  }
}

TEST_F(Storage, PlannedFaultsAndHeldTasks) {
  LocalServices::faults().failNext("storage.put", "quota exceeded");
  auto failed = storage().PutBytesAsync("u1.json", "[]", Profile());
  Finish(failed);
  EXPECT_EQ(failed.error(), "quota exceeded");
  EXPECT_TRUE(FilesUnderData().empty());  // a failed upload stores nothing

  LocalServices::faults().cancelNext("storage.get");
  auto cancelled = storage().GetBytesAsync("u1.json");
  Finish(cancelled);
  EXPECT_TRUE(cancelled.isCanceled());

  auto gate = LocalServices::faults().holdNext("storage.put");
  auto held = storage().PutBytesAsync("u1.json", "[]", Profile());
  auto behind = storage().GetBytesAsync("u1.json");  // same worker: waits its turn
  // Makes sure that the worker is stopped inside the upload; only then do the two checks below
  // show that the gate holds it and the download behind it.
  ASSERT_TRUE(gate->WaitUntilReached(kTaskTimeout));
  EXPECT_FALSE(held.isCompleted());
  EXPECT_FALSE(behind.isCompleted());
  gate->Open();
  // The download runs after the held upload, so its end means that both are done, and it reads
  // what that upload has just stored.
  Finish(behind);
  EXPECT_TRUE(held.isSucceeded());
  EXPECT_EQ(behind.result(), "[]");
}

TEST_F(Storage, ADelayCountedInDrainsHoldsTheTaskThatLong) {
  LocalServices::faults().delayNextByDrains("storage.put", 2);
  auto put = storage().PutBytesAsync("u1.json", "[]", {});
  MainThread::Drain();
  // A wait of zero only asks whether the task has ended. One of the two drains has passed, so it
  // must not have.
  EXPECT_FALSE(put.Wait(std::chrono::milliseconds(0)));
  MainThread::Drain();
  // The second drain releases the task, but the worker still needs time to run it, hence a real
  // wait.
  Finish(put);
  EXPECT_TRUE(put.isSucceeded());
}

TEST_F(Storage, ShuttingDownEndsQueuedTasksCancelled) {
  auto gate = LocalServices::faults().holdNext("storage.put");
  auto held = storage().PutBytesAsync("a", "1", {});
  auto queued = storage().PutBytesAsync("b", "2", {});
  ASSERT_TRUE(gate->WaitUntilReached(kTaskTimeout));
  services_.reset();  // opens the gate, lets the running task end, cancels the rest
  // The task handles outlive the services, so their results can still be read after the reset.
  EXPECT_TRUE(held.isSucceeded());
  EXPECT_TRUE(queued.isCanceled());
  EXPECT_EQ(queued.error(), "the service stopped before the task ran");
}

TEST_F(Storage, UnreadableMetadataFallsBackToDefaults) {
  Finish(storage().PutBytesAsync("u1.json", "[]", Profile()));
  // Only the sidecar is overwritten; the object itself stays whole.
  ASSERT_TRUE(FileIO::WriteFileAtomically(
      (fs::path(services().localStorage().folder()) / "u1.json@meta.json").string(), "{not json"));
  LogCapture log;
  auto meta = storage().GetMetadataAsync("u1.json");
  Finish(meta);
  ASSERT_TRUE(meta.isSucceeded());
  EXPECT_EQ(meta.result().contentType, "application/octet-stream");
  // The size is still right, 2 for "[]", although the sidecar can't be read, so it doesn't depend
  // on it.
  EXPECT_EQ(meta.result().sizeBytes, 2);
  // The parser's own words follow the bracket and are not compared.
  EXPECT_TRUE(log.containsText("STORAGE: the metadata of \"u1.json\" is unreadable ("));
}

}  // namespace
}  // namespace engine
