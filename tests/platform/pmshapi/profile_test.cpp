// The user profile: values, strings and numbers, its file, damage, crashes and concurrent writers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pm/pmshapi.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "pmshapi/shl.h"

namespace {

namespace fs = std::filesystem;
using pmtest::Channel;
using pmtest::Child;
using pmtest::ScopedEnv;

// Leads RecordReport, a plain function without access to the fixture, to the running test's
// reports_. The constructor sets it and the destructor clears it; while it is null, reports are
// dropped.
std::vector<std::string>* gReports = nullptr;

void RecordReport(const char* text) {
  if (gReports) gReports->push_back(text);
}

// Each test has a profile of its own in a fresh directory, in a folder that does not exist yet.
class Profile : public testing::Test {
 protected:
  Profile() {
    char pattern[] = "/tmp/pm-profile-test-XXXXXX";
    // mkdtemp fills in the X characters of the array itself and creates the directory. The folder
    // "sub" is only named here, so the first write has to create it.
    dir_ = mkdtemp(pattern);
    path_ = dir_ / "sub" / "profile.sqlite";
    env_ = std::make_unique<ScopedEnv>("PM_PROFILE", path_.c_str());
    gReports = &reports_;
    pm::shl::SetProfileProblemReporter(RecordReport);
  }
  ~Profile() override {
    // The reporter goes before the list it fills, and the environment is restored before the
    // directory is removed.
    pm::shl::SetProfileProblemReporter(nullptr);
    gReports = nullptr;
    env_.reset();
    fs::remove_all(dir_);
  }

  // Points the process at another file, so that the connection to the profile is closed.
  void LeaveProfile() {
    // The variable changes only for the length of this method; the query is what makes the profile
    // code look at the new path. Tests call this before they inspect, damage or hand over the
    // file, so that no open connection still holds part of its content.
    ScopedEnv elsewhere("PM_PROFILE", (dir_ / "elsewhere.sqlite").c_str());
    LONG ignored = PrfQueryProfileInt(HINI_USERPROFILE, "x", "y", 0);
    (void)ignored;
  }

  // Returns the whole content, NUL bytes included; a file that cannot be opened gives an empty
  // string.
  static std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir_;
  fs::path path_;
  std::unique_ptr<ScopedEnv> env_;
  std::vector<std::string> reports_;
};

// Reads a value, or a list when a name is null. The buffer is filled with 0xEE beforehand, so
// bytes the call did not write can be recognised. Without `result` a failure gives an empty
// vector; with it the buffer comes back even on failure, cut to the size the call reported, so
// that partial copies can be checked.
std::vector<unsigned char> Query(PCSZ app, PCSZ key, ULONG capacity = 256, BOOL* result = nullptr) {
  std::vector<unsigned char> buffer(capacity, 0xEE);
  ULONG size = capacity;
  BOOL ok = PrfQueryProfileData(HINI_USERPROFILE, app, key, buffer.data(), &size);
  if (result) *result = ok;
  if (!ok && !result) return {};
  buffer.resize(size);
  return buffer;
}

// Copies by the string's length, so NUL bytes inside the text are kept.
std::vector<unsigned char> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

TEST_F(Profile, StoresBytesUnderApplicationAndKey) {
  unsigned char record[44];
  // The products wrap at 256, for example 7 * 37 = 259 gives 3, so the bytes do not simply count
  // up. Byte 5 is then set to zero so that a NUL lies within the data: a copy that treated it as
  // text would stop there.
  for (size_t i = 0; i < sizeof record; ++i) record[i] = static_cast<unsigned char>(i * 37);
  record[5] = 0;
  ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "Quorvel", "Settings", record, sizeof record));
  ULONG size = 0;
  ASSERT_TRUE(PrfQueryProfileSize(HINI_USERPROFILE, "Quorvel", "Settings", &size));
  EXPECT_EQ(size, 44u);
  EXPECT_EQ(Query("Quorvel", "Settings"), std::vector<unsigned char>(record, record + 44));
  // The three profile handles name the one profile.
  for (HINI hini : {HINI_PROFILE, HINI_SYSTEMPROFILE}) {
    size = 0;
    EXPECT_TRUE(PrfQueryProfileSize(hini, "Quorvel", "Settings", &size));
    EXPECT_EQ(size, 44u);
  }
  // A handle that is none of the three names is refused, although the value exists.
  EXPECT_FALSE(PrfQueryProfileSize(12345, "Quorvel", "Settings", &size));

  // Replacing, a value of no bytes, and names that differ in case only.
  ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "Quorvel", "Settings", record, 3));
  EXPECT_EQ(Query("Quorvel", "Settings"), std::vector<unsigned char>(record, record + 3));
  ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "Quorvel", "Empty", record, 0));
  ASSERT_TRUE(PrfQueryProfileSize(HINI_USERPROFILE, "Quorvel", "Empty", &size));
  EXPECT_EQ(size, 0u);
  ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "quorvel", "settings", record, 1));
  // Still 3 bytes: the write of 1 byte just above went to a separate entry, because names are
  // compared with their case.
  EXPECT_EQ(Query("Quorvel", "Settings").size(), 3u);

  // Missing values leave the buffer alone.
  BOOL ok = TRUE;
  // Passing `ok` makes Query hand back the buffer despite the failure; four bytes of 0xEE show
  // that neither the buffer nor the size was touched.
  std::vector<unsigned char> missing = Query("Quorvel", "Nothing", 4, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(missing, std::vector<unsigned char>(4, 0xEE));
  EXPECT_FALSE(PrfQueryProfileSize(HINI_USERPROFILE, "Nobody", "Settings", &size));
}

