/*
 * Tests a key/value settings store that holds its changes in memory and writes them to an SQLite
 * file on Save or Close. The usual path is to open a store, change it, end it, and open the same
 * file with a second store to see what reached the disk. Two tables drive this, one of ordinary
 * sessions and one of damaged files. Single tests cover stores without a usable file, a file
 * locked by another connection, and two stores sharing one file.
 */
#include "engine/platform/settings_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/platform/log.h"
#include "tests/support/scratch_dir.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

// How a session with the store ends before it is opened again.
enum class Ending { Save, Close, Crash };

// One row of the session table: the changes made to a new store, the way it ends, and the checks
// on a second store opened on the same file. The checks receive a const store, so they can read
// but not repair it.
struct Scenario {
  const char* name;
  std::function<void(SettingsStore&)> firstSession;
  Ending ending;
  std::function<void(const SettingsStore&)> afterReopen;
};

// Its quotes and SQL words would change a statement built by joining text, so it shows that keys
// are treated as plain data.
const std::string kQuoteKey = "it's a \"key\"; DROP TABLE settings; --";
const std::string kArabicKey = "\xd8\xa7\xd9\x84\xd9\x84\xd8\xba\xd8\xa9";  // "اللغة"

const Scenario kScenarios[] = {
    {"IntegerAndTextSurviveASave",
     [](SettingsStore& s) {
       s.SetInt("EnableSound", 0);
       s.SetString("PlayerName", "Guest");
     },
     Ending::Save,
     [](const SettingsStore& s) {
       // The default of 1 differs from the stored 0, so a lost key cannot pass for the stored
       // value.
       EXPECT_EQ(s.GetInt("EnableSound", 1), 0);
       EXPECT_EQ(s.GetString("PlayerName"), "Guest");
     }},
    {"OverwriteKeepsTheLastValueAndItsKind",
     [](SettingsStore& s) {
       s.SetInt("k", 1);
       s.SetInt("k", 2);
       s.SetString("t", "old");
       s.SetInt("t", 7);  // a key holds one value: the integer replaces the text
     },
     Ending::Save,
     [](const SettingsStore& s) {
       EXPECT_EQ(s.GetInt("k"), 2);
       EXPECT_EQ(s.GetInt("t"), 7);
       EXPECT_EQ(s.GetString("t", "none"), "none");
     }},
    {"DeletedKeysStayDeleted",
     [](SettingsStore& s) {
       s.SetInt("keep", 1);
       s.SetInt("drop", 2);
       // Puts "drop" into the file first, so the later delete has to remove a stored row and not
       // just a pending value.
       s.Save();
       s.DeleteKey("drop");
     },
     Ending::Save,
     [](const SettingsStore& s) {
       EXPECT_TRUE(s.HasKey("keep"));
       EXPECT_FALSE(s.HasKey("drop"));
       EXPECT_EQ(s.GetInt("drop", -1), -1);
     }},
    {"DeleteAllEmptiesTheFile",
     [](SettingsStore& s) {
       s.SetInt("a", 1);
       s.SetString("b", "x");
       // Saved first for the same reason: DeleteAll has to clear rows that are already on disk.
       s.Save();
       s.DeleteAll();
     },
     Ending::Save,
     [](const SettingsStore& s) {
       EXPECT_FALSE(s.HasKey("a"));
       EXPECT_FALSE(s.HasKey("b"));
     }},
    {"ACleanCloseSavesWithoutAnExplicitSave", [](SettingsStore& s) { s.SetInt("CurrentLanguage", 1); },
     Ending::Close, [](const SettingsStore& s) { EXPECT_EQ(s.GetInt("CurrentLanguage"), 1); }},
    {"ACrashLosesOnlyWhatWasNotSaved",
     [](SettingsStore& s) {
       s.SetInt("saved", 1);
       s.SetString("PlayerId", "first");
       s.Save();
       // All changes from here on are pending when the store is abandoned. The file keeps 1 and
       // "first": neither the new values nor the delete may reach it.
       s.SetInt("saved", 2);
       s.SetString("PlayerId", "second");
       s.SetInt("unsaved", 3);
       s.DeleteKey("PlayerId");
     },
     Ending::Crash,
     [](const SettingsStore& s) {
       EXPECT_EQ(s.GetInt("saved"), 1);
       EXPECT_EQ(s.GetString("PlayerId"), "first");
       EXPECT_FALSE(s.HasKey("unsaved"));
     }},
    {"ACrashBeforeAnySaveLeavesAnEmptyStore", [](SettingsStore& s) { s.SetInt("x", 1); }, Ending::Crash,
     [](const SettingsStore& s) { EXPECT_FALSE(s.HasKey("x")); }},
    {"QuotesAndUnicodeInKeysAndValuesAreStoredAsGiven",
     [](SettingsStore& s) {
       s.SetString(kQuoteKey, "'); DELETE FROM settings; --");
       s.SetString(kArabicKey, "\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a");
       // The empty string is a key like others, and the explicit length below keeps the NUL inside
       // the value.
       s.SetInt("", 5);
       s.SetString("nul", std::string("a\0b", 3));
     },
     Ending::Save,
     [](const SettingsStore& s) {
       EXPECT_EQ(s.GetString(kQuoteKey), "'); DELETE FROM settings; --");
       EXPECT_EQ(s.GetString(kArabicKey), "\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a");
       EXPECT_EQ(s.GetInt(""), 5);
       EXPECT_EQ(s.GetString("nul"), std::string("a\0b", 3));
     }},
};

