// The user profile: (application, key) -> bytes in an SQLite database of the user's own.
#include <errno.h>
#include <fcntl.h>
#include <pm/pmshapi.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/user_dirs.h"
#include "common/utf8.h"
#include "pmshapi/shl.h"

namespace pm::shl {
namespace {

using Bytes = std::vector<unsigned char>;
using Clock = std::chrono::steady_clock;

// Setting a profile up waits this long for another process that holds it locked.
constexpr int kBusyTimeoutMs = 10000;
// A write that finds the profile locked by another process waits this long on the caller's thread,
// so that a window does not freeze; then a thread of its own tries it again every little while, until
// it is stored or the time for it has run out.
constexpr int kWriteWaitMs = 1000;
constexpr auto kRetryInterval = std::chrono::milliseconds(100);
constexpr auto kRetryFor = std::chrono::seconds(30);
// Once the desktop session ends the program has this long to end: every wait for another program's
// lock is over by then, and what could not be stored is said on standard error.
constexpr auto kEndWithin = std::chrono::milliseconds(1500);

// A write in waiting: with no key the application goes, with no value the key.
struct PendingWrite {
  std::string app;
  std::optional<std::string> key;
  std::optional<Bytes> value;
};

struct Profile {
  std::mutex mutex;
  std::string path;  // the profile `db` belongs to, or that could not be opened
  pid_t owner = 0;   // the process that opened it: a forked child opens its own
  sqlite3* db = nullptr;
  bool usable = false;
  bool writable = false;
  bool reported = false;
  bool released = false;  // closed while idle, to be opened again on the next use
  int busyLimitMs = kBusyTimeoutMs;  // how long one statement waits for another program's lock
  Clock::time_point busySince;       // when the statement waiting now found it locked
  std::deque<PendingWrite> pending;  // writes that found the profile locked, oldest first
  pid_t retrying = 0;                // the process whose thread tries them again, while it does
  std::condition_variable settled;   // told when that thread has finished
};

Profile& State() {
  static Profile* state = new Profile;  // lives for the whole process, also past exit handlers
  return *state;
}

std::atomic<ProfileProblemReporter> gReporter{nullptr};

// When the program must have ended, in milliseconds of the steady clock; none while the session lasts.
// Set from a signal handler: an atomic store and the clock are all that may be used there.
constexpr int64_t kNoEnd = INT64_MAX;
std::atomic<int64_t> gEndByMs{kNoEnd};
static_assert(std::atomic<int64_t>::is_always_lock_free);

bool SessionEnded() {
  return gEndByMs.load() != kNoEnd;
}

// `deadline`, or the end of the session when that comes first.
Clock::time_point Sooner(Clock::time_point deadline) {
  int64_t end = gEndByMs.load();
  return end == kNoEnd ? deadline : std::min(deadline, Clock::time_point(std::chrono::milliseconds(end)));
}

constexpr const char* kDefaults = "settings are neither loaded nor saved";

// Answers 1 when a table "profile" exists that is not keyed by (app, key) with a value beside them.
constexpr const char* kForeignTable =
    "SELECT count(*) > 0 AND sum((name = 'app' AND pk = 1) OR (name = 'key' AND pk = 2) OR "
    "(name = 'value' AND pk = 0)) != 3 FROM pragma_table_info('profile')";

// A problem found under the profile's lock, reported once the lock is released: the reporter may
// show a message box, whose loop can come back here.
class Problem {
 public:
  void Set(Profile& profile, const std::string& what) {
    if (profile.reported) return;
    profile.reported = true;
    text_ = "The user profile " + profile.path + " " + what + ".";
  }
  ~Problem() {
    if (text_.empty()) return;
    fprintf(stderr, "pm: %s\n", text_.c_str());
    // After the session's end nobody is there to answer a message box, and the display may be gone.
    if (SessionEnded()) return;
    if (ProfileProblemReporter reporter = gReporter.load()) reporter(text_.c_str());
  }