TEST_F(Profile, ABufferTooSmallGetsWhatFitsAndFalse) {
  ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "App", "Key", const_cast<char*>("0123456789"), 10));
  BOOL ok = TRUE;
  // Four of the ten bytes arrive together with FALSE, so a caller can tell a cut value from a
  // whole one. Data, unlike strings, gets no terminating NUL within the buffer.
  EXPECT_EQ(Query("App", "Key", 4, &ok), Bytes("0123"));
  EXPECT_FALSE(ok);
  EXPECT_EQ(Query("App", "Key", 10, &ok), Bytes("0123456789"));
  EXPECT_TRUE(ok);
}

TEST_F(Profile, NullDataDeletesTheKeyAndANullKeyTheApplication) {
  for (const char* key : {"One", "Two"}) {
    ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "Doomed", key, "x"));
    ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "Kept", key, "y"));
  }
  ULONG size;
  ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "Doomed", "One", nullptr, 0));
  EXPECT_FALSE(PrfQueryProfileSize(HINI_USERPROFILE, "Doomed", "One", &size));
  EXPECT_TRUE(PrfQueryProfileSize(HINI_USERPROFILE, "Doomed", "Two", &size));
  ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "Doomed", "Two", nullptr));
  EXPECT_FALSE(PrfQueryProfileSize(HINI_USERPROFILE, "Doomed", "Two", &size));
  ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "Doomed", "Three", "z"));
  ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "Doomed", nullptr, nullptr, 0));
  EXPECT_FALSE(PrfQueryProfileSize(HINI_USERPROFILE, "Doomed", "Three", &size));
  // An application whose last key has gone no longer exists: asking for its key list fails instead
  // of giving an empty list.
  EXPECT_FALSE(PrfQueryProfileSize(HINI_USERPROFILE, "Doomed", nullptr, &size));
  EXPECT_TRUE(PrfQueryProfileSize(HINI_USERPROFILE, "Kept", "One", &size));
  EXPECT_TRUE(PrfQueryProfileSize(HINI_USERPROFILE, "Kept", "Two", &size));
  // Only the key may be null when writing; without an application name nothing is stored or
  // deleted.
  EXPECT_FALSE(PrfWriteProfileData(HINI_USERPROFILE, nullptr, "One", const_cast<char*>("x"), 1));
  EXPECT_FALSE(PrfWriteProfileString(HINI_USERPROFILE, nullptr, "One", "x"));
}

TEST_F(Profile, NullNamesListApplicationsAndKeys) {
  // Written out of order on purpose, so that the lists below show that names come back sorted.
  PrfWriteProfileString(HINI_USERPROFILE, "Beta", "k2", "v");
  PrfWriteProfileString(HINI_USERPROFILE, "Alpha", "k1", "v");
  PrfWriteProfileString(HINI_USERPROFILE, "Beta", "k1", "v");
  // Each name ends in a NUL and one more NUL ends the list: 6 + 5 + 1 = 12 bytes. The length is
  // given explicitly because a string built from the literal alone would end at the first NUL.
  EXPECT_EQ(Query(nullptr, nullptr), Bytes(std::string("Alpha\0Beta\0\0", 12)));
  EXPECT_EQ(Query("Beta", nullptr), Bytes(std::string("k1\0k2\0\0", 7)));
  ULONG size = 0;
  ASSERT_TRUE(PrfQueryProfileSize(HINI_USERPROFILE, "Beta", nullptr, &size));
  EXPECT_EQ(size, 7u);
  char list[64];
  EXPECT_EQ(PrfQueryProfileString(HINI_USERPROFILE, "Beta", nullptr, "none", list, sizeof list), 7u);
  EXPECT_EQ(std::string(list, 7), std::string("k1\0k2\0\0", 7));
}

