#pragma once
// The pictures of the reminders' icon resources: "icon_0", the small icon (a white glove
// on clear ground, as notification bars want it), and "icon_1", the large one (the glove
// on the game's orange badge).
#include <cstdint>
#include <string>
#include <vector>

struct ReminderIcon {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // rows from the top, straight alpha
};

std::vector<ReminderIcon> drawReminderIcons();

// Writes both pictures as PNG files into the data folder (where the notifications find
// them), leaving files that already hold them untouched. False when one could not be
// written.
bool writeReminderIcons(const std::string& dataFolder);