class SettingsStoreScenario : public ::testing::TestWithParam<Scenario> {};

TEST_P(SettingsStoreScenario, HoldsAfterReopening) {
  testing_support::ScratchDir dir;
  const std::string path = (dir.path() / SettingsStore::kFileName).string();
  {
    // The block destroys this store before the file is opened again.
    SettingsStore store;
    ASSERT_TRUE(store.Open(path));
    GetParam().firstSession(store);
    switch (GetParam().ending) {
      case Ending::Save:
        ASSERT_TRUE(store.Save());
        // Abandon drops what is pending without writing. Closing here instead would save once more
        // and could hide a Save that wrote nothing.
        store.Abandon();
        break;
      case Ending::Close:
        store.Close();
        break;
      case Ending::Crash:
        // To the file this looks like a program that died: no save took place after the session's
        // own.
        store.Abandon();
        break;
    }
  }
  SettingsStore reopened;
  ASSERT_TRUE(reopened.Open(path));
  GetParam().afterReopen(reopened);
}

// The row names become test names, so they have to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Scenarios, SettingsStoreScenario, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsStore, ValuesOfTheOtherKindOrMissingGiveTheDefault) {
  SettingsStore store;  // never opened: memory only
  store.SetString("name", "x");
  store.SetInt("count", 3);
  // Kinds are not converted: text read as an integer gives the default, just as a missing key
  // does.
  EXPECT_EQ(store.GetInt("name", 9), 9);
  EXPECT_EQ(store.GetString("count", "d"), "d");
  EXPECT_EQ(store.GetInt("missing", 4), 4);
  EXPECT_TRUE(store.Save());  // nothing to write to is not a failure
}

// A few hundred keys, so the file spans several pages and damage can land past the header.
void WriteManyKeys(const std::string& path) {
  SettingsStore store;
  ASSERT_TRUE(store.Open(path));
  // 400 values of 100 bytes make 40000 bytes, well past offset 12288, where the damage done by
  // DamagedPages ends.
  for (int i = 0; i < 400; ++i)
    store.SetString("key" + std::to_string(i), std::string(100, char('a' + i % 26)));
  ASSERT_TRUE(store.Save());
  store.Abandon();
}

// Runs SQL through a plain SQLite connection, creating the file if needed, so a table can be laid
// out in ways the store would not choose. sqlite3_exec accepts several statements in one text,
// which the trigger row relies on.
void Sql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// A way to spoil the file at the given path before the tested store opens it.
struct Damage {
  const char* name;
  std::function<void(const std::string&)> apply;
};