// One call of PrfQueryProfileString. `result` counts the terminating NUL, so "hello" in a buffer
// of 16 gives 6.
struct StringCase {
  const char* name;
  const char* stored;  // nullptr: no such key
  const char* fallback;
  ULONG capacity;
  std::string text;
  ULONG result;
};

// GoogleTest finds this by argument lookup and prints the case's name; otherwise it would print
// the bytes of the struct.
void PrintTo(const StringCase& c, std::ostream* os) {
  *os << c.name;
}

class ProfileString : public Profile, public testing::WithParamInterface<StringCase> {};

TEST_P(ProfileString, IsCopiedWithItsNulWithinTheBuffer) {
  const StringCase& c = GetParam();
  if (c.stored) {
    ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "App", "Key", c.stored));
  }
  // One byte more than the call is told about, so that the last '#' shows a write beyond the
  // capacity.
  std::vector<char> buffer(c.capacity + 1, '#');
  EXPECT_EQ(PrfQueryProfileString(HINI_USERPROFILE, "App", "Key", c.fallback, buffer.data(), c.capacity),
            c.result);
  EXPECT_STREQ(buffer.data(), c.text.c_str());
  EXPECT_EQ(buffer[c.capacity], '#') << "wrote past the buffer";
  if (c.stored) {
    ULONG size = 0;
    ASSERT_TRUE(PrfQueryProfileSize(HINI_USERPROFILE, "App", "Key", &size));
    EXPECT_EQ(size, strlen(c.stored) + 1) << "stored with its NUL";
  }
}

// A cut text keeps its NUL: capacity 4 leaves "hel" and gives 4. The euro sign takes three bytes
// in UTF-8, so "ab" with it needs 6 bytes with the NUL. At capacity 5 only two of its three bytes
// would fit, so the whole character is dropped and the result is 3.
INSTANTIATE_TEST_SUITE_P(
    Profile, ProfileString,
    testing::Values(StringCase{"Stored", "hello", "dflt", 16, "hello", 6},
                    StringCase{"Missing", nullptr, "dflt", 16, "dflt", 5},
                    StringCase{"MissingWithoutDefault", nullptr, nullptr, 16, "", 1},
                    StringCase{"EmptyStored", "", "dflt", 16, "", 1},
                    StringCase{"CutToTheBuffer", "hello", "dflt", 4, "hel", 4},
                    StringCase{"DefaultCutToTheBuffer", nullptr, "default", 3, "de", 3},
                    StringCase{"CutBeforeASplitCharacter", "ab\xE2\x82\xAC", nullptr, 5, "ab", 3},
                    StringCase{"WholeCharacterFits", "ab\xE2\x82\xAC", nullptr, 6, "ab\xE2\x82\xAC", 6}),
    [](const testing::TestParamInfo<StringCase>& info) { return std::string(info.param.name); });

TEST_F(Profile, NumbersAreReadFromTheStoredText) {
  struct Row {
    const char* stored;
    LONG expected;
  };
  // Leading blanks are skipped and reading stops at the first character that is no digit. Text
  // without a number gives the caller's default, here -1, and a number out of range is held at the
  // nearest limit of LONG.
  const Row rows[] = {{"42", 42},
                      {"-7", -7},
                      {"  12abc", 12},
                      {"abc", -1},
                      {"", -1},
                      {"+5", 5},
                      {"99999999999", INT32_MAX},
                      {"-99999999999", INT32_MIN}};
  for (const Row& row : rows) {
    ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "App", "Number", row.stored));
    EXPECT_EQ(PrfQueryProfileInt(HINI_USERPROFILE, "App", "Number", -1), row.expected)
        << '"' << row.stored << '"';
  }
  EXPECT_EQ(PrfQueryProfileInt(HINI_USERPROFILE, "App", "Missing", 99), 99);
  // Written as data without a NUL, a number is still read.
  ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "App", "Raw", const_cast<char*>("123"), 3));
  EXPECT_EQ(PrfQueryProfileInt(HINI_USERPROFILE, "App", "Raw", -1), 123);
}

TEST_F(Profile, AMissingProfileIsCreatedForItsOwnerAlone) {
  // With an empty umask the modes seen below are exactly those the profile code asked for, not
  // ones the test's environment narrowed.
  mode_t old = umask(0);
  ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "App", "Key", "value"));
  umask(old);
  struct stat st;
  ASSERT_EQ(stat(path_.parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // The write-ahead log is there to be checked because the connection is still open; closing it
  // would remove the log.
  for (const fs::path& file : {path_, fs::path(path_.string() + "-wal")}) {
    ASSERT_EQ(stat(file.c_str(), &st), 0) << file;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
  }
  EXPECT_TRUE(reports_.empty());
}

// The mode of a file the user made is the user's choice; its log follows it.
TEST_F(Profile, AnExistingProfileKeepsItsModeAndItsLogFollowsIt) {
  fs::create_directories(path_.parent_path());
  { std::ofstream create(path_); }
  // The mode is set by chmod, which no umask narrows, and before the profile is first used. The
  // file is still empty, which SQLite accepts as a new database.
  chmod(path_.c_str(), 0640);
  ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "App", "Key", "value"));
  struct stat st;
  for (const fs::path& file : {path_, fs::path(path_.string() + "-wal")}) {
    ASSERT_EQ(stat(file.c_str(), &st), 0) << file;
    EXPECT_EQ(st.st_mode & 0777, 0640u) << file;
  }
}