 private:
  std::string text_;
};

std::string ProfilePath() {
  if (const char* path = getenv("PM_PROFILE"); path && *path) return path;
  std::string config = UserDirectory("XDG_CONFIG_HOME", ".config");
  return config.empty() ? "" : config + "/" PM_PROFILE_DIR_NAME "/profile.sqlite";
}

// Makes sure the file exists before SQLite touches it. One we create is the owner's alone, and SQLite
// gives its companion files the same mode; one we find keeps the mode its owner gave it. Answers errno
// when the file cannot be opened for writing.
int PrepareFile(const std::string& path) {
  int parents = MakeParentDirectories(path);
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
  // A missing directory is only the consequence: the reason is why it could not be made.
  if (fd < 0) return errno == ENOENT && parents != 0 ? parents : errno;
  close(fd);
  return 0;
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The write-ahead log and its index follow the main file: left behind by a run that could not
// write the profile, they would keep it unwritable once write permission is back.
void MendCompanions(const std::string& path) {
  struct stat main;
  if (stat(path.c_str(), &main) != 0) return;
  for (const char* suffix : {"-wal", "-shm"}) {
    std::string companion = path + suffix;
    struct stat st;
    if (lstat(companion.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != main.st_uid) continue;
    if ((st.st_mode & 07777) != (main.st_mode & 07777)) chmod(companion.c_str(), main.st_mode & 07777);
  }
}

// A profile we may only read is opened without creating companion files in its directory: as
// immutable while it has no write-ahead log, since then nobody can be writing it.
std::string ReadOnlyUri(const std::string& path) {
  std::string uri = "file:";
  for (char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      char escaped[4];
      snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      uri += escaped;
    } else {
      uri += c;
    }
  }
  if (access((path + "-wal").c_str(), F_OK) != 0) uri += "?immutable=1";
  return uri;
}

// SQLite reads a database through the write-ahead log beside it, whatever the file itself now holds:
// a file that no longer starts as a database does (another file put in its place, its first page
// overwritten), or one cut to nothing beside a log, would be read and written as the log's pages over
// something else. Answers why such a file is not opened, or "" for one that SQLite may open.
std::string NoDatabase(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return "";  // opening it with SQLite says why it cannot be read
  static constexpr char kMagic[] = "SQLite format 3";  // with its NUL, the first 16 bytes
  char header[sizeof kMagic];
  ssize_t n = pread(fd, header, sizeof header, 0);
  close(fd);
  if (n == 0) return access((path + "-wal").c_str(), F_OK) == 0 ? "it is empty beside its write-ahead log" : "";
  return n == sizeof header && memcmp(header, kMagic, sizeof header) == 0 ? "" : "it is not a database";
}

// A connection to a file found damaged or foreign leaves it exactly as it is when it closes: the last
// connection would otherwise copy the write-ahead log into the file and delete the log, which may
// hold what somebody can still recover.
void LeaveUntouched(sqlite3* db) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

void CloseUntouched(sqlite3* db) {
  LeaveUntouched(db);
  sqlite3_close_v2(db);
}

bool Busy(int rc) {
  return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED;
}

// SQLite's wait for another program's lock: a few milliseconds at a time, for the profile's limit per
// statement, and never past the end of the session. It runs under the profile's lock.
int WaitWhileLocked(void* data, int count) {
  Profile& profile = *static_cast<Profile*>(data);
  const auto now = Clock::now();
  if (count == 0) profile.busySince = now;
  if (now >= Sooner(profile.busySince + std::chrono::milliseconds(profile.busyLimitMs))) return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return 1;
}

// Runs a statement to its end and answers its result code, with the first column of its first row in
// `*first`. Setting a profile up reads and then writes within one statement; when another process does
// the same at that moment, SQLite answers "busy" at once rather than risk a deadlock, without waiting
// in its busy handler. Those statements are only tried again: they change nothing when repeated. The
// wait is for another process's file lock, so it runs in real time, like SQLite's own.
int Run(sqlite3* db, const char* sql, std::string* first = nullptr) {
  const auto deadline = Sooner(Clock::now() + std::chrono::milliseconds(kBusyTimeoutMs));
  int rc = SQLITE_BUSY;
  for (bool again = false; Busy(rc) && (!again || Clock::now() < deadline);
       again = true) {
    if (again) sqlite3_sleep(5);
    sqlite3_stmt* statement = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    bool firstRow = true;
    while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
      if (firstRow && first) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        *first = text ? reinterpret_cast<const char*>(text) : "";
      }
      firstRow = false;
      rc = SQLITE_OK;
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    sqlite3_finalize(statement);
  }
  return rc;
}

void Close(Profile& profile) {
  // A forked child leaves its parent's connection alone: closing it would release the parent's locks.
  if (profile.db && profile.owner == getpid()) sqlite3_close_v2(profile.db);
  profile.db = nullptr;
  profile.usable = profile.writable = profile.reported = profile.released = false;
  profile.pending.clear();  // they were for that file
}

void Open(Profile& profile, Problem& problem) {
  if (profile.path.empty()) {
    problem.Set(
        profile,
        std::string("has no place: neither XDG_CONFIG_HOME nor a home directory is known; ") + kDefaults);
    return;
  }
  struct stat st;
  if (stat(profile.path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    problem.Set(profile, std::string("is not a regular file; ") + kDefaults);
    return;
  }
  // A profile we may read but not write is still read. Writing needs the directory too: SQLite keeps
  // its write-ahead log beside the file.
  int error = PrepareFile(profile.path);
  if (error == 0 && access(DirectoryOf(profile.path).c_str(), W_OK | X_OK) != 0) error = errno;
  bool writable = error == 0;
  bool denied = error == EACCES || error == EPERM || error == EROFS;
  if (!writable && (!denied || access(profile.path.c_str(), R_OK) != 0)) {
    problem.Set(profile, std::string("cannot be opened (") + strerror(error) + "); " + kDefaults);
    return;
  }
  if (std::string why = NoDatabase(profile.path); !why.empty()) {
    problem.Set(profile, "cannot be read (" + why + "); " + kDefaults + ", and the file is left as it is");
    return;
  }
  if (!LoadSqlite()) {
    problem.Set(profile, std::string("cannot be opened (") + SqliteLoadError() + "); " + kDefaults);
    return;
  }
  if (writable) MendCompanions(profile.path);
  std::string name = writable ? profile.path : ReadOnlyUri(profile.path);
  int flags =
      (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY | SQLITE_OPEN_URI) | SQLITE_OPEN_NOMUTEX;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(name.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    problem.Set(profile, std::string("cannot be opened (") + (db ? sqlite3_errmsg(db) : "out of memory") +
                             "); " + kDefaults);
    sqlite3_close_v2(db);
    return;
  }
  profile.busyLimitMs = kBusyTimeoutMs;
  sqlite3_busy_handler(db, WaitWhileLocked, &profile);
  // Reading the schema reads the header: a file that is no database fails here, before anything is written.
  if (Run(db, "PRAGMA schema_version") != SQLITE_OK) {
    problem.Set(profile, std::string("cannot be read (") + sqlite3_errmsg(db) + "); " + kDefaults +
                             ", and the file is left as it is");
    CloseUntouched(db);
    return;
  }
  // A table of ours keys its values by application and key; a foreign one would collect duplicates.
  std::string foreign;
  if (Run(db, kForeignTable, &foreign) == SQLITE_OK && foreign == "1") {
    problem.Set(profile, std::string("holds a table \"profile\" of another layout; ") + kDefaults +
                             ", and the file is left as it is");
    CloseUntouched(db);
    return;
  }
  profile.db = db;
  profile.usable = true;
  if (!writable) {
    problem.Set(profile,
                std::string("cannot be written (") + strerror(error) + "); changed settings are not saved");
    return;
  }
  // Damage found here keeps us from writing into the file and making it worse.
  std::string check;
  int rc = Run(db, "PRAGMA quick_check", &check);
  if (rc != SQLITE_OK || check != "ok") {
    std::string damage = rc == SQLITE_OK ? check : sqlite3_errmsg(db);
    std::replace(damage.begin(), damage.end(), '\n', ' ');
    if (damage.size() > 200) damage.replace(197, std::string::npos, "...");
    LeaveUntouched(db);
    problem.Set(profile, (Busy(rc) ? "cannot be checked (" : "is damaged (") + damage +
                             "); what can still be read is used, and nothing is written to it");
    return;
  }
  profile.writable = Run(db, "PRAGMA journal_mode=WAL") == SQLITE_OK &&
                     Run(db, "PRAGMA synchronous=FULL") == SQLITE_OK &&
                     Run(db,
                         "CREATE TABLE IF NOT EXISTS profile (app TEXT NOT NULL, key TEXT NOT NULL, "
                         "value BLOB NOT NULL, PRIMARY KEY (app, key)) WITHOUT ROWID") == SQLITE_OK;
  if (!profile.writable) {
    problem.Set(profile, std::string("cannot be prepared (") + sqlite3_errmsg(db) +
                             "); changed settings are not saved");
  }
  profile.busyLimitMs = kWriteWaitMs;
}

void CloseAtExit();

// The profile of the current PM_PROFILE for this process, opened on first use. Following the variable
// lets one test process use several profiles.
Profile* Use(Problem& problem) {
  static std::once_flag closeAtExit;
  std::call_once(closeAtExit, [] { atexit(CloseAtExit); });
  Profile& profile = State();
  std::string path = ProfilePath();
  if (profile.path != path || profile.owner != getpid()) {
    Close(profile);
    profile.path = path;
    profile.owner = getpid();
    Open(profile, problem);
  } else if (profile.released) {
    // Opened again as it is now; a problem already reported is not reported twice.
    profile.released = profile.usable = profile.writable = false;
    Open(profile, problem);
  }
  return profile.usable ? &profile : nullptr;
}

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) statement_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(const char* text) {
    if (statement_) sqlite3_bind_text(statement_, ++bound_, text, -1, SQLITE_STATIC);
    return *this;
  }
  Statement& Bind(const void* data, ULONG size) {
    // A zero-length blob must still be a value, not NULL.
    if (statement_)
      sqlite3_bind_blob(statement_, ++bound_, size ? data : "", static_cast<int>(size), SQLITE_STATIC);
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step() { return statement_ ? sqlite3_step(statement_) : SQLITE_ERROR; }
  const unsigned char* Column(int column, int* size) {
    *size = sqlite3_column_bytes(statement_, column);
    return static_cast<const unsigned char*>(sqlite3_column_blob(statement_, column));
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
  int bound_ = 0;
};

void ReportFailure(Profile& profile, Problem& problem, int code) {
  problem.Set(profile, std::string("could not be used (") + sqlite3_errstr(code) + ": " +
                           sqlite3_errmsg(profile.db) + "); a setting may not have been loaded or saved");
}

// The value a write in waiting gives (app, key): nullopt when none concerns it, an empty optional
// inside when it is deleted.
std::optional<std::optional<Bytes>> PendingValue(const Profile& profile, PCSZ app, PCSZ key) {
  for (auto it = profile.pending.rbegin(); it != profile.pending.rend(); ++it) {
    if (it->app != app) continue;
    if (!it->key) return std::optional<Bytes>();
    if (*it->key == key) return it->value;
  }
  return std::nullopt;
}

// The value of (app, key); with a NULL key the application's keys, with a NULL app the applications,
// as lists of NUL-terminated names that end with an extra NUL.
bool Read(PCSZ app, PCSZ key, Bytes* out) {
  Problem problem;
  std::lock_guard guard(State().mutex);
  Profile* profile = Use(problem);
  if (!profile) return false;
  if (app && key) {
    if (auto pending = PendingValue(*profile, app, key)) {
      if (!*pending) return false;
      *out = **pending;
      return true;
    }
  }
  const bool list = !app || !key;
  Statement statement(profile->db, !app   ? "SELECT DISTINCT app FROM profile ORDER BY app"
                                   : !key ? "SELECT key FROM profile WHERE app = ? ORDER BY key"
                                          : "SELECT value FROM profile WHERE app = ? AND key = ?");
  if (app) statement.Bind(app);
  if (key) statement.Bind(key);
  out->clear();
  bool found = false;
  int rc;
  while ((rc = statement.Step()) == SQLITE_ROW) {
    int size;
    const unsigned char* data = statement.Column(0, &size);
    out->insert(out->end(), data, data + size);
    if (list) out->push_back(0);
    found = true;
  }
  if (rc != SQLITE_DONE) {
    ReportFailure(*profile, problem, rc);
    return false;
  }
  if (list && !app) found = true;  // no applications is an empty list
  if (list && found) out->push_back(0);
  return found;
}

// Runs one write; answers SQLITE_DONE or the error.
int Apply(Profile& profile, const PendingWrite& write) {
  Statement statement(profile.db, !write.key ? "DELETE FROM profile WHERE app = ?"
                                  : !write.value
                                      ? "DELETE FROM profile WHERE app = ? AND key = ?"
                                      : "INSERT OR REPLACE INTO profile (app, key, value) VALUES (?, ?, ?)");
  statement.Bind(write.app.c_str());
  if (write.key) statement.Bind(write.key->c_str());
  if (write.value) statement.Bind(write.value->data(), static_cast<ULONG>(write.value->size()));
  return statement.Step();
}

// Runs the writes in waiting that the profile no longer refuses, in order; false while it still does.
bool ApplyPending(Profile& profile, Problem& problem) {
  while (!profile.pending.empty()) {
    int rc = Apply(profile, profile.pending.front());
    if (Busy(rc)) return false;
    if (rc != SQLITE_DONE) ReportFailure(profile, problem, rc);
    profile.pending.pop_front();
  }
  return true;
}

// The settings of the writes in waiting, each once: "application key", or the application alone.
std::string NamesOf(const std::deque<PendingWrite>& writes) {
  std::vector<std::string> names;
  for (const PendingWrite& write : writes) {
    std::string name = write.key ? write.app + " " + *write.key : write.app;
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
  }
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  return list;
}

void RetryPendingWrites() {
  auto giveUp = Clock::now() + kRetryFor;
  for (;;) {
    std::this_thread::sleep_for(kRetryInterval);
    {
      Problem problem;  // said once the lock is released, before the process may end
      std::lock_guard guard(State().mutex);
      Profile& profile = State();
      bool stored = ApplyPending(profile, problem);
      if (!stored && Clock::now() < Sooner(giveUp)) continue;
      if (!stored) {
        problem.Set(profile, "stayed locked by another program; changed settings were not saved (" +
                                 NamesOf(profile.pending) + ")");
        profile.pending.clear();
      }
    }
    std::lock_guard guard(State().mutex);
    Profile& profile = State();
    if (!profile.pending.empty()) {  // written while the problem was said
      giveUp = Clock::now() + kRetryFor;
      continue;
    }
    profile.retrying = 0;
    profile.settled.notify_all();
    return;
  }
}

// The process does not end while its last settings wait to be stored (for a bounded time). Then its
// connection is closed: the last one copies the write-ahead log into the file and removes it, so the
// settings are in the file itself, not in a log that the file could be parted from.
void CloseAtExit() {
  std::unique_lock lock(State().mutex);
  Profile& profile = State();
  profile.settled.wait(lock, [&] { return profile.retrying != getpid(); });
  if (!profile.db || profile.owner != getpid()) return;
  sqlite3_close_v2(profile.db);
  profile.db = nullptr;
  profile.released = true;
}

void Defer(Profile& profile, PendingWrite write) {
  profile.pending.push_back(std::move(write));
  if (profile.retrying == getpid()) return;
  profile.retrying = getpid();
  std::thread(RetryPendingWrites).detach();
}

// Stores, or with NULL data deletes the key, or with a NULL key deletes the application. A write that
// finds the profile locked is stored later, after those before it.
bool Write(PCSZ app, PCSZ key, const void* data, ULONG size) {
  Problem problem;
  std::lock_guard guard(State().mutex);
  Profile* profile = Use(problem);
  if (!profile || !profile->writable) return false;
  PendingWrite write{app, key ? std::optional<std::string>(key) : std::nullopt, std::nullopt};
  if (key && data) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    write.value = Bytes(bytes, bytes + size);
  }
  if (!profile->pending.empty()) {
    profile->pending.push_back(std::move(write));
    return true;
  }
  // SQLite answers "busy" at once, without waiting, where waiting could deadlock with another writer
  // (as Run above explains): that is tried again within the same wait.
  const auto waited = Sooner(Clock::now() + std::chrono::milliseconds(kWriteWaitMs));
  int rc = Apply(*profile, write);
  while (Busy(rc) && Clock::now() < waited) {
    sqlite3_sleep(5);
    rc = Apply(*profile, write);
  }
  if (Busy(rc)) {
    Defer(*profile, std::move(write));
    return true;
  }
  if (rc != SQLITE_DONE) {
    ReportFailure(*profile, problem, rc);
    return false;
  }
  return true;
}

// A stored text up to its first NUL; values written as data need not have one.
std::string TextOf(const Bytes& value) {
  std::string text(value.begin(), value.end());
  text.resize(strlen(text.c_str()));
  return text;
}

bool IsUserProfile(HINI hini) {
  return hini == HINI_USERPROFILE || hini == HINI_PROFILE || hini == HINI_SYSTEMPROFILE;
}

}  // namespace

void SetProfileProblemReporter(ProfileProblemReporter reporter) {
  gReporter.store(reporter);
}

void SessionEnds() {
  const auto endBy = std::chrono::duration_cast<std::chrono::milliseconds>(
                         (Clock::now() + kEndWithin).time_since_epoch())
                         .count();
  int64_t now = gEndByMs.load();
  while (endBy < now && !gEndByMs.compare_exchange_weak(now, endBy)) {
  }
}

void ReleaseProfile() {
  std::lock_guard guard(State().mutex);
  Profile& profile = State();
  if (!profile.db || profile.owner != getpid() || !profile.pending.empty() || profile.retrying == getpid())
    return;
  sqlite3_close_v2(profile.db);
  profile.db = nullptr;
  profile.released = true;
  UnloadSqlite();
}

}  // namespace pm::shl

