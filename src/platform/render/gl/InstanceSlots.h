#pragma once
// Where the instanced path keeps each mesh instance's record between frames, without GL.
// Most of a frame's instances (the track, props, gates, panes) stand still from frame to
// frame, so their records stay on the GL side and only those that changed are sent
// again. Each instance carries a key from the frame builder (the same drawable keeps its
// key while it lives); the key is the record's slot. An instance without a key, or a
// second one with a key already used this frame, takes a slot of its own past the keyed
// ones for the frame. Whether a record is sent depends only on what the slot held
// before: a key that moves to another drawable (the registry compacting its lists) costs
// one record, never a wrong picture.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render/FrameBuilder.h"

namespace engine::gl {

// A stretch of bytes to send again.
struct ByteRun {
    std::size_t offset, size;
};

// Where bytes differ from the copy of what was sent last (kept; then made the same as
// bytes), in chunks of `chunk` bytes, neighbouring ones joined (and those with up to
// `gap` unchanged chunks between them, one call being dearer than a few bytes more). A
// kept copy that is empty stands for nothing sent: all of it goes.
void changedRuns(const void* bytes, std::size_t size, std::vector<std::uint8_t>& kept, std::size_t chunk,
                 std::size_t gap, std::vector<ByteRun>& out);

class InstanceSlots {
public:
    // Keys at or past this are taken as none: the records' textures, 256 slots a row,
    // stay within the 2,048 rows every GL ES 3.0 driver takes for a frame of fewer than
    // 2^18 instances.
    static constexpr std::uint32_t kMaxKey = 1u << 18;

    // The slots needed for these instances (every slot in use is below it).
    std::size_t slotsNeeded(const std::vector<MeshInstance>& instances);
    // Gives every instance its slot (slots(), in the list's order) and lists the slots
    // whose content changed since they were last sent (dirty(), rising). slotsNeeded()
    // must have been called for these instances first.
    void assign(const std::vector<MeshInstance>& instances);
    // What the GL side holds was lost (its storage made again): every slot is sent anew.
    void forget();

    const std::vector<std::uint32_t>& slots() const { return slots_; }
    const std::vector<std::uint32_t>& dirty() const { return dirty_; }
    // What the slot holds now.
    const MeshInstance& held(std::uint32_t slot) const { return held_[slot]; }
    // The slot's placement mirrors (turns the winding of the faces).
    bool mirrors(std::uint32_t slot) const { return mirrors_[slot]; }

private:
    std::vector<MeshInstance> held_;
    std::vector<std::uint32_t> usedIn_;  // the frame that last used the slot (0: never)
    std::vector<bool> valid_;            // held_ is what the GL side has
    std::vector<bool> mirrors_;
    std::vector<std::uint32_t> slots_, dirty_;
    std::uint32_t frame_ = 0;
    std::uint32_t firstSpare_ = 0;  // past the keyed slots of this frame
};

}  // namespace engine::gl
