// The face cache's file: its format survives only whole, its matches hold only while nothing they
// depend on changed and only for faces inside the font directories, and only the user's own private
// file is read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "pmgpi/face_cache.h"

namespace {

namespace fs = std::filesystem;
using pm::gpi::FaceCacheContents;
using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

// The temporary stream is destroyed at the end of the statement, which flushes and closes the
// file, so the text is on hand for whatever looks at the path next. Old content is truncated away,
// so a shorter text leaves no tail of a longer one.
void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A font directory with two faces, a configuration file beside it, and a cache that matched the
// first face, as a start that used fontconfig would leave them.
class FaceCacheFile : public testing::Test {
 protected:
  FaceCacheFile() {
    char pattern[] = "/tmp/pm-face-cache-test-XXXXXX";
    dir_ = mkdtemp(pattern);
    fonts_ = dir_ / "fonts";
    fs::create_directories(fonts_);
    WriteText(fonts_ / "Regular.ttf", "regular face");
    WriteText(fonts_ / "Bold.ttf", "bold face");
    WriteText(dir_ / "fonts.conf", "<fontconfig/>");
    // The order matters: the tests change the language through index 1 and the named configuration
    // file through index 2. The last entry has no value at all, which differs from an empty
    // string.
    environment_ = {{"fontconfig version", "21401"}, {"LANG", "C.UTF-8"}, {"FONTCONFIG_FILE", std::nullopt}};
  }
  ~FaceCacheFile() override { fs::remove_all(dir_); }

  // Builds a fresh cache on each call, and Watch sees the files as they are then. A test that has
  // touched the files must therefore call it again to get a cache that is current.
  FaceCacheContents Valid() const {
    FaceCacheContents contents;
    contents.key.environment = environment_;
    // user.conf does not exist at this point and is watched all the same, so that its later
    // creation counts as a change. Bold.ttf is left out; only the watch on its directory covers
    // its removal, and one case below needs it unwatched.
    for (const fs::path& path : {dir_ / "fonts.conf", fonts_, fonts_ / "Regular.ttf", dir_ / "user.conf"}) {
      contents.key.Watch(path);
    }
    contents.key.fontDirectories = {fonts_};
    contents.faces["system proportional|"] = {fonts_ / "Regular.ttf",
                                              "Face:file=" + (fonts_ / "Regular.ttf").string()};
    return contents;
  }

  fs::path dir_, fonts_;
  Environment environment_;
};

TEST_F(FaceCacheFile, ReadsBackWhatWasWritten) {
  FaceCacheContents written = Valid();
  // The length is given because the text starts with a NUL, which would otherwise end it at once.
  // The 14 bytes are NUL, tab, line break, 0xFF, the nine of " measured" and the literal's closing
  // NUL. Tab and line break also occur in the format itself, so they must come back without
  // splitting the entry.
  written.metrics["10|system proportional|@96"] = std::string("\0\t\n\xff measured", 14);
  std::optional<FaceCacheContents> read = pm::gpi::ParseFaceCache(pm::gpi::SerializeFaceCache(written));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->key.environment, written.key.environment);
  EXPECT_EQ(read->key.watched, written.key.watched);
  EXPECT_EQ(read->key.fontDirectories, written.key.fontDirectories);
  ASSERT_EQ(read->faces.size(), 1u);
  EXPECT_EQ(read->faces.begin()->second.file, written.faces.begin()->second.file);
  EXPECT_EQ(read->faces.begin()->second.pattern, written.faces.begin()->second.pattern);
  EXPECT_EQ(read->metrics, written.metrics);
  // Beyond equal fields, the parsed cache must still agree with the files on disk, so what Watch
  // recorded has to survive the trip through text.
  EXPECT_TRUE(pm::gpi::FaceCacheIsCurrent(*read, environment_));
}

