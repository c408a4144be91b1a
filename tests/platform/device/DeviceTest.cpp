/*
 * Checks the device layer against a real POSIX file system: where saves live and who may lock that
 * folder, how files are written, read, moved and deleted, and also vibration and display settings.
 * File tests get a temporary directory and a captured log from their fixture, and many count the
 * logged lines so that one failure gives one line. The data path, app info, file calls and
 * vibrator are shared by the whole process, so a test that changes one puts it back. PowerCut
 * stands in for the file calls to imitate a disk that loses unsynced data.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <fstream>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/device/Display.h"
#include "platform/device/FileSystem.h"
#include "platform/device/AppInfo.h"
#include "platform/device/PersistentData.h"
#include "platform/device/SdlRumbleVibrator.h"
#include "platform/device/Vibrator.h"
#include "platform/engine/Log.h"
#include "support/Unprivileged.h"
#include "support/TempDir.h"
#include "support/CapturedLog.h"

namespace {

namespace fs = std::filesystem;
using engine::Log;
using Bytes = std::vector<std::uint8_t>;

// A fresh directory per test and a captured log.
class DeviceTest : public ::testing::Test {
public:
    // tempDir is already constructed when SetUp runs. dir is its path as a plain string, used to
    // build names and to compare paths.
    void SetUp() override { dir = tempDir.str(); }
    testsupport::TempDir tempDir{"gp-device"};
    testsupport::CapturedLog capturedLog;

    std::string path(const std::string& name) const { return dir + "/" + name; }

    static void put(const std::string& p, const std::string& content) {
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // it, so the content is in the file when put() returns.
        std::ofstream(p, std::ios::binary) << content;
    }
    static std::string get(const std::string& p) {
        // A file that cannot be opened also gives an empty string, so an empty result does not
        // prove that the file exists.
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static std::vector<engine::LogLine> errors() {
        // Everything that is not Info counts, so a mere warning also breaks a test that expects
        // this list to be empty.
        std::vector<engine::LogLine> out;
        for (auto& l : Log::captured())
            if (l.level != engine::LogLevel::Info) out.push_back(l);
        return out;
    }
    // True when the directory holds only the given file names.
    bool onlyFiles(std::initializer_list<std::string> names) const {
        std::set<std::string> expected(names.begin(), names.end()), actual;
        // Subdirectories are listed by name too, so an unexpected folder fails the comparison just
        // as a file does.
        for (auto& e : fs::directory_iterator(dir)) actual.insert(e.path().filename().string());
        return expected == actual;
    }

    std::string dir;
};

// Includes a zero byte and 0xFF, so code that treated the content as a C string or as text would
// change it.
const Bytes kPayload = {0x00, 0x01, 0xFF, 0x0B, 'h', 'i'};

// --- persistent data directory ---------------------------------------------------------

TEST_F(DeviceTest, OverriddenDataDirectoryIsCreatedAndHasNoTrailingSeparator) {
    // Neither a nor b exists yet, so both levels have to be created, and both trailing slashes
    // must go.
    engine::setPersistentDataPath(dir + "/a/b//");
    EXPECT_EQ(engine::persistentDataPath(), dir + "/a/b");
    EXPECT_TRUE(fs::is_directory(dir + "/a/b"));
    EXPECT_TRUE(errors().empty());
    // The override would otherwise outlive the temporary directory it points into.
    engine::setPersistentDataPath("");
}

TEST_F(DeviceTest, DataDirectoryThatCannotBeCreatedLogsOneLine) {
    // A regular file in place of the parent folder makes creation fail for any user, whereas
    // permission bits would not stop root.
    put(path("file"), "x");
    engine::setPersistentDataPath(path("file") + "/sub");
    // The chosen path is still returned although it could not be created. Setting and asking
    // together log a single line.
    EXPECT_EQ(engine::persistentDataPath(), path("file") + "/sub");
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].text.find(path("file") + "/sub"), std::string::npos) << errors()[0].text;
    engine::setPersistentDataPath("");
}

TEST_F(DeviceTest, DefaultDataDirectoryIsTheAppsPreferencePath) {
    // SDL places the preference path under $XDG_DATA_HOME, in organisation / name.
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied, because the string behind getenv() may change or vanish with the setenv() below.
    // Afterwards the old pointer serves only to tell whether the variable was set.
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
    const engine::AppInfo before = engine::appInfo();
    engine::setPersistentDataPath("");
    engine::setAppInfo({"Studio", "Game"});
    // Results are kept in variables and checked at the end, after the app info and the environment
    // are restored, so a failed check cannot leave them changed.
    const std::string p = engine::persistentDataPath();
    engine::setAppInfo({"Studio", "Other"});  // a new name moves the default folder
    const std::string moved = engine::persistentDataPath();
    engine::setAppInfo(before);
    if (old) ::setenv("XDG_DATA_HOME", saved.c_str(), 1); else ::unsetenv("XDG_DATA_HOME");

    EXPECT_EQ(p, dir + "/Studio/Game");
    EXPECT_TRUE(fs::is_directory(p));
    EXPECT_EQ(moved, dir + "/Studio/Other");
}

// --- files -----------------------------------------------------------------------------

TEST_F(DeviceTest, AtomicWriteCreatesThenReplacesAndLeavesNoTemporaryFile) {
    const std::string p = path("player.fun");
    ASSERT_TRUE(engine::writeFileAtomically(p, kPayload));
    EXPECT_EQ(engine::readFile(p), kPayload);

    // Each write is shorter than the one before, so bytes left over from the previous content
    // would show.
    const Bytes shorter = {0x42};
    ASSERT_TRUE(engine::writeFileAtomically(p, shorter));
    EXPECT_EQ(engine::readFile(p), shorter);

    ASSERT_TRUE(engine::writeFileAtomically(p, {}));
    // An empty file reads as an empty list of bytes, which is different from the empty optional of
    // a failed read.
    EXPECT_EQ(engine::readFile(p), Bytes{});
    EXPECT_TRUE(onlyFiles({"player.fun"}));
    EXPECT_TRUE(errors().empty());
}

// A disk that loses power: file contents reach it only through fsync, renames at once
// (the worst order a file system may keep them in). The power goes after `budget`
// file calls; every later call fails, and the files are then as the disk kept them.
struct PowerCut {
    static inline std::map<int, std::string> open;       // fd -> path of this write
    static inline std::map<std::string, Bytes> durable;  // what the disk holds of a new file
    static inline int budget = 0;

    // Each call that goes through here uses up one unit. Once none are left it sets errno to EIO,
    // as a failing disk would, and the caller returns its error value.
    static bool powered() {
        if (budget <= 0) {
            errno = EIO;
            return false;
        }
        --budget;
        return true;
    }
    static Bytes contentOf(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static constexpr engine::FileCalls calls{
        [](const char* p, int flags, unsigned mode) -> int {
            if (!powered()) return -1;
            const int fd = ::open(p, flags, static_cast<mode_t>(mode));
            // Only files opened for creation are tracked. Other descriptors still use up power,
            // but a sync on them records nothing.
            if (fd >= 0 && (flags & O_CREAT)) {
                open[fd] = p;
                // A new file starts out empty on the imagined disk, and written data does not
                // count until it is synced.
                durable[p] = {};
            }
            return fd;
        },
        [](int fd, const void* data, std::size_t size) -> long {
            if (!powered()) return -1;
            // The data goes into the real file at once, but durable is left alone. The difference
            // between the two is what cut() takes away.
            return ::write(fd, data, size);
        },
        [](int fd) -> int {
            if (!powered()) return -1;
            // Reads the whole file back through its path, so the sync has to come before the
            // rename, while the file still has the name it was opened with.
            if (auto it = open.find(fd); it != open.end()) durable[it->second] = contentOf(it->second);
            return 0;
        },
        [](int fd) -> int {
            // Closing needs no power, so descriptors are released even after the cut. The entry is
            // erased because the system may give the same number to the next file.
            open.erase(fd);
            return ::close(fd);
        },
        [](const char* from, const char* to) -> int {
            if (!powered()) return -1;
            if (::rename(from, to) != 0) return -1;
            // The new name takes over whatever was synced under the old one. Renaming before
            // syncing would therefore leave an empty file after the cut, which the test detects.
            if (auto it = durable.find(from); it != durable.end()) {
                durable[to] = it->second;
                durable.erase(it);
            }
            return 0;
        },
    };
    // The power is gone: each new file holds only what was synced.
    static void cut() {
        // Only files created through these calls are rewritten. An old progress file that was not
        // replaced keeps its content, and a temporary file that has been removed is not brought
        // back.
        for (const auto& [p, bytes] : durable)
            if (fs::exists(p)) std::ofstream(p, std::ios::binary | std::ios::trunc)
                                   .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Both maps are static, so they are emptied here to keep one round from affecting the
        // next.
        open.clear();
        durable.clear();
    }
};

// Whenever the power goes during a save, the progress file is the old one or the new
// one, whole: the new content is synced before it takes the file's name.
TEST_F(DeviceTest, APowerCutDuringAnAtomicWriteLeavesTheOldFileOrTheNewWhole) {
    const std::string p = path("player.fun");
    // The two contents differ in both length and byte value, so a cut-off or mixed file equals
    // neither.
    const Bytes before(300, 0x11), after(500, 0x22);
    bool sawNew = false;
    // With a budget of 0 even the first open fails. Each round allows one more call, which moves
    // the cut through every step of the save until the whole of it fits.
    for (int budget = 0; budget < 12; ++budget) {
        SCOPED_TRACE(testing::Message() << "power lost after " << budget << " file calls");
        // Runs with the real file calls, so each round starts from a complete old file.
        ASSERT_TRUE(engine::writeFileAtomically(p, before));
        PowerCut::budget = budget;
        engine::setFileCalls(&PowerCut::calls);
        // The result is ignored, since failing is allowed here. Only what remains on the disk
        // matters.
        engine::writeFileAtomically(p, after);
        engine::setFileCalls(nullptr);
        PowerCut::cut();
        const Bytes kept = PowerCut::contentOf(p);
        EXPECT_TRUE(kept == before || kept == after) << kept.size() << " bytes";
        // Without this the test would also pass if no save ever succeeded, because the old content
        // is accepted in every round.
        sawNew = sawNew || kept == after;
    }
    EXPECT_TRUE(sawNew) << "enough power for a whole save writes it";
}

TEST_F(DeviceTest, AtomicWriteInTheCurrentDirectoryUsesARelativeName) {
    const fs::path old = fs::current_path();
    // The working directory belongs to the whole process, so it is put back before the checks and
    // the result is kept in a variable.
    fs::current_path(dir);
    const bool ok = engine::writeFileAtomically("relative.bin", kPayload);
    fs::current_path(old);
    EXPECT_TRUE(ok);
    EXPECT_EQ(engine::readFile(path("relative.bin")), kPayload);
}

TEST_F(DeviceTest, FailedAtomicWriteKeepsTheOldFileAndLogsOneLine) {
    struct Case {
        const char* what;
        std::function<std::string(DeviceTest&)> prepare;  // returns the path to write
        // Where the folder is unusable the log line has to name the temporary file, which is what
        // could not be made.
        const char* named;                                 // file the log line names
    } cases[] = {
        {"missing directory", [](DeviceTest& t) { return t.path("missing/player.fun"); }, "missing/player.fun.tmp."},
        {"target is a directory",
         [](DeviceTest& t) { fs::create_directory(t.path("player.fun")); return t.path("player.fun"); },
         "player.fun"},
        {"parent is a file",
         [](DeviceTest& t) { put(t.path("plain"), "old"); return t.path("plain/player.fun"); },
         "plain/player.fun.tmp."},
        {"empty path", [](DeviceTest&) { return std::string(); }, "''"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty folder, so what one prepares cannot affect the next.
        fs::remove_all(dir);
        fs::create_directory(dir);
        const std::string p = c.prepare(*this);
        const auto before = fs::exists(p) && fs::is_regular_file(p) ? get(p) : std::string("<none>");
        Log::clearCapture();

        EXPECT_FALSE(engine::writeFileAtomically(p, kPayload));

        ASSERT_EQ(errors().size(), 1u);
        EXPECT_NE(errors()[0].text.find(c.named), std::string::npos) << errors()[0].text;
        EXPECT_NE(errors()[0].text.find("failed"), std::string::npos) << errors()[0].text;
        if (before != "<none>") {
            EXPECT_EQ(get(p), before);
        }
        if (fs::is_directory(dir)) {  // a temporary file is never left behind
            for (const auto& entry : fs::directory_iterator(dir)) {
                EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
            }
        }
    }
}

// Two writers of one file never share a temporary file: a temporary name already taken
// (a writer that crashed, or one still writing) is left alone.
TEST_F(DeviceTest, AtomicWritesUseATemporaryNameOfTheirOwn) {
    const std::string p = path("player.fun");
    // This is a name the process could pick itself: the prefix, its own process id and a counter
    // of 0. The writer has to move on to another name instead of overwriting it.
    put(engine::temporaryPrefix(p) + std::to_string(::getpid()) + ".0", "another writer");
    put(path("player.fun.tmp"), "an older build's");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(engine::writeFileAtomically(p, kPayload));
    EXPECT_EQ(engine::readFile(p), kPayload);
    EXPECT_EQ(get(engine::temporaryPrefix(p) + std::to_string(::getpid()) + ".0"), "another writer");
    EXPECT_EQ(get(path("player.fun.tmp")), "an older build's");
    // Three entries remain: the saved file and the two planted ones. The three writes left nothing
    // else behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);
}

// One game per data folder: a second lock on the folder is refused while the first is
// held (here by a lock of another open file, as another process would hold it).
TEST_F(DeviceTest, TheDataFolderLockIsHeldOnce) {
    engine::setPersistentDataPath(dir);
    // flock() locks belong to the open file, not to the process, so a separate open() here
    // conflicts just as another game would.
    const int other = ::open(path("instance.lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(engine::lockPersistentData(), engine::DataLock::Busy);
    EXPECT_FALSE(engine::holdsPersistentDataLock());
    ::close(other);
    // Closing the other descriptor released its lock, so trying again now succeeds. The earlier
    // refusal is not remembered.
    EXPECT_EQ(engine::lockPersistentData(), engine::DataLock::Taken);
    EXPECT_EQ(engine::lockPersistentData(), engine::DataLock::Taken) << "taken again by its holder";
    EXPECT_TRUE(engine::holdsPersistentDataLock());
    const int after = ::open(path("instance.lock").c_str(), O_RDWR);
    // A new descriptor is refused, which shows that the lock is really held in the system and not
    // just noted in a flag.
    EXPECT_NE(::flock(after, LOCK_EX | LOCK_NB), 0);
    ::close(after);
    // The lock belongs to one folder, so moving the data path elsewhere gives it up.
    engine::setPersistentDataPath(path("elsewhere"));
    EXPECT_FALSE(engine::holdsPersistentDataLock());
    engine::setPersistentDataPath("");
}

TEST_F(DeviceTest, ARelativeDataFolderIsMadeAbsolute) {
    const fs::path old = fs::current_path();
    fs::current_path(dir);
    // The working directory is changed back before the path is asked for, so the result can only
    // be right if the setter resolved it at once. The dot and the trailing slash have to go as
    // well.
    engine::setPersistentDataPath("d1/./sub/");
    fs::current_path(old);
    EXPECT_EQ(engine::persistentDataPath(), dir + "/d1/sub");
    EXPECT_TRUE(fs::is_directory(dir + "/d1/sub"));
    engine::setPersistentDataPath("");
}

TEST_F(DeviceTest, WriteIntoAReadOnlyDirectoryFails) {
    put(path("player.fun"), "old");
    // The folder belongs to the user who writes, and that user may not write into it.
    const int result = testsupport::runUnprivileged(
        [&] {
            ::chmod(dir.c_str(), 0500);
            // Mode 0500 allows reading and entering the folder but not creating files in it, so
            // the temporary file cannot be made. Root would ignore the mode, hence the
            // unprivileged run.
            const bool failed = !engine::writeFileAtomically(path("player.fun"), kPayload);
            return failed && errors().size() == 1;
        },
        {dir});
    EXPECT_EQ(result, 0) << "the write did not fail with one logged line";
    EXPECT_EQ(get(path("player.fun")), "old");
}

TEST_F(DeviceTest, FileExistsOnlyForRegularFiles) {
    put(path("f"), "x");
    fs::create_directory(path("d"));
    // Links are followed: one to a regular file counts as a file, and one whose target is missing
    // does not.
    fs::create_symlink(path("f"), path("link"));
    fs::create_symlink(path("nowhere"), path("dangling"));
    EXPECT_TRUE(engine::fileExists(path("f")));
    EXPECT_TRUE(engine::fileExists(path("link")));
    EXPECT_FALSE(engine::fileExists(path("d")));
    EXPECT_FALSE(engine::fileExists(path("dangling")));
    EXPECT_FALSE(engine::fileExists(path("missing")));
    EXPECT_FALSE(engine::fileExists(""));
}

TEST_F(DeviceTest, ReadFileReportsWhatCannotBeRead) {
    std::string big(100000, '\0');
    // Since 7 is odd, i * 7 runs through all 256 byte values before it repeats, so zero bytes and
    // line ends are covered too.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    put(path("big"), big);
    const auto bytes = engine::readFile(path("big"));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), big);

    fs::create_directory(path("d"));
    // A directory needs its own case: on Linux opening one for reading can succeed, and only the
    // read itself fails.
    for (const std::string& p : {path("missing"), path("d")}) {
        SCOPED_TRACE(p);
        Log::clearCapture();
        EXPECT_FALSE(engine::readFile(p));
        ASSERT_EQ(errors().size(), 1u);
        EXPECT_NE(errors()[0].text.find(p), std::string::npos);
    }
}

TEST_F(DeviceTest, DeleteFileRemovesAndIgnoresMissingFiles) {
    put(path("f"), "x");
    EXPECT_TRUE(engine::deleteFile(path("f")));
    EXPECT_FALSE(fs::exists(path("f")));
    // The return value tells whether something was removed, so a missing file gives false but logs
    // nothing.
    EXPECT_FALSE(engine::deleteFile(path("f")));
    EXPECT_TRUE(errors().empty());  // nothing to delete is not an error

    fs::create_directory(path("d"));
    // A directory is refused even when it is empty, and unlike a missing file this is logged.
    EXPECT_FALSE(engine::deleteFile(path("d")));
    EXPECT_EQ(errors().size(), 1u);
    EXPECT_TRUE(fs::is_directory(path("d")));
}

TEST_F(DeviceTest, MoveFileReplacesTheTarget) {
    put(path("a"), "new");
    put(path("b"), "old");
    EXPECT_TRUE(engine::moveFileReplacing(path("a"), path("b")));
    EXPECT_EQ(get(path("b")), "new");
    EXPECT_FALSE(fs::exists(path("a")));

    // The source is gone after the first move, so this one fails, and it must leave the target
    // untouched.
    EXPECT_FALSE(engine::moveFileReplacing(path("a"), path("b")));
    EXPECT_EQ(get(path("b")), "new");
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].text.find(path("a")), std::string::npos);
}

// --- vibration -------------------------------------------------------------------------

TEST_F(DeviceTest, VibrationGoesToTheInstalledBackend) {
    engine::Vibrator::vibrate(10);  // the default backend takes it silently

    auto recording = std::make_unique<engine::RecordingVibrator>();
    // Ownership moves to Vibrator in the next step, so the plain pointer is kept for the checks.
    // It must not be used once another backend is set.
    auto* rec = recording.get();
    engine::Vibrator::set(std::move(recording));
    EXPECT_EQ(&engine::Vibrator::backend(), rec);
    for (int ms : {10, 0, 25, -5, 35}) engine::Vibrator::vibrate(ms);
    // Zero and negative lengths are not recorded, and the others arrive in the order they were
    // sent.
    EXPECT_EQ(rec->requests(), (std::vector<int>{10, 25, 35}));

    engine::Vibrator::set(nullptr);
    // Setting null installs the silent backend, so there is still one to call afterwards.
    EXPECT_NE(dynamic_cast<engine::NullVibrator*>(&engine::Vibrator::backend()), nullptr);
    engine::Vibrator::vibrate(30);
}

TEST_F(DeviceTest, RumbleWithoutAControllerWritesADebugLine) {
    {
        // The inner block destroys the backend before the checks, since the last of them expects
        // the controller system to be shut down again.
        engine::SdlRumbleVibrator rumble;
        rumble.vibrate(25);
        rumble.vibrate(0);
        // Joysticks are counted only if the controller system is running. With one connected, the
        // line about a missing controller cannot be expected.
        if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_NumJoysticks() > 0)
            GTEST_SKIP() << "a controller is connected";
    }
    int lines = 0;
    for (auto& l : Log::captured())
        if (l.text.find("vibrate") != std::string::npos) {
            ++lines;
            EXPECT_NE(l.text.find("25 ms"), std::string::npos) << l.text;
        }
    // Only the 25 ms request leaves a line, and the request for 0 ms adds none.
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);  // released with the backend
}

// --- display ---------------------------------------------------------------------------

TEST(Display, StoresWhatTheWindowApplies) {
    // The settings are static, so the defaults have to be read before the loop below changes them.
    EXPECT_EQ(engine::Display::vSyncCount(), 1);
    EXPECT_EQ(engine::Display::targetFrameRate(), -1);

    // The sync count is clamped to 0 to 4, so -3 is stored as 0 and 9 as 4. A frame rate of zero
    // or less is stored as -1, the same value as the default.
    struct Case {
        int vSync, frameRate;
        int storedVSync, storedFrameRate;
    } cases[] = {
        {0, 140, 0, 140},
        {2, 60, 2, 60},
        {-3, 0, 0, -1},
        {9, -7, 4, -1},
        {1, -1, 1, -1},
    };
    for (const auto& c : cases) {
        engine::Display::setVSyncCount(c.vSync);
        engine::Display::setTargetFrameRate(c.frameRate);
        const engine::DisplaySettings s = engine::Display::settings();
        EXPECT_EQ(s.vSyncCount, c.storedVSync);
        EXPECT_EQ(s.targetFrameRate, c.storedFrameRate);
    }
}

}  // namespace