// ---- Permissions -----------------------------------------------------------------------------------------

// What a user without write permission meets: the steps run in a child that, when the test runs as
// root (who writes whatever the modes say), gives up root for an ordinary user owning the files.
class ProfilePermissions : public Profile {
 protected:
  static constexpr uid_t kUser = 65534;

  // Stores one value and closes the connection, so that each child opens the file afresh under the
  // modes its test sets. As root it then hands everything to the ordinary user; the iterator does
  // not visit dir_ itself, hence the separate chown.
  void SetUp() override {
    ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "App", "Key", "stored"));
    LeaveProfile();
    if (geteuid() != 0) return;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir_)) {
      ASSERT_EQ(lchown(entry.path().c_str(), kUser, kUser), 0) << entry.path();
    }
    ASSERT_EQ(chown(dir_.c_str(), kUser, kUser), 0);
  }

  // Runs `step` as the files' owner in a child; its answer is 0 when all went as expected.
  static int AsOwner(const std::function<int()>& step) {
    Child child([&](Channel&) {
      // The group is changed first, because a process that has given up root may no longer change
      // it. The status 90 lies apart from the small numbers the steps return, so a failure here is
      // not taken for theirs.
      if (geteuid() == 0 && (setgid(kUser) != 0 || setuid(kUser) != 0)) return 90;
      return step();
    });
    return child.Join();
  }

  // Gives "missing" when the value cannot be read, which the tests tell apart from the "stored" of
  // SetUp.
  static std::string Stored() {
    char text[16] = "";
    PrfQueryProfileString(HINI_USERPROFILE, "App", "Key", "missing", text, sizeof text);
    return text;
  }

  bool Exists(const char* suffix) const { return fs::exists(path_.string() + suffix); }
};

TEST_F(ProfilePermissions, AReadOnlyProfileIsReadWithoutLogFilesAndIsWrittenOnceWritableAgain) {
  chmod(path_.c_str(), 0400);
  // The step runs in a child process, so the report it counts is in the child's copy of reports_.
  // The parent's list stays empty, and the second child below starts without any report. Each
  // return number names the check that failed.
  EXPECT_EQ(AsOwner([&] {
              if (Stored() != "stored") return 1;
              if (PrfWriteProfileString(HINI_USERPROFILE, "App", "Key", "changed")) return 2;
              if (Exists("-wal") || Exists("-shm")) return 3;
              return reports_.size() == 1 ? 0 : 4;
            }),
            0);
  // A run before this one opened it read-only and left read-only log files behind.
  for (const char* suffix : {"-wal", "-shm"}) {
    std::string companion = path_.string() + suffix;
    { std::ofstream create(companion); }
    chmod(companion.c_str(), 0400);
    // Files made by root would belong to root, and the ordinary user could then neither change
    // their mode nor open them.
    if (geteuid() == 0) ASSERT_EQ(chown(companion.c_str(), kUser, kUser), 0);
  }
  chmod(path_.c_str(), 0600);
  EXPECT_EQ(AsOwner([&] {
              if (!PrfWriteProfileString(HINI_USERPROFILE, "App", "Key", "changed")) return 1;
              if (Stored() != "changed") return 2;
              return reports_.empty() ? 0 : 3;
            }),
            0);
}

TEST_F(ProfilePermissions, AProfileInAReadOnlyDirectoryIsRead) {
  // The file itself stays writable, but no log can be created beside it, so reading has to work
  // without one.
  chmod(path_.parent_path().c_str(), 0500);
  EXPECT_EQ(AsOwner([&] {
              if (Stored() != "stored") return 1;
              if (PrfWriteProfileString(HINI_USERPROFILE, "App", "Key", "changed")) return 2;
              return reports_.size() == 1 ? 0 : 3;
            }),
            0);
  // Write permission comes back so that the destructor can remove the tree when the test does not
  // run as root.
  chmod(path_.parent_path().c_str(), 0700);
}

