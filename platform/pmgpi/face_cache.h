// The face cache: which installed face each requested face name resolved to, kept in a small file of
// the user's so that a start need not read the whole font configuration before its first paint.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pm::gpi {

// What a path was when a match was made: a changed font directory, configuration file or face file
// shows in one of these.
struct FileState {
  bool exists = false;
  unsigned mode = 0;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  long long modifiedNs = 0, changedNs = 0;
  bool operator==(const FileState&) const = default;
};
FileState StateOf(const std::string& path);

// The values the matches were made under: the environment that steers the font configuration and the
// state of every file and directory it was read from.
struct FaceCacheKey {
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;  // name, value when set
  std::vector<std::pair<std::string, FileState>> watched;
  std::vector<std::string> fontDirectories;  // where a face's file may lie

  void Watch(const std::string& path);  // once per path
};

// A match: the face's file and the matched pattern as text, which makes the same face without the
// font configuration.
struct CachedFace {
  std::string file;
  std::string pattern;
};

struct FaceCacheContents {
  FaceCacheKey key;
  std::map<std::string, CachedFace> faces;  // by the request's face key
  // A font's measurements as bytes, by the whole request and the resolution it was measured at; only
  // for faces the cache holds.
  std::map<std::string, std::string> metrics;
};

// At most this many faces, and this many measured fonts, are kept; a program uses a handful.
inline constexpr size_t kMaxCachedFaces = 64;
inline constexpr size_t kMaxCachedMetrics = 256;

// The file's text, ending with a checksum of everything before it. Values that the format cannot
// hold (a tab or a line break in a name or path) are left out: such a face is matched each time.
std::string SerializeFaceCache(const FaceCacheContents& contents);
// nullopt for text that is not a whole, undamaged cache of this format.
std::optional<FaceCacheContents> ParseFaceCache(std::string_view text);

// Whether the matches still hold: made under `environment`, every watched path as it was, and every
// face's file a watched file inside one of the font directories.
bool FaceCacheIsCurrent(const FaceCacheContents& contents,
                        const std::vector<std::pair<std::string, std::optional<std::string>>>& environment);

// $XDG_CACHE_HOME/<program>/font-matches, else under ~/.cache; "" when neither is known.
std::string FaceCachePath();
// The contents of a cache file that is the user's own (a regular file, not a link, owned by the user
// and private to them) and undamaged; nullopt otherwise. Its currency is checked apart.
std::optional<FaceCacheContents> ReadFaceCache(const std::string& path);
// Replaces the file at once: written beside it, private to the user, and renamed over it. The missing
// directories above it are made private to the user.
bool WriteFaceCache(const std::string& path, const FaceCacheContents& contents);

}  // namespace pm::gpi
