/*
 * Turns raw RGBA pixels into PNG bytes in memory with the stb_image_write code compiled into this
 * source, then hands the finished bytes to the atomic file writer. An empty buffer is the failure
 * signal between the two steps, so a picture that could not be encoded never replaces a file.
 */
#include "platform/device/Png.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include "platform/device/FileSystem.h"
#include "platform/engine/Log.h"

namespace engine {

std::vector<std::uint8_t> encodePng(int width, int height, const std::vector<std::uint8_t>& rgba) {
    std::vector<std::uint8_t> png;
    // Widening before the multiplication keeps the product out of int range trouble; a 2 x 3
    // picture needs exactly 24 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) return png;
    auto sink = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(sink, &png, width, height, 4, rgba.data(), width * 4)) png.clear();
    return png;
}

bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
    const std::vector<std::uint8_t> png = encodePng(width, height, rgba);
    if (png.empty()) {
        Log::error("cannot encode the picture " + path + " as PNG");
        return false;
    }
    return writeFileAtomically(path, png);
}

}  // namespace engine
