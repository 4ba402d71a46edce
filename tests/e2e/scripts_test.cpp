// End to end: the scripts a user runs first, as that user meets them. deps.sh with packages
// missing and no way to install them, deps.sh on a system without dpkg or apt, and run.sh building
// the viewer there and opening it on the display named on its command line.
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "x_session.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const fs::path sourceDir = SOURCE_DIR;

// rwxr-xr-x: the scripts' user, nobody when the tests run as root, may read and run it.
constexpr fs::perms readableByAll = fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec;

// A folder of the case's own, that another user may read, removed when dropped.
class Folder {
public:
    Folder()
    {
        std::string pattern = (fs::temp_directory_path() / "scripts-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no temporary folder");
        }
        path_ = pattern;
        fs::permissions(path_, readableByAll);
    }
    ~Folder() { fs::remove_all(path_); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The only folder on PATH: a link to every program of the system's PATH but those left out,
// and shell-script stand-ins for some of them.
class CommandPath {
public:
    explicit CommandPath(const std::vector<std::string>& leftOut,
                         const std::map<std::string, std::string>& standIns = {})
    {
        for (const char* dir :
             {"/usr/local/sbin", "/usr/local/bin", "/usr/sbin", "/usr/bin", "/sbin", "/bin"}) {
            std::error_code error;
            for (const auto& entry : fs::directory_iterator(dir, error)) {
                const std::string name = entry.path().filename().string();
                const fs::path link = folder_.path() / name;
                if (std::find(leftOut.begin(), leftOut.end(), name) == leftOut.end() &&
                    !fs::exists(fs::symlink_status(link))) {
                    fs::create_symlink(entry.path(), link);
                }
            }
        }
        for (const auto& [name, script] : standIns) {
            const fs::path file = folder_.path() / name;
            fs::remove(file);
            std::ofstream(file) << "#!/bin/sh\n" << script;
            fs::permissions(file, readableByAll);
        }
    }
    std::string value() const { return folder_.path().string(); }

private:
    Folder folder_;
};

// Nothing of Debian's package tools: as on Fedora, Arch, openSUSE or a Mac.
const std::vector<std::string> noDebianTools = {"dpkg", "dpkg-query", "apt-get", "sudo"};

bool runningAsRoot()
{
    return geteuid() == 0;
}

// The command as a user who may not install anything: nobody, when the tests run as root.
std::vector<std::string> asUser(std::vector<std::string> command)
{
    if (runningAsRoot()) {
        command.insert(command.begin(),
                       {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"});
    }
    return command;
}

// A script run to its end with this PATH, and what it wrote.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

Outcome run(std::vector<std::string> command, const CommandPath& path,
            std::vector<std::pair<std::string, std::string>> environment = {})
{
    environment.emplace_back("PATH", path.value());
    Process script(Launch{std::move(command), std::nullopt, std::move(environment), {}, {}});
    const auto status = script.waitForExit(60s);
    Outcome outcome;
    if (status && WIFEXITED(*status)) {
        outcome.status = WEXITSTATUS(*status);
    }
    outcome.out = script.standardOutput();
    outcome.err = script.standardError();
    return outcome;
}

// deps.sh where any user may read it, as the tree it is in may not be, beside the web suite's
// lock file, as in the tree: copied once.
std::string deps()
{
    static const Folder copy;
    const fs::path script = copy.path() / "scripts/deps.sh";
    if (!fs::exists(script)) {
        for (const char* dir : {"scripts", "scripts/lib", "tests", "tests/web"}) {
            fs::create_directory(copy.path() / dir);
            fs::permissions(copy.path() / dir, readableByAll);
        }
        fs::copy_file(sourceDir / "scripts/deps.sh", script);
        fs::copy_file(sourceDir / "scripts/lib/release.sh", copy.path() / "scripts/lib/release.sh");
        fs::copy_file(sourceDir / "tests/web/package-lock.json",
                      copy.path() / "tests/web/package-lock.json");
        fs::permissions(script, readableByAll);
    }
    return script.string();
}

struct Group {
    const char* name = nullptr;
    std::vector<const char*> ownPackages;  // packages only this group needs
    const char* otherPackage = nullptr;    // a package of another group, not asked for
};

void PrintTo(const Group& g, std::ostream* os)
{
    *os << g.name;
}

class MissingPackages : public ::testing::TestWithParam<Group> {};

// Every package missing, and neither root nor sudo: each group's packages are named, with those
// that building and running need, in the command to run as root; and deps.sh fails.
TEST_P(MissingPackages, AreNamedWithTheCommandToRunAsRoot)
{
    const CommandPath path({"sudo"}, {{"dpkg-query", "echo 'unknown ok not-installed'\n"}});
    const Outcome result = run(asUser({deps(), GetParam().name}), path);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find("apt-get install "), std::string::npos) << result.err;
    std::vector<const char*> packages = {"freeglut3-dev", "g++"};
    packages.insert(packages.end(), GetParam().ownPackages.begin(), GetParam().ownPackages.end());
    for (const char* named : packages) {
        EXPECT_NE(result.err.find(named), std::string::npos) << named << " not named:\n"
                                                             << result.err;
    }
    EXPECT_EQ(result.err.find(GetParam().otherPackage), std::string::npos)
        << GetParam().otherPackage << " named though not needed:\n"
        << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Groups, MissingPackages,
    ::testing::Values(
        Group{"run", {"cmake", "make", "libglu1-mesa-dev", "libgl1-mesa-dri"}, "xvfb"},
        Group{"test", {"xvfb", "openbox", "libxdamage-dev", "valgrind"}, "lintian"},
        Group{"lint", {"clang-format", "clang-tidy", "cppcheck"}, "xvfb"},
        Group{"clang", {"clang"}, "xvfb"},
        Group{"windows", {"g++-mingw-w64-x86-64-posix", "zip"}, "wine"},
        Group{"wine", {"wine", "wine64"}, "lintian"},
        Group{"arm64", {"crossbuild-essential-arm64", "freeglut3-dev:arm64"}, "lintian"},
        Group{"package", {"dpkg-dev", "lintian"}, "wine"},
        // WebKit's driver by this release's name for it.
        Group{"web", {"emscripten", "chromium", "firefox-esr", "webkit"}, "wine"},
        Group{"debian", {"mmdebstrap"}, "xvfb"}),
    [](const ::testing::TestParamInfo<Group>& tested) { return std::string(tested.param.name); });

// Debian's Node.js comes without npm, which the web suite's driver is installed with: it is then
// one of the packages asked for; a Node.js that has its own is left alone. Whether this machine
// has an npm of its own is neither here nor there: each half brings the PATH it needs.
TEST(Deps, NpmIsAskedForOnlyWhereThereIsNone)
{
    const std::map<std::string, std::string> nothingInstalled = {
        {"dpkg-query", "echo 'unknown ok not-installed'\n"}};
    const CommandPath without({"sudo", "npm"}, nothingInstalled);
    const Outcome asked = run(asUser({deps(), "web"}), without);
    EXPECT_EQ(asked.status, 1) << asked.err;
    EXPECT_NE(asked.err.find(" npm"), std::string::npos) << asked.err;
    std::map<std::string, std::string> withNpm = nothingInstalled;
    withNpm["npm"] = "echo \"npm $*\"\n";
    const CommandPath with({"sudo"}, withNpm);
    const Outcome notAsked = run(asUser({deps(), "web"}), with);
    EXPECT_EQ(notAsked.status, 1) << notAsked.err;
    EXPECT_EQ(notAsked.err.find(" npm"), std::string::npos) << notAsked.err;
}

// A package that this release's archive does not carry (one that has left testing for a while,
// say) is named, and deps.sh fails with its own status before apt is asked to install anything.
TEST(Deps, APackageTheArchiveDoesNotCarryIsNamedAndNothingIsInstalled)
{
    std::map<std::string, std::string> standIns;
    standIns["dpkg-query"] = "echo 'unknown ok not-installed'\n";
    standIns["sudo"] = "exec \"$@\"\n";
    standIns["apt-get"] =
        "case \" $* \" in *' update '*) ;; *) echo \"asked: apt-get $*\" ;; esac\n";
    standIns["apt-cache"] =
        "case $2 in wine*) echo '  Candidate: (none)' ;; *) echo '  Candidate: 1.0' ;; esac\n";
    const CommandPath path({}, standIns);
    const Outcome result = run(asUser({deps(), "wine"}), path);
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_NE(result.err.find("carries no wine wine64\n"), std::string::npos) << result.err;
    EXPECT_EQ(result.out.find("asked:"), std::string::npos) << result.out;
}

// Each release's own os-release, as its base-files has it, for the scripts to read in place of
// this machine's.
constexpr const char* debian12 =
    "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n"
    "VERSION=\"12 (bookworm)\"\nVERSION_CODENAME=bookworm\nID=debian\n"
    "HOME_URL=\"https://www.debian.org/\"\n";
constexpr const char* debian13 =
    "PRETTY_NAME=\"Debian GNU/Linux 13 (trixie)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"13\"\n"
    "VERSION=\"13 (trixie)\"\nVERSION_CODENAME=trixie\nDEBIAN_VERSION_FULL=13.8\nID=debian\n"
    "HOME_URL=\"https://www.debian.org/\"\n";
// Testing, and a release before it is out, gives its codename and no number.
constexpr const char* debianTesting =
    "PRETTY_NAME=\"Debian GNU/Linux forky/sid\"\nNAME=\"Debian GNU/Linux\"\n"
    "VERSION_CODENAME=forky\nID=debian\nHOME_URL=\"https://www.debian.org/\"\n";

// An os-release file of the case's own, for OS_RELEASE to name.
class OsRelease {
public:
    explicit OsRelease(const char* content)
    {
        if (content != nullptr) {
            std::ofstream(file()) << content;
        }
    }
    std::string file() const { return (folder_.path() / "os-release").string(); }

private:
    Folder folder_;
};

struct Release {
    const char* name = nullptr;
    const char* osRelease = nullptr;  // the file's content; nullptr where there is no file
    const char* release = nullptr;    // the release the scripts take it for
};

void PrintTo(const Release& r, std::ostream* os)
{
    *os << r.name;
}

class ThisRelease : public ::testing::TestWithParam<Release> {};

// 12 and 13 by their numbers; testing by its codename, as it carries no number, and so each
// release before it was out; another system by its own number, or as unknown.
TEST_P(ThisRelease, IsTheOneItsOsReleaseNames)
{
    const OsRelease file(GetParam().osRelease);
    const CommandPath path({});
    const std::string script =
        "source " + (sourceDir / "scripts/lib/release.sh").string() + " && this_release";
    const Outcome result = run({"bash", "-c", script}, path, {{"OS_RELEASE", file.file()}});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, std::string(GetParam().release) + "\n") << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Systems, ThisRelease,
    ::testing::Values(
        Release{"Debian12", debian12, "12"}, Release{"Debian13", debian13, "13"},
        Release{"DebianTesting", debianTesting, "testing"},
        Release{
            "Debian12BeforeItWasOut",
            "PRETTY_NAME=\"Debian GNU/Linux bookworm/sid\"\nVERSION_CODENAME=bookworm\nID=debian\n",
            "12"},
        Release{"Debian13BeforeItWasOut",
                "PRETTY_NAME=\"Debian GNU/Linux trixie/sid\"\nVERSION_CODENAME=trixie\nID=debian\n",
                "13"},
        Release{"AnotherSystemByItsNumber", "NAME=\"Fedora Linux\"\nVERSION_ID=41\nID=fedora\n",
                "41"},
        Release{"ASystemWithNeitherNumberNorKnownCodename",
                "NAME=\"Arch Linux\"\nID=arch\nBUILD_ID=rolling\n", "unknown"},
        Release{"NoOsReleaseAtAll", nullptr, "unknown"}),
    [](const ::testing::TestParamInfo<Release>& tested) { return std::string(tested.param.name); });

// Debian 12 has no description of the protocols that the Wayland cases' devices are made from:
// deps.sh says where the cases run instead, before it asks apt for anything.
TEST(Deps, OnDebian12TheWaylandCasesAreSentToADebian13RootBeforeAnythingIsInstalled)
{
    std::map<std::string, std::string> standIns;
    standIns["dpkg-query"] = "echo 'unknown ok not-installed'\n";
    standIns["sudo"] = "exec \"$@\"\n";
    standIns["apt-get"] = "echo \"asked: apt-get $*\"\n";
    standIns["apt-cache"] = "echo \"asked: apt-cache $*\"\n";
    const CommandPath path({}, standIns);
    const OsRelease twelve(debian12);
    const Outcome result =
        run(asUser({deps(), "test", "wayland"}), path, {{"OS_RELEASE", twelve.file()}});
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_NE(result.err.find("Debian 13"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("scripts/test.sh desktops"), std::string::npos) << result.err;
    EXPECT_EQ(result.out.find("asked:"), std::string::npos) << result.out;
    // On 13 the same request goes on to apt.
    const OsRelease thirteen(debian13);
    const Outcome on13 =
        run(asUser({deps(), "test", "wayland"}), path, {{"OS_RELEASE", thirteen.file()}});
    EXPECT_NE(on13.out.find("asked: apt-get"), std::string::npos) << on13.out << on13.err;
}

TEST(Deps, InstalledPackagesNeedNothing)
{
    const CommandPath path({"sudo"}, {{"dpkg-query", "echo 'install ok installed'\n"}});
    const Outcome result = run(asUser({deps(), "test", "lint"}), path);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out + result.err, "");
}

struct Who {
    const char* name = nullptr;
    bool root = false;
    std::vector<std::string> leftOut;  // the Debian tools the system lacks
};

void PrintTo(const Who& w, std::ostream* os)
{
    *os << w.name;
}

class WithoutDpkgOrApt : public ::testing::TestWithParam<Who> {};

// It installs nothing, says so in one line with what the build needs, and lets the build go on.
TEST_P(WithoutDpkgOrApt, DepsSaysWhatTheBuildNeedsAndLetsItGoOn)
{
    if (GetParam().root && !runningAsRoot()) {
        GTEST_SKIP() << "the tests do not run as root";
    }
    const CommandPath path(GetParam().leftOut);
    const std::vector<std::string> command = {deps(), "test"};
    const Outcome result = run(GetParam().root ? command : asUser(command), path);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    for (const char* said :
         {"Debian", "CMake 3.20", "GLUT", "GoogleTest", "docs/other-systems.md"}) {
        EXPECT_NE(result.err.find(said), std::string::npos) << said << " not said:\n" << result.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Users, WithoutDpkgOrApt,
                         ::testing::Values(Who{"AsRoot", true, noDebianTools},
                                           Who{"AsAUser", false, noDebianTools},
                                           Who{"WithDpkgButNoApt", false, {"apt-get", "sudo"}}),
                         [](const ::testing::TestParamInfo<Who>& tested) {
                             return std::string(tested.param.name);
                         });

// Where deps.sh installs no packages, it still installs the web suite's driver from npm into
// tests/web: the one thing it can install anywhere.
TEST(WithoutDpkgOrAptWeb, TheWebDriverIsStillInstalledFromNpm)
{
    const CommandPath path(noDebianTools, {{"npm", "echo \"npm $* in $PWD\"\n"}});
    const Outcome result = run(asUser({deps(), "web"}), path);
    EXPECT_EQ(result.status, 0) << result.err;
    const fs::path web = fs::path(deps()).parent_path().parent_path() / "tests/web";
    EXPECT_NE(result.out.find("npm ci "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(" in " + web.string()), std::string::npos) << result.out;
    EXPECT_NE(result.err.find("Firefox"), std::string::npos) << result.err;
}

// A copy of the source tree, without what building and packing made in it, owned by the user
// the scripts run as.
void copySources(const fs::path& to)
{
    for (const auto& entry : fs::directory_iterator(sourceDir)) {
        const std::string name = entry.path().filename().string();
        if (name != "build" && name != "dist" && name != ".git" && name != "node_modules") {
            fs::copy(entry.path(), to / name, fs::copy_options::recursive);
        }
    }
    if (runningAsRoot()) {
        Process chown({"chown", "-R", "nobody:nogroup", to.string()}, std::nullopt);
        ASSERT_TRUE(chown.waitForExit(60s).has_value());
    }
}

// Where the system has no Debian tools, run.sh still builds the viewer, and opens it on the
// display its command line names rather than the environment's.
TEST(RunScript, BuildsWithoutDpkgOrAptAndOpensOnTheDisplayNamed)
{
    const XServer second;
    ASSERT_EQ(second.problem(), "");
    const Folder tree;
    copySources(tree.path());
    const CommandPath path(noDebianTools);
    const char* testDisplay = std::getenv("DISPLAY");
    ASSERT_NE(testDisplay, nullptr) << "run the tests under Xvfb";
    Process viewer(
        Launch{asUser({(tree.path() / "scripts/run.sh").string(), "-display", second.name()}),
               std::string(testDisplay),
               {{"PATH", path.value()}, {"HOME", tree.path().string()}},
               {"LD_PRELOAD"},
               {}});
    // Building takes a while, longer with both cores busy; a script that fails, or a window on
    // the wrong display, shows at once.
    XSession there(second.name());
    XSession here(std::string{testDisplay});
    Window window = 0;
    Window wrong = 0;
    waitUntil(
        [&] {
            window = there.waitForWindow(viewerTitle, 0s);
            wrong = here.waitForWindow(viewerTitle, 0s);
            return window != 0 || wrong != 0 || viewer.waitForExit(0s).has_value();
        },
        10min);
    EXPECT_EQ(wrong, 0U) << "the window opened on " << testDisplay;
    ASSERT_NE(window, 0U) << "no window on " << second.name() << ":\n"
                          << viewer.standardOutput() << viewer.standardError();
    EXPECT_NE(viewer.standardError().find("Debian"), std::string::npos) << viewer.standardError();
    there.focus(window);
    there.tapKey(XK_Escape);
    const auto status = viewer.waitForExit(10s);
    if (!status) {
        FAIL() << "still running after Escape";
    }
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

// A new root that mmdebstrap left with its proc and sys still mounted (it found them busy beside
// other work on the machine): what in-debian.sh runs before it mounts its own names them and
// unmounts them, and the root's own mounts can then be made.
TEST(InDebian, MountsLeftInANewRootAreNamedAndUnmountedBeforeItsOwn)
{
    if (!runningAsRoot()) {
        GTEST_SKIP() << "mounting takes root";
    }
    const Folder root;
    // Whatever a failed case leaves mounted goes before the folder does.
    struct Unmounted {
        const fs::path& root;
        ~Unmounted()
        {
            Process({"bash", "-c", "source \"$0\" && unmount_under \"$1\"",
                     (sourceDir / "scripts/lib/mounts.sh").string(), root.string()},
                    std::nullopt)
                .waitForExit(60s);
        }
    } unmounted{root.path()};
    const CommandPath path({});
    const auto inRoot = [&](const std::string& command) {
        return run({"bash", "-c", "source \"$0\" && " + command,
                    (sourceDir / "scripts/lib/mounts.sh").string(), root.path().string()},
                   path);
    };
    for (const char* point : {"proc", "sys"}) {
        fs::create_directory(root.path() / point);
    }
    ASSERT_EQ(inRoot("mount -t proc proc \"$1/proc\" && mount -t sysfs sys \"$1/sys\"").status, 0);
    ASSERT_EQ(inRoot("mounts_under \"$1\"").out,
              (root.path() / "sys").string() + "\n" + (root.path() / "proc").string() + "\n");

    const Outcome cleared = inRoot("clear_left_mounts \"$1\"");
    EXPECT_EQ(cleared.status, 0) << cleared.err;
    EXPECT_EQ(cleared.out, "still mounted in " + root.path().string() +
                               ", unmounted before its own mounts are made: /proc /sys\n");
    EXPECT_EQ(inRoot("mounts_under \"$1\"").out, "");
    const Outcome own = inRoot("mount -t proc proc \"$1/proc\" && mount -t sysfs sys \"$1/sys\"");
    EXPECT_EQ(own.status, 0) << own.err;
    // Nothing left: nothing said.
    EXPECT_EQ(inRoot("unmount_under \"$1\" && clear_left_mounts \"$1\"").out, "");
}

}  // namespace
}  // namespace e2e
