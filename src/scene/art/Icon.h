#pragma once
// The game's window icon, drawn like the rest of its art: an orange fist punching
// through a cracked pane of glass on a blue-violet tile.
#include <cstdint>
#include <vector>

namespace art {

// size x size pixels, each 0xAARRGGBB, rows from the top; the tile's rounded corners
// are transparent.
std::vector<std::uint32_t> makeWindowIcon(int size);

}  // namespace art
