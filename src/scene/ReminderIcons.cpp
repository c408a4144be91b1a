/*
 * Draws two square RGBA pictures in memory and hands them to the notification backend to be
 * written. Both start from the same glove sprite: one keeps only its alpha, in plain white, the
 * other lays a shrunk copy over a tinted badge, pixel by pixel. The game's art has to be
 * registered before the sprites are drawn, which drawReminderIcons does itself on each call.
 */
#include "scene/ReminderIcons.h"

#include <algorithm>
#include <cmath>

#include "platform/notifications/NotificationBackends.h"
#include "platform/render/SpriteArt.h"
#include "scene/art/InterfaceArt.h"

namespace {

constexpr int kSize = engine::kSpriteCell;

// Straight-alpha "over" of one pixel.
void over(std::uint8_t* dst, const float src[4]) {
    const float da = dst[3] / 255.0f;
    const float a = src[3] + da * (1 - src[3]);
    for (int k = 0; k < 3; ++k) {
        // Straight alpha needs the mixed colour divided by the new alpha: white at alpha 0.5 over
        // opaque black gives a = 1 and c = 0.5. When both pixels are clear, the test on a avoids
        // dividing by zero.
        const float c = a > 0 ? (src[k] * src[3] + dst[k] / 255.0f * da * (1 - src[3])) / a : 0;
        dst[k] = static_cast<std::uint8_t>(std::clamp(c, 0.0f, 1.0f) * 255 + 0.5f);
    }
    dst[3] = static_cast<std::uint8_t>(std::clamp(a, 0.0f, 1.0f) * 255 + 0.5f);
}

// The layer's pixel at (x, y) of a copy shrunk by `scale` about the centre (nearest).
const std::uint8_t* sampleShrunk(const std::vector<std::uint8_t>& rgba, int x, int y, float scale) {
    static const std::uint8_t clear[4] = {0, 0, 0, 0};
    const float c = kSize * 0.5f;
    // Works back from target to source, so dividing by the scale shrinks the picture: at 0.74 a
    // point 37 from the centre reads the one 50 from it.
    const int sx = static_cast<int>(std::floor((x + 0.5f - c) / scale + c));
    const int sy = static_cast<int>(std::floor((y + 0.5f - c) / scale + c));
    if (sx < 0 || sy < 0 || sx >= kSize || sy >= kSize) return clear;
    return &rgba[(static_cast<std::size_t>(sy) * kSize + sx) * 4];
}

}  // namespace

std::vector<ReminderIcon> drawReminderIcons() {
    registerGameArt();  // the glove is the game's own picture
    const engine::SpriteArt hand = engine::drawSpriteArt("hand");
    const engine::SpriteArt badge = engine::drawSpriteArt("round");
    // at(0) throws on a sprite without layers, but the loops below index the pixels unchecked, so
    // the layer must hold kSize x kSize of them.
    const std::vector<std::uint8_t>& glove = hand.layers.at(0).rgba;

    ReminderIcon small{"icon_0", kSize, kSize, std::vector<std::uint8_t>(kSize * kSize * 4, 0)};
    for (std::size_t i = 0; i < small.rgba.size(); i += 4) {
        small.rgba[i] = small.rgba[i + 1] = small.rgba[i + 2] = 255;
        small.rgba[i + 3] = glove[i + 3];
    }

    // The badge in the punch button's orange, the glove a little smaller on top of it.
    ReminderIcon large{"icon_1", kSize, kSize, std::vector<std::uint8_t>(kSize * kSize * 4, 0)};
    const float orange[3] = {1.00f, 0.56f, 0.16f};
    const std::vector<std::uint8_t>& round = badge.layers.at(0).rgba;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            std::uint8_t* dst = &large.rgba[(static_cast<std::size_t>(y) * kSize + x) * 4];
            const std::uint8_t* b = &round[(static_cast<std::size_t>(y) * kSize + x) * 4];
            const float back[4] = {b[0] / 255.0f * orange[0], b[1] / 255.0f * orange[1], b[2] / 255.0f * orange[2],
                                   b[3] / 255.0f};
            over(dst, back);
            const std::uint8_t* g = sampleShrunk(glove, x, y, 0.74f);
            const float front[4] = {g[0] / 255.0f, g[1] / 255.0f, g[2] / 255.0f, g[3] / 255.0f};
            over(dst, front);
        }
    return {small, large};
}

bool writeReminderIcons(const std::string& dataFolder) {
    bool ok = true;
    // The write stands before "&& ok", so a failed first icon does not skip the second.
    for (const ReminderIcon& icon : drawReminderIcons())
        ok = engine::writeNotificationIcon(dataFolder, icon.name, icon.width, icon.height, icon.rgba) && ok;
    return ok;
}