using namespace pm::shl;

BOOL PrfQueryProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pBuffer, PULONG pulBufferLength) {
  Bytes value;
  if (!IsUserProfile(hini) || !pBuffer || !pulBufferLength || !Read(pszApp, pszKey, &value)) return FALSE;
  ULONG copied = value.size() < *pulBufferLength ? static_cast<ULONG>(value.size()) : *pulBufferLength;
  if (copied) memcpy(pBuffer, value.data(), copied);
  *pulBufferLength = copied;
  return copied == value.size();
}

BOOL PrfQueryProfileSize(HINI hini, PCSZ pszApp, PCSZ pszKey, PULONG pulReqLen) {
  Bytes value;
  if (!IsUserProfile(hini) || !pulReqLen || !Read(pszApp, pszKey, &value)) return FALSE;
  *pulReqLen = static_cast<ULONG>(value.size());
  return TRUE;
}

BOOL PrfWriteProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pData, ULONG cchDataLength) {
  if (!IsUserProfile(hini) || !pszApp) return FALSE;
  return Write(pszApp, pszKey, pData, cchDataLength);
}

ULONG PrfQueryProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszDefault, PVOID pBuffer,
                            ULONG cchBufferMax) {
  if (!pBuffer || cchBufferMax == 0) return 0;
  auto* out = static_cast<char*>(pBuffer);
  Bytes value;
  if (IsUserProfile(hini) && Read(pszApp, pszKey, &value)) {
    if (!pszApp || !pszKey) {  // a list of names keeps its inner NULs
      ULONG copied = value.size() < cchBufferMax ? static_cast<ULONG>(value.size()) : cchBufferMax;
      memcpy(out, value.data(), copied);
      out[copied - 1] = '\0';
      return copied;
    }
    std::string text = TextOf(value);
    return static_cast<ULONG>(pm::utf8::CopyPrefix(text, out, cchBufferMax) + 1);
  }
  return static_cast<ULONG>(pm::utf8::CopyPrefix(pszDefault ? pszDefault : "", out, cchBufferMax) + 1);
}

BOOL PrfWriteProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszData) {
  if (!IsUserProfile(hini) || !pszApp) return FALSE;
  return Write(pszApp, pszKey, pszData, pszData ? static_cast<ULONG>(strlen(pszData) + 1) : 0);
}

LONG PrfQueryProfileInt(HINI hini, PCSZ pszApp, PCSZ pszKey, LONG sDefault) {
  Bytes value;
  if (!IsUserProfile(hini) || !pszApp || !pszKey || !Read(pszApp, pszKey, &value)) return sDefault;
  std::string text = TextOf(value);
  char* end = nullptr;
  long long number = strtoll(text.c_str(), &end, 10);
  if (end == text.c_str()) return sDefault;
  if (number > INT32_MAX) return INT32_MAX;
  if (number < INT32_MIN) return INT32_MIN;
  return static_cast<LONG>(number);
}
