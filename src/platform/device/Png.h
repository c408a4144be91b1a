#pragma once
// PNG pictures of the game's own drawing (icons), encoded in memory or written to a file.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// width x height pixels of straight-alpha RGBA, rows from the top. Empty when the sizes
// do not match the pixels or encoding fails.
std::vector<std::uint8_t> encodePng(int width, int height, const std::vector<std::uint8_t>& rgba);

// Encodes and writes the picture crash-safely (see writeFileAtomically). False, with one
// log line, when it could not be encoded or written.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace engine
