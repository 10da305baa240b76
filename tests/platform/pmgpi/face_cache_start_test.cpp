// Starts with the face cache: each start is a fresh child process that looks up a table of fonts, so
// that what fontconfig was asked and what the cache held show in the faces and metrics it got.
#include <cairo-ft.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "child_process.h"
#include "role_process.h"
#include "pmgpi/face_cache.h"
#include "pmgpi/font_match.h"
#include "pmgpi/gpi.h"

namespace {

namespace fs = std::filesystem;
using pmtest::ScopedEnv;

const char* const kFontNames[] = {
    "10.System Proportional",         "9.WarpSans Bold", "12.Helv", "8.Courier", "10.System VIO Italic",
    "16.Times New Roman Bold Italic", "11.No Such Face"};

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A value as a matched pattern's text writes it.
std::string PatternValue(const std::string& value) {
  std::string escaped;
  for (char c : value) {
    if (c == '\\' || c == '=' || c == '_' || c == ':' || c == ',') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// What a start got: how often it read fontconfig's configuration, whether fontconfig's own cache files
// were mapped (they are whenever it read the configuration of a system with cached fonts), and for
// each font name the face and the metrics a window would use.
struct Start {
  int configurationLoads = -1;
  bool fontconfigCachesMapped = false;
  std::string faces;
};

// A program that has started with the cache while a font is installed into the directory its peer
// names.
int PlayRunningProgram() {
  FONTMETRICS m{};
  if (!pm::gpi::QueryFontMetrics("10.Helv", &m) || pm::gpi::FontConfigurationLoads() != 0) return 1;
  fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", fs::path(roletest::Peer()) / "DejaVuSerif.ttf");
  // A face the cache lacks: fontconfig reads the configuration as it is now.
  if (!pm::gpi::QueryFontMetrics("10.Some Other Face", &m) || pm::gpi::FontConfigurationLoads() != 1) return 2;
  return 0;
}

// The roles of fresh copies of this program, which share nothing an earlier test loaded here:
// "facestart:<dpi>", a start that writes its report to the file its peer names, and
// "facestart:running".
int PlayStart(const std::string& role) {
  if (role == "running") return PlayRunningProgram();
  const int dpi = std::stoi(role);
  const fs::path report = roletest::Peer();
  pm::gpi::SetDisplayDpi(dpi);
  pm::gpi::StartLoadingFonts();
  std::string faces;
  for (const char* name : kFontNames) {
    FONTMETRICS m{};
    std::shared_ptr<const pm::gpi::Font> font = pm::gpi::FindFont(name);
    if (!font || !pm::gpi::QueryFontMetrics(name, &m)) return 1;
    // The face that draws, as FreeType opened it, beside what the metrics say.
    FT_Face drawn = cairo_ft_scaled_font_lock_face(font->scaled);
    if (!drawn) return 2;
    char line[512];
    snprintf(
        line, sizeof line,
        "%s: %s / %s (drawn with %s %s, %ld glyphs), em %d asc %d desc %d ave %d max %d x %d weight %u "
        "sel %x type %x\n",
        name, m.szFamilyname, m.szFacename, drawn->family_name, drawn->style_name, drawn->num_glyphs,
        m.lEmHeight, m.lMaxAscender, m.lMaxDescender, m.lAveCharWidth, m.lMaxCharInc, m.lXHeight,
        m.usWeightClass, m.fsSelection, m.fsType);
    cairo_ft_scaled_font_unlock_face(font->scaled);
    faces += line;
  }
  std::string maps = ReadText("/proc/self/maps");
  bool mapped = maps.find(".cache-") != std::string::npos;
  WriteText(report, std::to_string(pm::gpi::FontConfigurationLoads()) +
                        (mapped ? " mapped\n" : " none\n") + faces);
  return 0;
}

const bool kPlayedRole = roletest::PlayRoleIfAsked("facestart", PlayStart);

class FaceCacheStart : public testing::Test {
 protected:
  FaceCacheStart() {
    char pattern[] = "/tmp/pm-face-start-test-XXXXXX";
    dir_ = mkdtemp(pattern);
    cacheHome_ = std::make_unique<ScopedEnv>("XDG_CACHE_HOME", (dir_ / "cache").c_str());
    cacheFile_ = pm::gpi::FaceCachePath();
  }
  ~FaceCacheStart() override { fs::remove_all(dir_); }

  // A font configuration of the test's own: one font directory with a few faces, and a directory for
  // fontconfig's cache, so that fonts can be installed and removed.
  void UsePrivateFonts() {
    fonts_ = dir_ / "fonts";
    fs::create_directories(fonts_);
    for (const char* face : {"dejavu/DejaVuSans.ttf", "dejavu/DejaVuSans-Bold.ttf",
                             "dejavu/DejaVuSansMono.ttf", "liberation2/LiberationSerif-Regular.ttf"}) {
      fs::path source = fs::path("/usr/share/fonts/truetype") / face;
      fs::copy_file(source, fonts_ / source.filename());
    }
    // In a directory of its own, as the system's is: files added beside it would change the configuration.
    configuration_ = dir_ / "config" / "fonts.conf";
    fs::create_directories(configuration_.parent_path());
    WriteConfiguration("");
    fontconfigFile_ = std::make_unique<ScopedEnv>("FONTCONFIG_FILE", configuration_.c_str());
  }
  void WriteConfiguration(const std::string& extra) {
    WriteText(configuration_, "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" + fonts_.string() +
                                  "</dir>\n  <cachedir>" + (dir_ / "fontconfig").string() + "</cachedir>\n" +
                                  extra + "</fontconfig>\n");
  }

  // One start, in a fresh process of its own: fonts are looked up as a starting program does, on a
  // display of the given resolution.
  Start StartOnce(int dpi = 96) {
    static int starts = 0;
    fs::path report = dir_ / ("start-" + std::to_string(++starts));
    roletest::RoleChild child("facestart:" + std::to_string(dpi), report.string());
    EXPECT_EQ(child.Wait(), 0);
    Start start;
    std::string text = ReadText(report);
    size_t firstLine = text.find('\n');
    if (firstLine == std::string::npos) return start;
    start.configurationLoads = std::stoi(text);
    start.fontconfigCachesMapped =
        text.compare(0, firstLine, std::to_string(start.configurationLoads) + " mapped") == 0;
    start.faces = text.substr(firstLine + 1);
    return start;
  }

  fs::path dir_, fonts_, configuration_, cacheFile_;
  std::unique_ptr<ScopedEnv> cacheHome_, fontconfigFile_;
};

TEST_F(FaceCacheStart, ASecondStartChoosesTheSameFacesWithoutReadingTheFontConfiguration) {
  Start first = StartOnce();
  EXPECT_EQ(first.configurationLoads, 1);
  EXPECT_TRUE(first.fontconfigCachesMapped);
  ASSERT_TRUE(fs::exists(cacheFile_));
  EXPECT_EQ(fs::status(cacheFile_).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(cacheFile_.parent_path()).permissions(), fs::perms::owner_all);

  Start second = StartOnce();
  EXPECT_EQ(second.configurationLoads, 0);
  EXPECT_FALSE(second.fontconfigCachesMapped);
  EXPECT_EQ(second.faces, first.faces);
}

TEST_F(FaceCacheStart, AnotherResolutionMeasuresTheCachedFacesAgain) {
  Start first = StartOnce(96);
  Start larger = StartOnce(120);
  EXPECT_EQ(larger.configurationLoads, 0);
  EXPECT_NE(larger.faces, first.faces);
  EXPECT_EQ(StartOnce(120).faces, larger.faces);
  EXPECT_EQ(StartOnce(96).faces, first.faces);
}

TEST_F(FaceCacheStart, ChangedFontsOrConfigurationSendTheNextStartToFontconfig) {
  UsePrivateFonts();
  struct Case {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"a font installed",
       [&] {
         fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", fonts_ / "DejaVuSerif.ttf");
       }},
      {"a font removed", [&] { fs::remove(fonts_ / "DejaVuSerif.ttf"); }},
      {"the configuration changed", [&] { WriteConfiguration("  <!-- another rule -->\n"); }},
  };
  const Start reference = StartOnce();
  ASSERT_EQ(reference.configurationLoads, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(StartOnce().configurationLoads, 0);
    c.change();
    Start changed = StartOnce();
    EXPECT_EQ(changed.configurationLoads, 1);
    // The new match went back into the cache.
    Start after = StartOnce();
    EXPECT_EQ(after.configurationLoads, 0);
    EXPECT_EQ(after.faces, changed.faces);
  }
  // With the fonts as they were, the faces are those of the first start.
  EXPECT_EQ(StartOnce().faces, reference.faces);
}

TEST_F(FaceCacheStart, FontsInstalledWhileAProgramRunsOutdateTheMatchesItStartedWith) {
  UsePrivateFonts();
  ASSERT_EQ(StartOnce().configurationLoads, 1);
  roletest::RoleChild running("facestart:running", fonts_.string());
  ASSERT_EQ(running.Wait(), 0);
  std::optional<pm::gpi::FaceCacheContents> cache = pm::gpi::ReadFaceCache(cacheFile_);
  ASSERT_TRUE(cache);
  ASSERT_EQ(cache->faces.size(), 1u) << "matches made before the font came were kept";
  EXPECT_EQ(cache->faces.begin()->first, "some other face|");
}

TEST_F(FaceCacheStart, ADamagedOrForeignCacheIsIgnoredAndRewritten) {
  UsePrivateFonts();
  fs::path elsewhere = dir_ / "elsewhere";
  fs::create_directories(elsewhere);
  // A face outside the font directories, other than any inside them: a start that used it would show it.
  fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", elsewhere / "Forged.ttf");
  struct Case {
    const char* what;
    std::function<void(const std::string& whole)> spoil;
  } cases[] = {
      {"cut short",
       [&](const std::string& whole) { WriteText(cacheFile_, whole.substr(0, whole.size() / 2)); }},
      {"a byte changed",
       [&](const std::string& whole) {
         std::string text = whole;
         text[text.size() / 2] ^= 0x20;
         WriteText(cacheFile_, text);
       }},
      {"readable by others", [&](const std::string&) { chmod(cacheFile_.c_str(), 0644); }},
      {"a face outside the font directories",
       [&](const std::string&) {
         std::optional<pm::gpi::FaceCacheContents> forged = pm::gpi::ReadFaceCache(cacheFile_);
         ASSERT_TRUE(forged);
         std::string forgedFile = (elsewhere / "Forged.ttf").string();
         for (auto& [key, face] : forged->faces) {
           size_t at = face.pattern.find(PatternValue(face.file));
           ASSERT_NE(at, std::string::npos);
           face.pattern.replace(at, PatternValue(face.file).size(), PatternValue(forgedFile));
           face.file = forgedFile;
         }
         forged->key.Watch(forgedFile);
         ASSERT_TRUE(pm::gpi::WriteFaceCache(cacheFile_, *forged));
       }},
  };
  const Start reference = StartOnce();
  ASSERT_EQ(reference.configurationLoads, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.spoil(ReadText(cacheFile_));
    Start spoilt = StartOnce();
    EXPECT_EQ(spoilt.configurationLoads, 1);
    EXPECT_EQ(spoilt.faces, reference.faces);
    EXPECT_EQ(fs::status(cacheFile_).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(StartOnce().configurationLoads, 0);
  }
}

// A cache whose checksum holds can still be wrong: a face's file that is no font (damaged, or another
// file of the font directory named in its place) or measurements no font has. The start that meets it
// gets the faces and metrics it would have had without it, and the next start a sound cache.
TEST_F(FaceCacheStart, ACacheNamingAFileThatIsNoFontOrHoldingAbsurdMetricsIsNotBelieved) {
  UsePrivateFonts();
  const fs::path garbage = fonts_ / "Broken.ttf";
  WriteText(garbage, std::string(4096, 'x'));
  struct Case {
    const char* what;
    int configurationLoads;  // of the start that meets the spoilt cache
    std::function<void(pm::gpi::FaceCacheContents&)> spoil;
  } cases[] = {
      {"a face's file that is no font", 1,
       [&](pm::gpi::FaceCacheContents& cache) {
         for (auto& [key, face] : cache.faces) {
           size_t at = face.pattern.find(PatternValue(face.file));
           ASSERT_NE(at, std::string::npos);
           face.pattern.replace(at, PatternValue(face.file).size(), PatternValue(garbage.string()));
           face.file = garbage.string();
         }
         cache.key.Watch(garbage.string());
       }},
      {"absurd metrics", 0,
       [](pm::gpi::FaceCacheContents& cache) {
         ASSERT_FALSE(cache.metrics.empty());
         for (auto& [key, bytes] : cache.metrics) {
           FONTMETRICS m;
           ASSERT_EQ(bytes.size(), sizeof m);
           memcpy(&m, bytes.data(), sizeof m);
           m.lMaxAscender *= 1000;
           m.lMaxBaselineExt = m.lMaxAscender + m.lMaxDescender;
           m.lAveCharWidth = -m.lAveCharWidth;
           bytes.assign(reinterpret_cast<const char*>(&m), sizeof m);
         }
       }},
  };
  const Start reference = StartOnce();
  ASSERT_EQ(reference.configurationLoads, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<pm::gpi::FaceCacheContents> cache = pm::gpi::ReadFaceCache(cacheFile_);
    ASSERT_TRUE(cache);
    c.spoil(*cache);
    ASSERT_TRUE(pm::gpi::WriteFaceCache(cacheFile_, *cache));
    Start spoilt = StartOnce();
    EXPECT_EQ(spoilt.configurationLoads, c.configurationLoads);
    EXPECT_EQ(spoilt.faces, reference.faces);
    Start after = StartOnce();
    EXPECT_EQ(after.configurationLoads, 0) << "the cache was made sound again";
    EXPECT_EQ(after.faces, reference.faces);
  }
}

}  // namespace
