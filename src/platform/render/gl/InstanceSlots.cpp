/*
 * Gives each instance of a frame a record slot and finds what must be sent again. slotsNeeded sets
 * where the spare slots begin, and assign relies on that, then compares each instance with what
 * its slot held before. changedRuns applies the same idea to plain bytes, comparing them with a
 * kept copy.
 */
#include "platform/render/gl/InstanceSlots.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace engine::gl {

namespace {

// The part of an instance that goes into its record (all of it but the key).
constexpr std::size_t kRecordPart = offsetof(MeshInstance, key);

}  // namespace

std::size_t InstanceSlots::slotsNeeded(const std::vector<MeshInstance>& instances) {
    std::uint32_t keyed = 0;
    for (const MeshInstance& inst : instances)
        if (inst.key < kMaxKey) keyed = std::max(keyed, inst.key + 1);
    firstSpare_ = keyed;
    // Room for every instance to need a spare: keys 0, 3 and 3 give 4 keyed slots plus 3, so 7.
    return static_cast<std::size_t>(keyed) + instances.size();
}

void InstanceSlots::assign(const std::vector<MeshInstance>& instances) {
    const std::size_t needed = static_cast<std::size_t>(firstSpare_) + instances.size();
    // The arrays only grow, so records of slots unused this frame stay valid for later ones.
    if (held_.size() < needed) {
        held_.resize(needed);
        usedIn_.resize(needed, 0);
        valid_.resize(needed, false);
        mirrors_.resize(needed, false);
    }
    if (++frame_ == 0) {  // wrapped: no slot may look used this frame
        std::fill(usedIn_.begin(), usedIn_.end(), 0);
        frame_ = 1;
    }
    slots_.resize(instances.size());
    dirty_.clear();
    std::uint32_t spare = firstSpare_;
    bool rising = true;
    for (std::size_t k = 0; k < instances.size(); ++k) {
        const MeshInstance& inst = instances[k];
        std::uint32_t slot = inst.key;
        // Keys 0, 3 and 3 get slots 0, 3 and 4: the second 3 finds its slot stamped with this
        // frame.
        if (slot >= firstSpare_ || usedIn_[slot] == frame_) slot = spare++;
        usedIn_[slot] = frame_;
        slots_[k] = slot;
        MeshInstance& held = held_[slot];
        if (valid_[slot] && std::memcmp(&held, &inst, kRecordPart) == 0) continue;
        held = inst;
        valid_[slot] = true;
        mirrors_[slot] = glm::determinant(glm::mat3(inst.model)) < 0;
        // Keyed slots come in list order, which may fall; the sort is skipped when the slots
        // already rise.
        if (!dirty_.empty() && dirty_.back() > slot) rising = false;
        dirty_.push_back(slot);
    }
    if (!rising) std::sort(dirty_.begin(), dirty_.end());
}

void changedRuns(const void* bytes, std::size_t size, std::vector<std::uint8_t>& kept, std::size_t chunk,
                 std::size_t gap, std::vector<ByteRun>& out) {
    out.clear();
    const auto* data = static_cast<const std::uint8_t*>(bytes);
    const std::size_t common = std::min(size, kept.size());
    std::size_t runStart = 0, runEnd = 0;  // the open run (empty: none)
    bool open = false;
    for (std::size_t at = 0; at < size; at += chunk) {
        const std::size_t n = std::min(chunk, size - at);
        // A chunk reaching past the kept copy counts as changed, so new bytes at the end are
        // always sent.
        const bool same = at + n <= common && std::memcmp(data + at, kept.data() + at, n) == 0;
        if (same) continue;
        // With chunk 16 and gap 2, up to 32 unchanged bytes are bridged; 48 start a new run.
        if (open && at - runEnd < gap * chunk + 1) {
            runEnd = at + n;
            continue;
        }
        if (open) out.push_back({runStart, runEnd - runStart});
        runStart = at;
        runEnd = at + n;
        open = true;
    }
    if (open) out.push_back({runStart, runEnd - runStart});
    kept.resize(size);
    // Bytes outside the runs are already equal, so copying the runs makes kept match in full.
    for (const ByteRun& r : out) std::memcpy(kept.data() + r.offset, data + r.offset, r.size);
}

void InstanceSlots::forget() { std::fill(valid_.begin(), valid_.end(), false); }

}  // namespace engine::gl