const Damage kDamages[] = {
    {"NotADatabase",
     [](const std::string& path) {
       std::ofstream(path, std::ios::binary) << "this is not a database at all, just text";
     }},
    {"TruncatedHeader",
     [](const std::string& path) {
       WriteManyKeys(path);
       // SQLite's file header is 100 bytes long, so 50 cut it in half.
       fs::resize_file(path, 50);
     }},
    {"DamagedPages",
     [](const std::string& path) {
       WriteManyKeys(path);
       std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
       // Bytes 4096 to 12287 are overwritten. The header before them stays whole, so the file
       // still looks like a database until later pages are read.
       f.seekp(4096);
       std::string junk(8192, '\xff');
       f.write(junk.data(), std::streamsize(junk.size()));
     }},
    // Readable by SQLite but not laid out as a settings store: each save would fail, or
    // take the values and lose them.
    {"WrongColumns", [](const std::string& path) { Sql(path, "CREATE TABLE settings (k TEXT, v TEXT)"); }},
    {"ColumnThatRefusesEveryInsert",
     [](const std::string& path) {
       // `owner` may not be null and has no default, so an insert that names just key and value
       // fails although both of those columns are present.
       Sql(path, "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value, owner TEXT NOT NULL)");
     }},
    {"KeyWithoutPrimaryKey",
     [](const std::string& path) { Sql(path, "CREATE TABLE settings (key TEXT, value)"); }},
    {"TriggerThatBlocksWrites",
     [](const std::string& path) {
       // The columns are right here, so looking at the table layout alone would not reveal that
       // inserts are aborted.
       Sql(path,
           "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value);"
           "CREATE TRIGGER no BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'read only'); END");
     }},
};

class SettingsStoreDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(SettingsStoreDamage, IsMovedAsideAndAFreshStoreIsUsed) {
  testing_support::ScratchDir dir;
  const std::string path = (dir.path() / SettingsStore::kFileName).string();
  GetParam().apply(path);
  // Measured before Open, while the damaged file is still at its own path.
  const auto damagedSize = fs::file_size(path);

  // Created before Open, because the move is reported during that call.
  LogCapture log;
  SettingsStore store;
  ASSERT_TRUE(store.Open(path));
  // The larger damaged files did hold "key1", so this shows that the store starts empty and not
  // with rescued values.
  EXPECT_FALSE(store.HasKey("key1"));