// The configuration directory cannot be made: the message gives that reason, not the missing file.
TEST_F(ProfilePermissions, AProfileWhoseDirectoryCannotBeMadeSaysWhy) {
  fs::remove_all(path_.parent_path());
  chmod(dir_.c_str(), 0500);
  EXPECT_EQ(AsOwner([&] {
              if (Stored() != "missing") return 1;
              if (reports_.size() != 1) return 2;
              if (reports_[0].find(strerror(EACCES)) == std::string::npos) return 3;
              return reports_[0].find(strerror(ENOENT)) == std::string::npos ? 0 : 4;
            }),
            0);
  chmod(dir_.c_str(), 0700);
}

struct LocationCase {
  const char* name;
  const char* xdg;  // below the test directory; nullptr unset; a relative value is ignored
  const char* home;
  const char* expected;
};

void PrintTo(const LocationCase& c, std::ostream* os) {
  *os << c.name;
}

class ProfileLocation : public Profile, public testing::WithParamInterface<LocationCase> {};

TEST_P(ProfileLocation, FollowsTheConfigurationDirectory) {
  const LocationCase& c = GetParam();
  // An absolute value is placed below the test's directory, while a relative one is passed on
  // unchanged to show that it is ignored.
  std::string xdg = c.xdg ? (c.xdg[0] == '/' ? (dir_.string() + c.xdg) : c.xdg) : "";
  std::string home = dir_.string() + c.home;
  // The fixture's PM_PROFILE would decide the location by itself, so it is unset to let the other
  // two variables count.
  ScopedEnv profile("PM_PROFILE", nullptr);
  ScopedEnv config("XDG_CONFIG_HOME", c.xdg ? xdg.c_str() : nullptr);
  ScopedEnv homeDir("HOME", home.c_str());
  ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "App", "Key", "here"));
  EXPECT_TRUE(fs::exists(dir_.string() + c.expected)) << c.expected;
  // Closes the connection to a file below the directory that the fixture is about to remove.
  LeaveProfile();
}

INSTANTIATE_TEST_SUITE_P(
    Profile, ProfileLocation,
    testing::Values(LocationCase{"Xdg", "/xdg", "/home", "/xdg/quorvel/profile.sqlite"},
                    LocationCase{"Home", nullptr, "/home", "/home/.config/quorvel/profile.sqlite"},
                    LocationCase{"RelativeXdgIgnored", "relative", "/home",
                                 "/home/.config/quorvel/profile.sqlite"}),
    [](const testing::TestParamInfo<LocationCase>& info) { return std::string(info.param.name); });

// ---- Damage ----------------------------------------------------------------------------------------------

enum class Damage { kNotADatabase, kDirectory, kFifo, kDamagedPage, kTableWithoutKey };

struct DamageCase {
  const char* name;
  Damage damage;
};

void PrintTo(const DamageCase& c, std::ostream* os) {
  *os << c.name;
}

class DamagedProfile : public Profile, public testing::WithParamInterface<DamageCase> {
 protected:
  // Puts something unusable in the profile's place. It returns void because the ASSERT macros
  // require that.
  void Damage() {
    fs::create_directories(path_.parent_path());
    switch (GetParam().damage) {
      case Damage::kNotADatabase: {
        std::ofstream out(path_, std::ios::binary);
        for (int i = 0; i < 200; ++i) out << "this is no database ";
        break;
      }
      case Damage::kDirectory: fs::create_directory(path_); break;
      // Opening a FIFO for reading normally blocks until a writer comes, so a profile code that
      // simply opened the path would hang here.
      case Damage::kFifo: ASSERT_EQ(mkfifo(path_.c_str(), 0644), 0); break;
      // Nothing makes the pair of app and key unique, so two rows already share one pair. The
      // table has the expected name and columns, and only its missing key tells it apart.
      case Damage::kTableWithoutKey: {
        // Another program's table of the same name: every write would add a row.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE profile (app TEXT, key TEXT, value BLOB);"
                               "INSERT INTO profile VALUES ('App', '0', 'one'), ('App', '0', 'two');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        break;
      }
      case Damage::kDamagedPage: {
        // A hundred values of about 3 KB spread the table over many pages, so that the overwritten
        // part lies within a much larger file.
        std::string value(3000, 'v');
        for (int i = 0; i < 100; ++i) {
          ASSERT_TRUE(
              PrfWriteProfileString(HINI_USERPROFILE, "App", std::to_string(i).c_str(), value.c_str()));
        }
        LeaveProfile();
        // A page still in the log would be read from there and would hide the damage done to the
        // file.
        ASSERT_FALSE(fs::exists(path_.string() + "-wal")) << "all pages are in the main file";
        std::fstream file(path_, std::ios::binary | std::ios::in | std::ios::out);
        // Overwrites bytes 12288 to 24575. The header before them stays whole, so the file still
        // opens as a database and the damage shows only when its pages are read.
        file.seekp(4096 * 3);
        for (int i = 0; i < 4096 * 3; ++i) file.put(static_cast<char>(0xA5));
        break;
      }
    }
  }
};

