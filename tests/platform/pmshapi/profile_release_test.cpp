// The profile released while idle: closed with SQLite unloaded, opened again as the file is then, and
// kept open while a write waits for it.
#include <gtest/gtest.h>
#include <pm/pmshapi.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "pmshapi/shl.h"

namespace {

namespace fs = std::filesystem;
using pmtest::ScopedEnv;

// The reporter is a plain function without a context argument, so it reaches the running test's
// list through this pointer. It is null outside a test.
std::vector<std::string>* gReports = nullptr;

void RecordReport(const char* text) {
  if (gReports) gReports->push_back(text);
}

class ProfileRelease : public testing::Test {
 protected:
  // mkdtemp writes the final name into its argument, so the pattern must be a writable array. The
  // environment variable is set before the test makes its first profile call, which therefore uses
  // the new path.
  ProfileRelease() {
    char pattern[] = "/tmp/pm-profile-release-test-XXXXXX";
    dir_ = mkdtemp(pattern);
    path_ = dir_ / "profile.sqlite";
    env_ = std::make_unique<ScopedEnv>("PM_PROFILE", path_.c_str());
    gReports = &reports_;
    pm::shl::SetProfileProblemReporter(RecordReport);
  }
  // The reporter and the pointer go before reports_ is destroyed, so a late report cannot write to
  // a dead list.
  ~ProfileRelease() override {
    pm::shl::SetProfileProblemReporter(nullptr);
    gReports = nullptr;
    env_.reset();
    fs::remove_all(dir_);
  }

  // Gives "missing" when there is no such key. Values longer than 63 characters are cut to the
  // buffer.
  static std::string Read(PCSZ key) {
    char text[64] = "";
    PrfQueryProfileString(HINI_USERPROFILE, "App", key, "missing", text, sizeof text);
    return text;
  }

  // The value as another program reading the file sees it.
  std::string InFile(const char* key) {
    // Reads with a connection of its own, past the profile functions, so it sees what is stored
    // and not what they may still hold. A file that cannot be opened gives "unreadable", an absent
    // key "missing".
    sqlite3* db = nullptr;
    std::string value = "unreadable";
    if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_busy_timeout(db, 5000);
      sqlite3_stmt* statement = nullptr;
      sqlite3_prepare_v2(db, "SELECT value FROM profile WHERE app = 'App' AND key = ?", -1, &statement,
                         nullptr);
      sqlite3_bind_text(statement, 1, key, -1, SQLITE_STATIC);
      // The blob can be read as a C string because profile strings are stored with their NUL.
      value = sqlite3_step(statement) == SQLITE_ROW
                  ? reinterpret_cast<const char*>(sqlite3_column_blob(statement, 0))
                  : "missing";
      sqlite3_finalize(statement);
    }
    // SQLite hands out a handle even when opening fails, so it is closed on both paths.
    sqlite3_close(db);
    return value;
  }

  fs::path dir_, path_;
  std::unique_ptr<ScopedEnv> env_;
  std::vector<std::string> reports_;
};

TEST_F(ProfileRelease, ClosesTheFileAndTheNextUseReadsItAsItIsThen) {
  ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "App", "Key", "first"));
  ASSERT_TRUE(fs::exists(path_.string() + "-wal")) << "an open profile keeps its write-ahead log";
  pm::shl::ReleaseProfile();
  EXPECT_FALSE(fs::exists(path_.string() + "-wal")) << "the last connection took its log with it";

  // Another program puts a profile of its own in the file's place.
  fs::path other = dir_ / "other.sqlite";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
  // The value must end in a zero byte, as the profile's own strings do: "second" plus x'00' is 7
  // bytes.
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE profile (app TEXT NOT NULL, key TEXT NOT NULL, value BLOB NOT NULL, "
                         "PRIMARY KEY (app, key)) WITHOUT ROWID;"
                         "INSERT INTO profile VALUES ('App', 'Key', CAST('second' AS BLOB) || x'00');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  // A connection left open would go on reading the replaced file, so finding "second" proves that
  // the profile was opened anew.
  fs::rename(other, path_);

  EXPECT_EQ(Read("Key"), "second");
  ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "App", "Key", "third"));
  pm::shl::ReleaseProfile();
  EXPECT_EQ(InFile("Key"), "third");
  EXPECT_TRUE(reports_.empty());
}

TEST_F(ProfileRelease, AProblemFoundBeforeIsNotReportedAgain) {
  // A hundred values of 3000 bytes take about 300,000 bytes, well past the range overwritten
  // below, bytes 12288 to 24575.
  std::string value(3000, 'v');
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "App", std::to_string(i).c_str(), value.c_str()));
  }
  // Closing moves the log into the main file first; otherwise intact pages could still be read
  // from the log.
  pm::shl::ReleaseProfile();
  {
    std::fstream file(path_, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(4096 * 3);
    for (int i = 0; i < 4096 * 3; ++i) file.put(static_cast<char>(0xA5));
  }
  // Each round opens the profile afresh and meets the same damage, yet one report is expected in
  // total.
  for (int round = 0; round < 3; ++round) {
    EXPECT_FALSE(PrfWriteProfileString(HINI_USERPROFILE, "App", "New", "value"));
    pm::shl::ReleaseProfile();
  }
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find("damaged"), std::string::npos) << reports_[0];
}

TEST_F(ProfileRelease, AWriteWaitingForAnotherProgramsLockKeepsTheProfileOpenUntilStored) {
  ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "App", "Key", "before"));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  // The write succeeds although the lock keeps it from the file. The release that follows must not
  // drop it, which the next read checks.
  EXPECT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "App", "Key", "after"));
  pm::shl::ReleaseProfile();
  EXPECT_EQ(Read("Key"), "after");
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);

  bool stored = false;
  // Polls for up to 400 times 50 ms, about 20 seconds, because the waiting write is stored at some
  // moment after the lock goes.
  for (int tries = 0; tries < 400 && !stored; ++tries) {
    stored = InFile("Key") == "after";
    if (!stored) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(stored) << "the write never reached the file";
  pm::shl::ReleaseProfile();
  EXPECT_EQ(Read("Key"), "after");
  EXPECT_TRUE(reports_.empty());
}

}  // namespace
