#pragma once
// Whole-file operations for the player's data. None of them throws. Each failure logs one
// error line naming the path and the OS error, unless the caller passes `error`: then
// nothing is logged and the line goes there instead.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

// True when the path names a regular file (following links).
bool fileExists(const std::string& path);

// What is found at a path: nothing, a regular file, or something that cannot be looked at
// or is no regular file (then `why` says what).
enum class PathState { Missing, File, Unusable };
PathState pathState(const std::string& path, std::string* why = nullptr);

// True when anything at all (a dangling link too) has that name.
bool nameTaken(const std::string& path);

// The whole content of the file; nullopt when it cannot be read.
std::optional<std::vector<std::uint8_t>> readFile(const std::string& path, std::string* error = nullptr);
// The same for a file that is never larger than `limit` bytes when sound: a larger one
// is read no further than that (nullopt, with `tooLarge` set), so a huge file costs
// neither the memory nor the time of reading it.
std::optional<std::vector<std::uint8_t>> readFile(const std::string& path, std::size_t limit, bool* tooLarge,
                                                  std::string* error = nullptr);

// Replaces the file so that a crash at any moment leaves either the old or the new content:
// writes a temporary file path + ".tmp." + a name of this process's own in the same
// directory, syncs it, closes it and renames it over the path, then syncs the directory.
// Two processes writing the same path never share a temporary file. On failure the
// temporary file is removed, the old file is left as it was and the result is false. A
// failed sync of the directory (after the new content is already in place) logs a warning
// and still returns true.
bool writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                         std::string* error = nullptr);
// The prefix of every temporary file writeFileAtomically(path) may leave after a crash.
std::string temporaryPrefix(const std::string& path);

// Keeps a damaged file aside under the first free name of path + ".bad", ".bad.1", ...
// up to `copies` names; when all are taken the last one is replaced, so the earliest
// copies survive. Returns the name used, or an empty string (and the reason) when the
// file could not be moved.
std::string keepAside(const std::string& path, int copies, std::string* error = nullptr);

// The system calls writeFileAtomically makes, replaceable for tests that stand between
// it and the disk (a simulated power cut loses every write that was never synced). A
// null member is the system's own call.
struct FileCalls {
    int (*open)(const char* path, int flags, unsigned mode) = nullptr;
    long (*write)(int fd, const void* data, std::size_t size) = nullptr;
    int (*fsync)(int fd) = nullptr;
    int (*close)(int fd) = nullptr;
    int (*rename)(const char* from, const char* to) = nullptr;
};
// Installs the calls for the whole process (nullptr: the system's own again).
void setFileCalls(const FileCalls* calls);

// Removes the file. False when nothing was removed; a missing file is not logged.
bool deleteFile(const std::string& path);

// Moves a file over another, replacing it; across file systems it copies then removes.
bool moveFileReplacing(const std::string& from, const std::string& to, std::string* error = nullptr);

}  // namespace engine
