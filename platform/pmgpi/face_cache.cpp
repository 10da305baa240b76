// The face cache's file: its text format, its checks, and where and how it is written.
#include "pmgpi/face_cache.h"

#include "common/transfer.h"
#include "common/user_dirs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pm::gpi {
namespace {

// Turns a set of font matches into line-based text and back, and decides whether matches read from
// it still apply. Writing goes through the serializer, a temporary file and a rename; reading
// checks the file's type, owner and mode, then the checksum, then each line. A successful read
// says nothing of whether the fonts have changed since: the result has to pass FaceCacheIsCurrent,
// which stats the watched paths again, before it is relied on. Serializer and parser share the
// tab-separated field layout, so a change to one kind of line has to be made in both.
constexpr std::string_view kHeader = "pm face cache 1\n";
constexpr size_t kMaxFileBytes = 1 << 20;

// Tab separates fields and a line feed ends a line, and the format has no escape for either, so
// text holding one of them cannot be written.
bool Storable(std::string_view text) {
  return text.find_first_of("\t\n") == std::string_view::npos;
}

// FNV-1a: enough to tell a damaged file from a whole one; the file's owner is what makes it trusted.
uint64_t Checksum(std::string_view text) {
  uint64_t hash = 0xcbf29ce484222325ull;
  // Unsigned bytes keep values above 127 from being sign-extended into the upper bits; the
  // multiplication wraps modulo 2^64.
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// Empty fields are kept: "a<tab><tab>b" gives "a", "" and "b", and an empty line gives one empty
// field, so f[0] may be read unchecked. The views point into the caller's text and must not
// outlive it.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

std::string FormatState(const FileState& s) {
  if (!s.exists) return "-";
  // The longest text fits: 11 octal digits, five numbers of at most 20 characters and five dots
  // make 116.
  char text[160];
  snprintf(text, sizeof text, "%o.%ju.%ju.%jd.%lld.%lld", s.mode, static_cast<uintmax_t>(s.device),
           static_cast<uintmax_t>(s.inode), static_cast<intmax_t>(s.size), s.modifiedNs, s.changedNs);
  return text;
}

std::optional<FileState> ParseState(std::string_view text) {
  FileState s;
  if (text == "-") return s;
  // sscanf needs a terminated string, which a view into the middle of a line is not.
  std::string copy(text);
  uintmax_t device = 0, inode = 0;
  intmax_t size = 0;
  int consumed = 0;
  // %n stores how many characters were read and is not counted among the 6 conversions; comparing
  // it with the size refuses text that goes on after the last number.
  if (sscanf(copy.c_str(), "%o.%ju.%ju.%jd.%lld.%lld%n", &s.mode, &device, &inode, &size, &s.modifiedNs,
             &s.changedNs, &consumed) != 6 ||
      static_cast<size_t>(consumed) != copy.size()) {
    return std::nullopt;
  }
  s.exists = true;
  s.device = static_cast<dev_t>(device);
  s.inode = static_cast<ino_t>(inode);
  s.size = static_cast<off_t>(size);
  return s;
}

// An absolute path without empty, "." or ".." components, so that a prefix test says where it is.
bool IsPlainAbsolute(std::string_view path) {
  if (path.size() < 2 || path[0] != '/') return false;
  size_t start = 1;
  for (;;) {
    size_t slash = path.find('/', start);
    std::string_view part = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
    // "/usr//share" and "/usr/" both fail here, each having an empty component.
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

bool IsInside(const std::string& file, const std::string& directory) {
  if (!IsPlainAbsolute(directory) || !IsPlainAbsolute(file)) return false;
  // The character after the prefix must be a slash, so "/fonts/a.ttf" is inside "/fonts" but
  // "/fonts2/a.ttf" is not. Any depth below the directory counts.
  return file.size() > directory.size() + 1 && file.compare(0, directory.size(), directory) == 0 &&
         file[directory.size()] == '/';
}

std::string ToHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char c : bytes) {
    text += kDigits[c >> 4];
    text += kDigits[c & 15];
  }
  return text;
}

// Accepts just what ToHex writes: upper-case digits and an odd length are refused, empty text
// gives empty bytes. "4f" becomes 4 * 16 + 15 = 79.
std::optional<std::string> FromHex(std::string_view text) {
  auto digit = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  };
  if (text.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (size_t i = 0; i < text.size(); i += 2) {
    int high = digit(text[i]), low = digit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

// One line of the format into `contents`; false for a line that does not belong in it.
bool ParseLine(std::string_view line, FaceCacheContents& contents) {
  std::vector<std::string_view> f = Fields(line);
  // The mark before the value tells a variable set to nothing ("=") from one not set at all ("!").
  if (f[0] == "env" && f.size() == 3 && !f[2].empty() && (f[2][0] == '=' || f[2] == "!")) {
    std::optional<std::string> value;
    if (f[2][0] == '=') value = std::string(f[2].substr(1));
    contents.key.environment.emplace_back(std::string(f[1]), std::move(value));
    return true;
  }
  if (f[0] == "watch" && f.size() == 3) {
    std::optional<FileState> state = ParseState(f[1]);
    if (!state || f[2].empty()) return false;
    contents.key.watched.emplace_back(std::string(f[2]), *state);
    return true;
  }
  if (f[0] == "dir" && f.size() == 2) {
    contents.key.fontDirectories.emplace_back(f[1]);
    return true;
  }
  // The serializer stops at the same limits, so a line beyond them makes the whole text invalid.
  // So does a repeated key, for which emplace reports false.
  if (f[0] == "face" && f.size() == 4 && contents.faces.size() < kMaxCachedFaces) {
    return contents.faces.emplace(std::string(f[1]), CachedFace{std::string(f[2]), std::string(f[3])}).second;
  }
  if (f[0] == "metrics" && f.size() == 3 && contents.metrics.size() < kMaxCachedMetrics) {
    std::optional<std::string> bytes = FromHex(f[2]);
    return bytes && contents.metrics.emplace(std::string(f[1]), std::move(*bytes)).second;
  }
  return false;
}

}  // namespace

FileState StateOf(const std::string& path) {
  FileState s;
  struct stat st;
  // A path that cannot be examined, for whatever reason, gets the default state, so one that is
  // missing both times compares equal.
  if (stat(path.c_str(), &st) != 0) return s;
  s.exists = true;
  s.mode = st.st_mode;
  s.device = st.st_dev;
  s.inode = st.st_ino;
  s.size = S_ISREG(st.st_mode) ? st.st_size : 0;
  s.modifiedNs = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
  // The change time also moves when a file's modification time is set back by hand, which the line
  // above would miss.
  s.changedNs = st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
  return s;
}

void FaceCacheKey::Watch(const std::string& path) {
  auto same = [&](const auto& entry) { return entry.first == path; };
  // The first state recorded for a path stays; a later call does not refresh it.
  if (std::none_of(watched.begin(), watched.end(), same)) watched.emplace_back(path, StateOf(path));
}

std::string SerializeFaceCache(const FaceCacheContents& contents) {
  std::string text(kHeader);
  for (const auto& [name, value] : contents.key.environment) {
    if (!Storable(name) || (value && !Storable(*value))) return {};  // a cache that could not be checked
    text += "env\t" + name + "\t" + (value ? "=" + *value : "!") + "\n";
  }
  for (const auto& [path, state] : contents.key.watched) {
    if (Storable(path)) text += "watch\t" + FormatState(state) + "\t" + path + "\n";
  }
  for (const std::string& directory : contents.key.fontDirectories) {
    if (Storable(directory)) text += "dir\t" + directory + "\n";
  }
  // Counts lines written rather than entries seen, so a skipped entry takes no place. The map's
  // order decides which entries are kept when there are too many.
  size_t faces = 0;
  for (const auto& [key, face] : contents.faces) {
    if (faces == kMaxCachedFaces) break;
    if (!Storable(key) || !Storable(face.file) || !Storable(face.pattern)) continue;
    text += "face\t" + key + "\t" + face.file + "\t" + face.pattern + "\n";
    ++faces;
  }
  size_t measured = 0;
  for (const auto& [key, bytes] : contents.metrics) {
    if (measured == kMaxCachedMetrics) break;
    if (!Storable(key)) continue;
    text += "metrics\t" + key + "\t" + ToHex(bytes) + "\n";
    ++measured;
  }
  char sum[32];
  snprintf(sum, sizeof sum, "sum\t%016" PRIx64 "\n", Checksum(text));
  return text + sum;
}

std::optional<FaceCacheContents> ParseFaceCache(std::string_view text) {
  if (text.substr(0, kHeader.size()) != kHeader || text.empty() || text.back() != '\n') return std::nullopt;
  // Searching from before the final line feed finds the end of the line above the checksum. When
  // there is none, npos + 1 wraps to 0, which the test below refuses.
  size_t sumLine = text.rfind('\n', text.size() - 2) + 1;
  char sum[32];
  snprintf(sum, sizeof sum, "sum\t%016" PRIx64 "\n", Checksum(text.substr(0, sumLine)));
  if (sumLine < kHeader.size() || text.substr(sumLine) != sum) return std::nullopt;
  FaceCacheContents contents;
  std::string_view body = text.substr(kHeader.size(), sumLine - kHeader.size());
  while (!body.empty()) {
    // Always found: the body ends just after a line feed.
    size_t end = body.find('\n');
    if (!ParseLine(body.substr(0, end), contents)) return std::nullopt;
    body.remove_prefix(end + 1);
  }
  return contents;
}

bool FaceCacheIsCurrent(const FaceCacheContents& contents,
                        const std::vector<std::pair<std::string, std::optional<std::string>>>& environment) {
  // Order counts too: the same variables listed in another order make the cache stale.
  if (contents.key.environment != environment) return false;
  for (const auto& [path, state] : contents.key.watched) {
    if (StateOf(path) != state) return false;
  }
  for (const auto& [key, face] : contents.faces) {
    auto watchedFile = [&](const auto& entry) { return entry.first == face.file && entry.second.exists; };
    auto inside = [&](const std::string& directory) { return IsInside(face.file, directory); };
    const auto& watched = contents.key.watched;
    const auto& directories = contents.key.fontDirectories;
    if (std::none_of(watched.begin(), watched.end(), watchedFile) ||
        std::none_of(directories.begin(), directories.end(), inside)) {
      return false;
    }
  }
  return true;
}

std::string FaceCachePath() {
  std::string cache = UserDirectory("XDG_CACHE_HOME", ".cache");
  return cache.empty() ? "" : cache + "/" PM_CACHE_DIR_NAME "/font-matches";
}

std::optional<FaceCacheContents> ReadFaceCache(const std::string& path) {
  // O_NOFOLLOW refuses a link as the last component, and O_NONBLOCK keeps the open from waiting on
  // a pipe. The checks below use the descriptor, so they concern the very file that is read.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st;
  std::string text;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0 &&
      st.st_size > 0 && static_cast<size_t>(st.st_size) <= kMaxFileBytes) {
    text.resize(static_cast<size_t>(st.st_size));
    // Cuts the text to what was read; a short read then fails the checksum, and a file refused
    // above leaves the text empty, which the parser refuses.
    text.resize(Transfer(read, fd, text.data(), text.size()));
  }
  close(fd);
  return ParseFaceCache(text);
}

bool WriteFaceCache(const std::string& path, const FaceCacheContents& contents) {
  std::string text = SerializeFaceCache(contents);
  if (path.empty() || text.empty()) return false;
  MakeParentDirectories(path);
  // Beside the target, so that the rename stays within one file system. mkostemp puts the real
  // name into this string, which rename and unlink then use.
  std::string temporary = path + ".XXXXXX";
  int fd = mkostemp(temporary.data(), O_CLOEXEC);  // made 0600
  if (fd < 0) return false;
  bool written = Transfer(write, fd, text.data(), text.size()) == text.size();
  // close comes first in the expression so that the descriptor is released even after a failed
  // write; an error from it counts as a failure too.
  written = close(fd) == 0 && written;
  if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace pm::gpi