TEST_F(FaceCacheFile, DamagedTextIsNoCache) {
  const std::string whole = pm::gpi::SerializeFaceCache(Valid());
  // Half the length is the cut for the truncated case and the place of the changed byte. That byte
  // has only its lowest bit flipped, so the text keeps its length and the damage has to be found
  // in the content.
  const size_t middle = whole.size() / 2;
  // The added line has the form of the real "dir" lines and sits right before the first of them,
  // so checking each line by itself would let it pass. The last case swaps only the first line and
  // keeps the rest as it was.
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"cut short", whole.substr(0, middle)},
      {"without its last line break", whole.substr(0, whole.size() - 1)},
      {"a byte changed",
       whole.substr(0, middle) + static_cast<char>(whole[middle] ^ 1) + whole.substr(middle + 1)},
      {"a line added",
       whole.substr(0, whole.find("dir\t")) + "dir\t/tmp\n" + whole.substr(whole.find("dir\t"))},
      {"another format", "pm face cache 2" + whole.substr(whole.find('\n'))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(pm::gpi::ParseFaceCache(c.text));
  }
}

TEST_F(FaceCacheFile, MatchesHoldOnlyWhileNothingTheyDependOnChanged) {
  // The changes to the environment stand for a new start under other settings, and those to the
  // contents for a cache that names other faces. The remaining ones touch files after Valid() has
  // watched them.
  struct Case {
    const char* what;
    std::function<void(FaceCacheContents&, Environment&)> change;
  } cases[] = {
      {"another language", [](FaceCacheContents&, Environment& e) { e[1].second = "de_DE.UTF-8"; }},
      {"a configuration file named",
       [](FaceCacheContents&, Environment& e) { e[2].second = "/etc/other.conf"; }},
      {"a font installed",
       [this](FaceCacheContents&, Environment&) { WriteText(fonts_ / "New.ttf", "new"); }},
      {"a font removed", [this](FaceCacheContents&, Environment&) { fs::remove(fonts_ / "Bold.ttf"); }},
      {"the configuration edited",
       [this](FaceCacheContents&, Environment&) {
         // The new text is longer than "<fontconfig/>", so the edit shows in the file's size as
         // well as in its time.
         WriteText(dir_ / "fonts.conf", "<fontconfig><dir>/opt</dir></fontconfig>");
       }},
      {"a missing configuration made",
       [this](FaceCacheContents&, Environment&) { WriteText(dir_ / "user.conf", "x"); }},
      {"the face's file replaced in place",
       [this](FaceCacheContents&, Environment&) {
         // Appending keeps the file's name and leaves its directory unmodified, so the watch on
         // the font directory cannot notice it. The watch on the file itself has to.
         std::ofstream(fonts_ / "Regular.ttf", std::ios::binary | std::ios::app) << "more";
       }},
      {"a face outside the font directories",
       [this](FaceCacheContents& c, Environment&) {
         WriteText(dir_ / "Elsewhere.ttf", "face");
         // Watched after it is written, so the file counts as unchanged and the face can be
         // refused for its place alone. The directory that holds it is not watched, so writing the
         // file there outdates nothing else.
         c.key.Watch(dir_ / "Elsewhere.ttf");
         c.faces["helv|"] = {dir_ / "Elsewhere.ttf", "Face"};
       }},
      {"a face reaching out of a font directory",
       [this](FaceCacheContents& c, Environment&) {
         WriteText(dir_ / "Elsewhere.ttf", "face");
         // This path begins with the font directory's own path, yet its ".." leads back out to the
         // same Elsewhere.ttf as in the case before. A plain comparison of prefixes would accept
         // it.
         c.key.Watch(fonts_ / ".." / "Elsewhere.ttf");
         c.faces["helv|"] = {fonts_ / ".." / "Elsewhere.ttf", "Face"};
       }},
      {"a face whose file was never checked",
       [this](FaceCacheContents& c, Environment&) {
         // Bold.ttf lies inside the font directory, but Valid() does not watch it, so nothing
         // would tell whether it changed since the match.
         c.faces["helv|b"] = {fonts_ / "Bold.ttf", "Face"};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each case, because undoing the last one rewrote watched files. The assertion
    // before the change shows that the cache was current, so the refusal after it comes from that
    // change.
    FaceCacheContents contents = Valid();
    Environment environment = environment_;
    ASSERT_TRUE(pm::gpi::FaceCacheIsCurrent(contents, environment));
    c.change(contents, environment);
    EXPECT_FALSE(pm::gpi::FaceCacheIsCurrent(contents, environment));
    // Undo the changes to the files for the next case.
    fs::remove(dir_ / "user.conf");
    // Removing a file that is not there is no error, so the same undo runs after every case.
    fs::remove(fonts_ / "New.ttf");
    WriteText(fonts_ / "Bold.ttf", "bold face");
    WriteText(fonts_ / "Regular.ttf", "regular face");
    WriteText(dir_ / "fonts.conf", "<fontconfig/>");
  }
}

TEST_F(FaceCacheFile, IsWrittenPrivatelyAndReplacedWhole) {
  // Neither "cache" nor "program" exists yet, so the first write has to make the directories too.
  const fs::path path = dir_ / "cache" / "program" / "font-matches";
  ASSERT_TRUE(pm::gpi::WriteFaceCache(path, Valid()));
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(path.parent_path()).permissions(), fs::perms::owner_all);
  FaceCacheContents second = Valid();
  second.faces["courier|"] = {fonts_ / "Bold.ttf", "Face"};
  ASSERT_TRUE(pm::gpi::WriteFaceCache(path, second));
  std::optional<FaceCacheContents> read = pm::gpi::ReadFaceCache(path);
  ASSERT_TRUE(read);
  // One face from Valid() and the one added. Reading returns this cache although Bold.ttf is not
  // watched: whether the matches still hold is a separate question, left to FaceCacheIsCurrent.
  EXPECT_EQ(read->faces.size(), 2u);
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(FaceCacheFile, OnlyTheUsersOwnPrivateFileIsRead) {
  const fs::path path = dir_ / "font-matches";
  const fs::path elsewhere = dir_ / "elsewhere";
  // Each case starts from a newly written file and changes one thing about it. The first changes
  // nothing and shows that the file is readable to begin with.
  struct Case {
    const char* what;
    std::function<void()> make;
    bool read;
  } cases[] = {
      {"the user's private file", [] {}, true},
      {"readable by others", [&] { chmod(path.c_str(), 0644); }, false},
      {"writable by the group", [&] { chmod(path.c_str(), 0620); }, false},
      {"a link to a private file",
       [&] {
         // Renaming keeps the owner and the mode, so the link's target would be accepted under its
         // own name. What is refused is the link.
         fs::rename(path, elsewhere);
         fs::create_symlink(elsewhere, path);
       },
       false},
      {"a directory",
       [&] {
         fs::remove(path);
         fs::create_directory(path);
         // With a private mode, the directory can be refused only for not being a regular file.
         chmod(path.c_str(), 0700);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The path may be a file, a link or a directory after the last case, and remove_all takes each
    // of them. It removes a link without following it, so the link's target is removed separately.
    fs::remove_all(path);
    fs::remove(elsewhere);
    ASSERT_TRUE(pm::gpi::WriteFaceCache(path, Valid()));
    c.make();
    EXPECT_EQ(pm::gpi::ReadFaceCache(path).has_value(), c.read);
  }
  // Giving a file away needs root, so other users skip this part. Root could open the file
  // whatever its mode, so the refusal has to come from comparing the owner.
  if (geteuid() == 0) {
    SCOPED_TRACE("another user's file");
    fs::remove_all(path);
    ASSERT_TRUE(pm::gpi::WriteFaceCache(path, Valid()));
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(pm::gpi::ReadFaceCache(path));
  }
}

}  // namespace