TEST_P(DamagedProfile, IsReportedOnceAndLeftAlone) {
  Damage();
  // Only a regular file is read: reading a FIFO would block, and a directory has no bytes to
  // compare.
  const std::string before = fs::is_regular_file(path_) ? FileBytes(path_) : "";
  struct stat was;
  ASSERT_EQ(lstat(path_.c_str(), &was), 0);
  // Twelve calls in three rounds must lead to a single report. Reads fall back to their defaults
  // and both kinds of write fail. The string's result is not checked, only that reading it adds no
  // report.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(PrfQueryProfileInt(HINI_USERPROFILE, "Missing", "Key", 77), 77);
    char text[16];
    PrfQueryProfileString(HINI_USERPROFILE, "App", "0", "dflt", text, sizeof text);
    EXPECT_FALSE(PrfWriteProfileString(HINI_USERPROFILE, "App", "New", "value"));
    EXPECT_FALSE(PrfWriteProfileData(HINI_USERPROFILE, "App", "0", nullptr, 0));
  }
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find(path_.string()), std::string::npos) << reports_[0];
  if (fs::is_regular_file(path_)) {
    EXPECT_EQ(FileBytes(path_), before) << "the damaged profile was changed";
  }
  struct stat now;
  // lstat looks at the entry itself, so a profile replaced by another kind of file would show in
  // the type bits of st_mode as well.
  ASSERT_EQ(lstat(path_.c_str(), &now), 0);
  EXPECT_EQ(now.st_mode, was.st_mode) << "the mode of a file the profile did not create changed";
}

INSTANTIATE_TEST_SUITE_P(Profile, DamagedProfile,
                         testing::Values(DamageCase{"NotADatabase", Damage::kNotADatabase},
                                         DamageCase{"Directory", Damage::kDirectory},
                                         DamageCase{"Fifo", Damage::kFifo},
                                         DamageCase{"DamagedPage", Damage::kDamagedPage},
                                         DamageCase{"TableWithoutKey", Damage::kTableWithoutKey}),
                         [](const testing::TestParamInfo<DamageCase>& info) {
                           return std::string(info.param.name);
                         });

// A run that ends before its connection is closed (killed, or the machine stopped) leaves its last
// settings in the write-ahead log beside the file. When the file itself is then damaged or replaced,
// both are left exactly as they are: the log may hold what somebody can still recover.
TEST_F(Profile, AnUnreadableProfileIsLeftAsItIsWithTheLogBesideIt) {
  struct Case {
    const char* what;
    const char* report;  // a part of what the user is told
    std::function<void()> damage;
  } cases[] = {
      {"replaced by another file", "cannot be read (it is not a database)",
       [&] {
         std::ofstream out(path_, std::ios::binary | std::ios::trunc);
         for (int i = 0; i < 200; ++i) out << "this is no database ";
       }},
      {"its header overwritten", "cannot be read (it is not a database)",
       [&] {
         // Opened for reading and writing without truncation, so only the first 100 bytes, the
         // length of SQLite's header, change and the rest of the file stays.
         std::fstream file(path_, std::ios::binary | std::ios::in | std::ios::out);
         for (int i = 0; i < 100; ++i) file.put(static_cast<char>(0xA5));
       }},
      {"cut to nothing", "cannot be read (it is empty beside its write-ahead log)",
       [&] { fs::resize_file(path_, 0); }},
      {"a page damaged", "is damaged",
       [&] {
         std::fstream file(path_, std::ios::binary | std::ios::in | std::ios::out);
         file.seekp(4096 * 3);
         for (int i = 0; i < 4096 * 3; ++i) file.put(static_cast<char>(0xA5));
       }},
  };
  const std::string log = path_.string() + "-wal";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case begins without the damaged file and log the previous one left; the connection to
    // them was closed at the end of that round.
    fs::remove_all(path_.parent_path());
    const std::string value(3000, 'v');
    for (int i = 0; i < 100; ++i) {
      ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "Old", std::to_string(i).c_str(), value.c_str()));
    }
    // Closing moves these values into the file, so that the log made next holds only what the
    // child writes.
    LeaveProfile();
    Child writer([](Channel& channel) {
      for (int i = 0; i < 20; ++i) {
        if (!PrfWriteProfileString(HINI_USERPROFILE, "App", std::to_string(i).c_str(), "last settings")) return 2;
      }
      channel.Send(1);
      // Nothing is ever sent to the child, so it waits here with its connection open until it is
      // killed. If it returned instead, the connection could be closed and the log removed.
      channel.Receive();
      return 0;
    });
    ASSERT_EQ(writer.Receive(), 1u);
    writer.Kill();
    ASSERT_TRUE(fs::exists(log)) << "the last settings are in the log alone";
    c.damage();
    // Taken after the damage and before the profile is opened again, so any difference found later
    // comes from the profile code.
    const std::string file = FileBytes(path_), logBefore = FileBytes(log);
    reports_.clear();
    EXPECT_EQ(PrfQueryProfileInt(HINI_USERPROFILE, "Missing", "Key", 77), 77);
    EXPECT_FALSE(PrfWriteProfileString(HINI_USERPROFILE, "App", "New", "value"));
    // Closing is part of the check: it is when SQLite would normally copy the log into the file
    // and delete it. The comparisons therefore come after it.
    LeaveProfile();
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find(c.report), std::string::npos) << reports_[0];
    EXPECT_EQ(FileBytes(path_), file) << "the damaged file was written";
    ASSERT_TRUE(fs::exists(log)) << "the log was removed";
    EXPECT_EQ(FileBytes(log), logBefore) << "the log was changed";
  }
}

