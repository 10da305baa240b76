// The Debian package made from the build: lintian finds no error in it, dpkg installs it, the
// installed program starts from its place in the system, and dpkg removes it without a trace.
// It changes the machine's system directories, so it runs only where the test may install packages
// (as root) and never where the package is already installed.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "xvfb_fixture.h"

namespace {

using xtest::Millis;
using xtest::Result;

constexpr Millis kPackaging{120000};  // cpack and lintian read every file of the package

bool Succeeded(const Result& r) {
  return r.finished && WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0;
}

Result Command(const std::vector<std::string>& argv, Millis timeout = xtest::kPatience) {
  return xtest::Run({argv, "", "", false}, timeout);
}

bool PackageInstalled() {
  Result r = Command({"dpkg-query", "-W", "-f=${Status}", "quorvel"});
  return r.out.find("install ok installed") != std::string::npos;
}

// The package's paths as the system names them ("/usr/bin/quorvel"), directories included.
std::vector<std::string> Contents(const std::string& deb) {
  std::vector<std::string> paths;
  Result listing = Command({"sh", "-c", "dpkg-deb --fsys-tarfile \"$0\" | tar -t", deb});
  for (std::string path : xtest::Lines(listing.out)) {
    path.erase(0, path.find('/'));  // "./usr/" -> "/usr/"
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path != "/") paths.push_back(path);
  }
  return paths;
}

class QuorvelPackage : public xtest::XvfbTest {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "installing a package needs root";
    if (PackageInstalled()) GTEST_SKIP() << "a quorvel package is installed already; it is left alone";
    XvfbTest::SetUp();
    work_ = testing::TempDir() + "quorvel-package-" + std::to_string(getpid());
    std::filesystem::remove_all(work_);
  }

  void TearDown() override {
    if (installed_) Command({"dpkg", "-r", "quorvel"}, Millis(60000));
    XvfbTest::TearDown();
    if (!work_.empty()) std::filesystem::remove_all(work_);
  }

  std::string work_;
  bool installed_ = false;
};

TEST_F(QuorvelPackage, IsLintianCleanInstallsStartsFromItsPlaceAndIsRemovedWithoutATrace) {
  Result made = Command(
      {CPACK_COMMAND_PATH, "--config", QUORVEL_BUILD_DIR "/CPackConfig.cmake", "-G", "DEB", "-B", work_},
      kPackaging);
  ASSERT_TRUE(Succeeded(made)) << made.out << made.err;
  std::string deb;
  for (const auto& entry : std::filesystem::directory_iterator(work_)) {
    if (entry.path().extension() == ".deb") deb = entry.path();
  }
  ASSERT_FALSE(deb.empty()) << made.out;

  Result lintian = Command({"lintian", "--fail-on", "error", deb}, kPackaging);
  EXPECT_TRUE(Succeeded(lintian)) << lintian.out << lintian.err;
  Result control = Command({"dpkg-deb", "--field", deb, "Depends"});
  EXPECT_NE(control.out.find("libcairo2"), std::string::npos) << "dependencies not computed: " << control.out;

  // What the package brings that the system did not have before must be gone after its removal.
  std::vector<std::string> brought;
  for (const std::string& path : Contents(deb)) {
    if (!std::filesystem::exists(path)) brought.push_back(path);
  }
  ASSERT_FALSE(brought.empty());

  Result install = Command({"dpkg", "-i", deb}, Millis(60000));
  installed_ = Succeeded(install);
  ASSERT_TRUE(installed_) << install.out << install.err;
  for (const std::string& path : brought) EXPECT_TRUE(std::filesystem::exists(path)) << path;

  Result version = Command({"/usr/bin/quorvel", "--version"});
  EXPECT_TRUE(Succeeded(version)) << version.err;
  EXPECT_EQ(version.out, "quorvel " QUORVEL_VERSION "\n");
  setenv("PM_PROFILE", (work_ + "/profile.sqlite").c_str(), 1);
  pid_t pid = Start({"/usr/bin/quorvel"});
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(xtest::Eventually([&] {
    return !xtest::Lines(Tool({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)}).out)
                .empty();
  })) << "the installed program showed no window";
  Kill(pid);

  Result removal = Command({"dpkg", "-r", "quorvel"}, Millis(60000));
  installed_ = !Succeeded(removal);
  ASSERT_FALSE(installed_) << removal.out << removal.err;
  for (const std::string& path : brought)
    EXPECT_FALSE(std::filesystem::exists(path)) << path << " was left behind";
}

}  // namespace
