#pragma once
// Whole-file operations for the player's data. None of them throws; each failure logs one
// error line naming the path and the OS error.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

// True when the path names a regular file (following links).
bool fileExists(const std::string& path);

// The whole content of the file; nullopt (and a log line) when it cannot be read.
std::optional<std::vector<std::uint8_t>> readFile(const std::string& path);

// Replaces the file so that a crash at any moment leaves either the old or the new content:
// writes path + ".tmp" in the same directory, syncs it, closes it and renames it over the
// path, then syncs the directory. On failure the temporary file is removed, the old file is
// left as it was and the result is false. A failed sync of the directory (after the new
// content is already in place) logs a warning and still returns true.
bool writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

// Removes the file. False when nothing was removed; a missing file is not logged.
bool deleteFile(const std::string& path);

// Moves a file over another, replacing it; across file systems it copies then removes.
bool moveFileReplacing(const std::string& from, const std::string& to);

}  // namespace engine