// A program that ends as programs end leaves its settings in the file itself, with no log beside it.
TEST_F(Profile, AProgramThatEndsLeavesItsSettingsInTheFileAlone) {
  Child program([](Channel&) {
    if (!PrfWriteProfileString(HINI_USERPROFILE, "App", "Key", "last settings")) return 2;
    // std::exit runs the exit handlers and static destructors, as the end of main does, which lets
    // the connection be closed and the log folded into the file.
    std::exit(0);
  });
  ASSERT_EQ(program.Join(), 0);
  EXPECT_FALSE(fs::exists(path_.string() + "-wal"));
  // Read as the file alone, without any log.
  fs::path copy = dir_ / "copy.sqlite";
  // Only the main file is copied, so a setting that was still in a log would read as "lost".
  fs::copy_file(path_, copy);
  ScopedEnv elsewhere("PM_PROFILE", copy.c_str());
  char text[32] = "";
  PrfQueryProfileString(HINI_USERPROFILE, "App", "Key", "lost", text, sizeof text);
  EXPECT_STREQ(text, "last settings");
}

TEST_F(Profile, AReportThatCallsBackIntoTheProfileDoesNotDeadlock) {
  fs::create_directories(path_);  // unusable: a directory in the profile's place
  Child child([](Channel& channel) {
    // The lambda captures nothing, as it has to convert to a plain function pointer. It queries
    // the profile while the first query is still reporting; the message below is sent only if both
    // calls return.
    pm::shl::SetProfileProblemReporter(
        [](const char*) { PrfQueryProfileInt(HINI_USERPROFILE, "App", "Key", 0); });
    PrfQueryProfileInt(HINI_USERPROFILE, "App", "Key", 0);
    channel.Send(1);
    return 0;
  });
  EXPECT_EQ(child.Receive(), 1u);
  EXPECT_EQ(child.Join(), 0);
}

// ---- Crashes and concurrent writers ---------------------------------------------------------------------

// Another program holds the profile in an open exclusive transaction: the write does not wait for it,
// is read back at once, and reaches the file once the lock goes.
TEST_F(Profile, AWriteThatFindsTheProfileLockedIsStoredOnceTheLockGoes) {
  ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "App", "Key", "before"));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
  // Reads through the connection that holds the lock, so the lock does not stand in its way and it
  // sees what the file really holds. The value was stored with its NUL and can be read as a C
  // string; no row gives an empty string.
  auto inFile = [&] {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(other, "SELECT value FROM profile WHERE app = 'App' AND key = 'Key'", -1, &statement,
                       nullptr);
    std::string value = sqlite3_step(statement) == SQLITE_ROW
                            ? reinterpret_cast<const char*>(sqlite3_column_blob(statement, 0))
                            : "";
    sqlite3_finalize(statement);
    return value;
  };
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

  EXPECT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "App", "Key", "after"));
  // Deleting a key that does not exist is also accepted while the lock is held.
  EXPECT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "App", "Gone", nullptr));
  char text[16] = "";
  PrfQueryProfileString(HINI_USERPROFILE, "App", "Key", "missing", text, sizeof text);
  EXPECT_STREQ(text, "after");
  // Together with the read above, this shows that the new value is so far kept by the process
  // alone: the profile call answers "after" while the file still says "before".
  EXPECT_EQ(inFile(), "before") << "the write went past the other program's lock";

  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  bool stored = false;
  // Waits up to 400 * 50 ms = 20 seconds, without sleeping again once the value is there. No
  // further profile call is made, so the write has to arrive without one.
  for (int tries = 0; tries < 400 && !stored; ++tries) {
    stored = inFile() == "after";
    if (!stored) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(stored) << "the write never reached the file";
  sqlite3_close(other);
  EXPECT_TRUE(reports_.empty());
}

