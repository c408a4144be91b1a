/*
 * Reads, writes, moves and deletes files through POSIX calls, telling of a failure by the return
 * value and a line that goes to the caller's error string or else to the log. writeFileAtomically
 * fills a temporary file beside the target, syncs it and renames it over the target, so a reader
 * finds either the old content or the new. moveFileReplacing falls back on readFile and that write
 * when a rename cannot cross file systems, and keepAside picks a name and calls it. The writer's
 * system calls can be replaced one by one through setFileCalls.
 */
#include "platform/device/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/engine/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace engine {

namespace {

// A file was written, replaced or removed. In a page the files live in memory and the
// page copies them to the browser's IndexedDB at once (web/page/page.js), so that a
// closed tab or a killed browser keeps what was saved.
void filesChanged() {
#ifdef __EMSCRIPTEN__
    // Does nothing in a page that has not defined the hook.
    EM_ASM({
        if (Module.gpFilesChanged) Module.gpFilesChanged();
    });
#endif
}

// One line for the failure: into `error` when the caller takes it, else into the log.
void report(std::string* error, std::string line) {
    if (error) *error = std::move(line);
    else Log::error(line);
}

void logFailure(const char* operation, const std::string& path, int err, std::string* error = nullptr) {
    report(error, std::string(operation) + " '" + path + "' failed: " + std::strerror(err));
}

// "save.dat" gives ".", "/save.dat" gives "/" and "data/save.dat" gives "data".
std::string parentDirectory(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// close may overwrite errno, which the caller could still need for the error that made it close
// the file.
int closeKeepingErrno(int fd) {
    const int saved = errno;
    const int result = ::close(fd);
    errno = saved;
    return result;
}

// Only the pointer is kept, so the struct must outlive its use. Null, or a null member, means the
// system's own call.
const FileCalls* gCalls = nullptr;

int callOpen(const char* path, int flags, unsigned mode) {
    return gCalls && gCalls->open ? gCalls->open(path, flags, mode) : ::open(path, flags, static_cast<mode_t>(mode));
}
ssize_t callWrite(int fd, const void* data, std::size_t size) {
    return gCalls && gCalls->write ? static_cast<ssize_t>(gCalls->write(fd, data, size)) : ::write(fd, data, size);
}
int callFsync(int fd) { return gCalls && gCalls->fsync ? gCalls->fsync(fd) : ::fsync(fd); }
int callClose(int fd) { return gCalls && gCalls->close ? gCalls->close(fd) : ::close(fd); }
int callRename(const char* from, const char* to) {
    return gCalls && gCalls->rename ? gCalls->rename(from, to) : ::rename(from, to);
}

// write may take fewer bytes than asked: if 4096 of 10000 are taken, the next round offers the
// other 5904. A signal's interruption is retried; on any other error errno is left for the caller.
bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = callWrite(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// Follows links, so a link to a regular file counts, while a folder or a dangling link does not.
bool fileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

PathState pathState(const std::string& path, std::string* why) {
    struct stat st {};
    if (path.empty()) {
        if (why) *why = "empty path";
        return PathState::Unusable;
    }
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) {
            // A dangling link is something in the way, not a free name.
            struct stat own {};
            // stat follows the link and lstat does not: if lstat also fails, there is no entry
            // here at all.
            if (::lstat(path.c_str(), &own) != 0) return PathState::Missing;
            if (why) *why = "it is a link to nothing";
            return PathState::Unusable;
        }
        if (why) *why = std::strerror(errno);
        return PathState::Unusable;
    }
    if (S_ISREG(st.st_mode)) return PathState::File;
    if (why) *why = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
    return PathState::Unusable;
}

// Errs on the side of taken: a dangling link counts, and so does any failure other than "no such
// entry", such as a folder that may not be searched.
bool nameTaken(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

std::optional<std::vector<std::uint8_t>> readFile(const std::string& path, std::string* error) {
    return readFile(path, std::numeric_limits<std::size_t>::max(), nullptr, error);
}

std::optional<std::vector<std::uint8_t>> readFile(const std::string& path, std::size_t limit, bool* tooLarge,
                                                  std::string* error) {
    if (tooLarge) *tooLarge = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        logFailure("reading", path, errno, error);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    struct stat st {};
    // The size is only a hint to save reallocations. The loop reads until the end of the file,
    // whatever size was reported.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        bytes.reserve(std::min(static_cast<std::size_t>(st.st_size), limit));
    std::uint8_t buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            logFailure("reading", path, errno, error);
            closeKeepingErrno(fd);
            return std::nullopt;
        }
        // bytes never exceeds limit, so the subtraction cannot wrap, as adding to the size could.
        // With a limit of 20000, a first read of 16384 leaves room for 3616; a file of exactly
        // 20000 bytes still passes.
        if (static_cast<std::size_t>(n) > limit - bytes.size()) {
            // Larger than any such file can be: read no further.
            ::close(fd);
            if (tooLarge) *tooLarge = true;
            report(error, "reading '" + path + "' stopped: it is larger than " + std::to_string(limit) + " bytes");
            return std::nullopt;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return bytes;
}

std::string temporaryPrefix(const std::string& path) { return path + ".tmp."; }

bool writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error) {
    if (path.empty()) {
        report(error, "writing '' failed: empty path");
        return false;
    }
    // A temporary name of this process's own, never one left by another writer.
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    // O_EXCL refuses a name that exists, and the next counter value is then tried, up to 100
    // times. Any other error would only repeat, so it ends the loop at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = temporaryPrefix(path) + std::to_string(::getpid()) + "." + std::to_string(counter++);
        fd = callOpen(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        logFailure("writing", temp, errno, error);
        return false;
    }
    // Takes the error code as an argument because the close before it and the unlink inside it may
    // change errno.
    auto fail = [&](const char* operation, const std::string& name, int err) {
        logFailure(operation, name, err, error);
        ::unlink(temp.c_str());
        return false;
    };
    if (!writeAll(fd, bytes.data(), bytes.size())) {
        const int err = errno;
        callClose(fd);
        return fail("writing", temp, err);
    }
    // The data has to reach the disk before the rename; otherwise a crash could leave the final
    // name on an incomplete file.
    if (callFsync(fd) != 0) {
        const int err = errno;
        callClose(fd);
        return fail("syncing", temp, err);
    }
    // close can report a write error that surfaced late, so the target is not replaced if it
    // fails.
    if (callClose(fd) != 0) return fail("closing", temp, errno);
    if (callRename(temp.c_str(), path.c_str()) != 0) return fail("replacing", path, errno);

    // Make the rename itself durable.
    const std::string dir = parentDirectory(path);
    // The new content is already in place at this point, so a failure here is only a warning and
    // the write still counts as done.
    const int dirFd = callOpen(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (dirFd < 0 || callFsync(dirFd) != 0) {
        Log::warning("syncing directory '" + dir + "' after writing '" + path +
                     "' failed: " + std::strerror(errno));
    }
    if (dirFd >= 0) callClose(dirFd);
    filesChanged();
    return true;
}

void setFileCalls(const FileCalls* calls) { gCalls = calls; }

bool deleteFile(const std::string& path) {
    if (::unlink(path.c_str()) == 0) {
        filesChanged();
        return true;
    }
    // A file that was not there also returns false, but without a log line.
    if (errno != ENOENT) logFailure("deleting", path, errno);
    return false;
}

// With 3 copies the names tried are .bad, .bad.1 and .bad.2. If all are taken, the loop ends on
// the last one and the move replaces it. Returns the name used, or an empty string if the move
// failed.
std::string keepAside(const std::string& path, int copies, std::string* error) {
    std::string target;
    for (int i = 0; i < std::max(1, copies); ++i) {
        target = path + ".bad";
        if (i > 0) target.append(".").append(std::to_string(i));
        if (!nameTaken(target)) break;
    }
    if (!moveFileReplacing(path, target, error)) return {};
    return target;
}

bool moveFileReplacing(const std::string& from, const std::string& to, std::string* error) {
    if (::rename(from.c_str(), to.c_str()) == 0) {
        filesChanged();
        return true;
    }
    // Only EXDEV, a move between file systems, can be solved by copying; other errors are final.
    if (errno != EXDEV) {
        report(error, "moving '" + from + "' to '" + to + "' failed: " + std::strerror(errno));
        return false;
    }
    // Different file systems: copy, then remove the source.
    const auto bytes = readFile(from, error);
    // The source is removed only after the copy is complete under its final name, so a failure on
    // the way leaves it untouched.
    if (!bytes || !writeFileAtomically(to, *bytes, error)) return false;
    if (::unlink(from.c_str()) == 0) return true;
    // Here the copy already exists at the new name, so false can also mean that both files are
    // present.
    logFailure("deleting", from, errno, error);
    return false;
}

}  // namespace engine