  // The end of the new name is not fixed, so the moved file is found by its prefix; exactly one
  // may exist.
  std::vector<fs::path> aside;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    if (entry.path().filename().string().rfind("settings.db.corrupt-", 0) == 0) aside.push_back(entry.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(fs::file_size(aside[0]), damagedSize);  // kept as it was, for whoever wants to look

  auto errors = log.messages(LogLevel::Error);
  // One error covers the whole recovery. The reason in parentheses depends on the damage, so the
  // checks compare the text around it.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("SETTINGS: " + path + " is unreadable (", 0), 0u) << errors[0];
  EXPECT_NE(errors[0].find("; moved it to " + aside[0].string() + " and started a fresh store"),
            std::string::npos)
      << errors[0];

  // The fresh store is a real one: it saves and reopens.
  store.SetInt("after", 1);
  ASSERT_TRUE(store.Save());
  store.Abandon();
  SettingsStore again;
  ASSERT_TRUE(again.Open(path));
  EXPECT_EQ(again.GetInt("after"), 1);
}

INSTANTIATE_TEST_SUITE_P(Damages, SettingsStoreDamage, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsStore, AFolderThatCannotBeCreatedKeepsTheStoreInMemoryAndSaysSo) {
  testing_support::ScratchDir dir;
  std::ofstream(dir.path() / "file") << "x";
  const std::string path = (dir.path() / "file" / "settings.db").string();  // a file where a folder should be
  LogCapture log;
  SettingsStore store;
  // Unlike a store that was never opened, this one was asked to use a file and could not, so its
  // Save below has to report failure.
  EXPECT_FALSE(store.Open(path));
  store.SetInt("k", 1);
  EXPECT_EQ(store.GetInt("k"), 1);
  EXPECT_FALSE(store.Save());  // values are not on disk: saying otherwise would lie
  ASSERT_EQ(log.messages(LogLevel::Error).size(), 1u);
  EXPECT_TRUE(log.containsText("SETTINGS: cannot create " + path + ": "));
}

TEST(SettingsStore, AFileLockedByAnotherProgramIsLeftAlone) {
  testing_support::ScratchDir dir;
  const std::string path = (dir.path() / SettingsStore::kFileName).string();
  {
    // The block ends this store before the other connection asks for its lock.
    SettingsStore first;
    ASSERT_TRUE(first.Open(path));
    first.SetInt("kept", 1);
    ASSERT_TRUE(first.Save());
  }
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // EXCLUSIVE takes the lock at once, whereas a plain BEGIN would wait until the first statement
  // that needs one.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

  LogCapture log;
  SettingsStore store;
  EXPECT_FALSE(store.Open(path));  // waits out the busy timeout, then gives up
  // A locked file is not a damaged one: the message differs, and the file must stay where it is,
  // since another program is using it.
  EXPECT_TRUE(log.containsText("SETTINGS: " + path + " is in use by another program ("));
  // The lock has to be released before `again` opens the file, or that would fail as well.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1u);  // nothing moved aside
  SettingsStore again;
  ASSERT_TRUE(again.Open(path));
  EXPECT_EQ(again.GetInt("kept"), 1);
}

TEST(SettingsStore, AnotherConnectionSeesOnlySavedValues) {
  testing_support::ScratchDir dir;
  const std::string path = (dir.path() / SettingsStore::kFileName).string();
  SettingsStore store;
  ASSERT_TRUE(store.Open(path));
  store.SetInt("a", 1);

  // Opens a new connection for each count, so it sees what is committed to the file and nothing
  // held in the store's memory. -1 marks a query that gave no row, such as one on a missing table.
  auto countRows = [&] {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM settings", -1, &stmt, nullptr);
    int n = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
    // The statement has to be finalised first, because sqlite3_close refuses to close a connection
    // that still has one.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return n;
  };
  // 0 and not -1: opening the store has already created the table, while the value set above is
  // still pending.
  EXPECT_EQ(countRows(), 0);
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(countRows(), 1);
}

// Two copies of the program on one data folder: each save writes only its own changes.
TEST(SettingsStore, TwoStoresOnOneFileKeepEachOthersChanges) {
  testing_support::ScratchDir dir;
  const std::string path = (dir.path() / SettingsStore::kFileName).string();
  {
    SettingsStore setup;
    ASSERT_TRUE(setup.Open(path));
    setup.SetInt("EnableSound", 1);
    setup.SetString("Gone", "soon");
    ASSERT_TRUE(setup.Save());
  }
  SettingsStore first, second;
  // Both stores open before either one changes anything, so both start from EnableSound = 1 and a
  // "Gone" that still exists.
  ASSERT_TRUE(first.Open(path));
  ASSERT_TRUE(second.Open(path));
  first.SetString("PlayerName", "Salma");
  first.SetInt("Both", 1);
  second.SetInt("CurrentLanguage", 1);
  second.SetInt("Both", 2);
  // `first` was opened while "Gone" was in the file and saves after `second`, so its save must not
  // bring the key back.
  second.DeleteKey("Gone");
  ASSERT_TRUE(second.Save());
  ASSERT_TRUE(first.Save());  // last: its "Both" wins, and it erases nothing it did not change
  first.Close();
  second.Close();

  SettingsStore after;
  ASSERT_TRUE(after.Open(path));
  EXPECT_EQ(after.GetString("PlayerName"), "Salma");
  EXPECT_EQ(after.GetInt("CurrentLanguage"), 1);
  EXPECT_EQ(after.GetInt("EnableSound"), 1);
  // Each store wrote its own "Both"; `second` saved 2, then `first` saved 1 over it.
  EXPECT_EQ(after.GetInt("Both"), 1);
  EXPECT_FALSE(after.HasKey("Gone"));

  // DeleteAll is a request to forget everything, the other copy's keys included.
  after.DeleteAll();
  // Set after DeleteAll and before the save, so one save has to clear the old rows and still keep
  // this key.
  after.SetInt("fresh", 1);
  ASSERT_TRUE(after.Save());
  after.Close();
  SettingsStore last;
  ASSERT_TRUE(last.Open(path));
  EXPECT_FALSE(last.HasKey("PlayerName"));
  EXPECT_EQ(last.GetInt("fresh"), 1);
}

}  // namespace
}  // namespace engine