TEST_F(Profile, AWriterKilledMidStreamLosesNothingItHadWritten) {
  Child writer([](Channel& channel) {
    for (uint64_t i = 0;; ++i) {
      std::string value = "value " + std::to_string(i);
      if (!PrfWriteProfileString(HINI_USERPROFILE, "Crash", std::to_string(i).c_str(), value.c_str()))
        return 2;
      // Sent only after the write has returned, so a number that arrives stands for a value that
      // must survive the kill.
      channel.Send(i);
    }
  });
  uint64_t acknowledged = 0;
  // Ends once number 40 has arrived, which makes 41 values, 0 to 40. The writer may have got
  // further by the time it is killed; those values are not checked.
  while (acknowledged < 40) {
    std::optional<uint64_t> done = writer.Receive();
    ASSERT_TRUE(done);
    acknowledged = *done;
  }
  writer.Kill();
  for (uint64_t i = 0; i <= acknowledged; ++i) {
    char text[32] = "";
    PrfQueryProfileString(HINI_USERPROFILE, "Crash", std::to_string(i).c_str(), "lost", text, sizeof text);
    ASSERT_EQ(std::string(text), "value " + std::to_string(i));
  }
  // What the killed process left behind must not block new writes either.
  EXPECT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "Crash", "after", "still writable"));
  EXPECT_TRUE(reports_.empty());
}

TEST_F(Profile, ProcessesWritingAtOnceAllLand) {
  constexpr int kWriters = 4, kKeys = 40;
  std::vector<std::unique_ptr<Child>> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.push_back(std::make_unique<Child>([w](Channel& channel) {
      // Each child waits for a message that is sent only after all of them have been created, so
      // that their writes overlap.
      if (!channel.Receive()) return 2;
      for (int k = 0; k < kKeys; ++k) {
        std::string key = std::to_string(w) + "." + std::to_string(k);
        if (!PrfWriteProfileString(HINI_USERPROFILE, "Race", key.c_str(), key.c_str())) return 3;
        // All writers replace this one key as well, so they compete for the same row and not only
        // for the file.
        if (!PrfWriteProfileString(HINI_USERPROFILE, "Race", "shared", key.c_str())) return 4;
      }
      // Ended as a process ends, not as a crash: a write that met another's lock still lands.
      std::exit(0);
    }));
  }
  for (auto& writer : writers) writer->Send(1);
  for (auto& writer : writers) EXPECT_EQ(writer->Join(), 0);
  for (int w = 0; w < kWriters; ++w) {
    for (int k = 0; k < kKeys; ++k) {
      std::string key = std::to_string(w) + "." + std::to_string(k);
      char text[16] = "";
      PrfQueryProfileString(HINI_USERPROFILE, "Race", key.c_str(), "lost", text, sizeof text);
      ASSERT_EQ(std::string(text), key);
    }
  }
  char last[16] = "";
  PrfQueryProfileString(HINI_USERPROFILE, "Race", "shared", "lost", last, sizeof last);
  // Which writer comes last is open, so any "writer.key" text passes; the default "lost" has no
  // dot.
  EXPECT_NE(std::string(last).find('.'), std::string::npos) << last;
}

TEST_F(Profile, ThreadsWritingAtOnceAllLand) {
  constexpr int kThreads = 4, kKeys = 50;
  std::vector<std::thread> threads;
  // Counted in an atomic because all threads add to it; the check is made once they have been
  // joined.
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &failures] {
      for (int k = 0; k < kKeys; ++k) {
        std::string key = std::to_string(t) + "." + std::to_string(k);
        if (!PrfWriteProfileString(HINI_USERPROFILE, "Threads", key.c_str(), key.c_str())) ++failures;
        // Reading the number stops at the dot, so the value "2.17" gives 2, the number of the
        // thread that wrote it. Each thread also sees its own write at once.
        if (PrfQueryProfileInt(HINI_USERPROFILE, "Threads", key.c_str(), -1) != t) ++failures;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  ULONG size = 0;
  ASSERT_TRUE(PrfQueryProfileSize(HINI_USERPROFILE, "Threads", nullptr, &size));
  // The size was asked for first because 200 names do not fit into Query's default of 256 bytes.
  std::vector<unsigned char> keys = Query("Threads", nullptr, size);
  // Each of the 4 * 50 names ends in a NUL and the list in one more, so 201 are expected; a lost
  // or doubled key would change the count.
  EXPECT_EQ(std::count(keys.begin(), keys.end(), 0), kThreads * kKeys + 1);
}

}  // namespace
