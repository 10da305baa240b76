// The Debian package made from the build: lintian finds no error in it, dpkg installs it, the
// installed program starts from its place in the installed tree, and dpkg removes it without a trace.
// dpkg works on a root directory and a package database of the test's own, so the machine's system
// and any quorvel package installed in it are never touched, and another dpkg running at the same
// moment holds no lock the test needs.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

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

// The package's paths as an installed system names them ("/usr/bin/quorvel"), directories included.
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
    XvfbTest::SetUp();
    work_ = testing::TempDir() + "quorvel-package-" + std::to_string(getpid());
    root_ = work_ + "/root";
    std::filesystem::remove_all(work_);
    // An empty package database: the tree below root_ is a system of its own.
    std::filesystem::create_directories(root_ + "/var/lib/dpkg/updates");
    std::filesystem::create_directories(root_ + "/var/lib/dpkg/info");
    std::ofstream(root_ + "/var/lib/dpkg/status");
  }

  void TearDown() override {
    XvfbTest::TearDown();
    if (!work_.empty()) std::filesystem::remove_all(work_);
  }

  // dpkg on the private root. The tree holds no other package, so the dependencies (checked in the
  // package's control data instead) are not asked of it; as another user than root dpkg owns the
  // files by that user.
  Result Dpkg(std::vector<std::string> args) {
    std::vector<std::string> argv{"dpkg", "--root=" + root_, "--force-depends"};
    if (geteuid() != 0) argv.push_back("--force-not-root");
    argv.insert(argv.end(), args.begin(), args.end());
    return Command(argv, Millis(60000));
  }

  std::string work_;
  std::string root_;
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

  // Everything the package brings must be gone after its removal.
  std::vector<std::string> brought = Contents(deb);
  ASSERT_FALSE(brought.empty());

  Result install = Dpkg({"-i", deb});
  ASSERT_TRUE(Succeeded(install)) << install.out << install.err;
  for (const std::string& path : brought) EXPECT_TRUE(std::filesystem::exists(root_ + path)) << path;

  const std::string program = root_ + "/usr/bin/quorvel";
  Result version = Command({program, "--version"});
  EXPECT_TRUE(Succeeded(version)) << version.err;
  EXPECT_EQ(version.out, "quorvel " QUORVEL_VERSION "\n");
  setenv("PM_PROFILE", (work_ + "/profile.sqlite").c_str(), 1);
  pid_t pid = Start({program});
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(xtest::Eventually([&] {
    return !xtest::Lines(Tool({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)}).out)
                .empty();
  })) << "the installed program showed no window";
  Kill(pid);

  Result removal = Dpkg({"-r", "quorvel"});
  ASSERT_TRUE(Succeeded(removal)) << removal.out << removal.err;
  for (const std::string& path : brought)
    EXPECT_FALSE(std::filesystem::exists(root_ + path)) << path << " was left behind";
}

}  // namespace
