/*
 * Breaks a mesh into a cloud of loose shards and moves them until they expire. An explosion cuts
 * the mesh's bounding box into a grid of cells, places one shard near the middle of each chosen
 * cell and throws it away from the box's centre. Each shard carries copies of its look and motion
 * settings, so nothing points back to the object or its material. The scene's system then ages and
 * moves the shards on every step, and also supplies the random numbers.
 */
#include "platform/render/Shatter.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitive.h"

namespace engine {

namespace {
float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// Splits n pieces over the three axes in proportion to the extents.
glm::ivec3 cellGrid(Vec3 extent, int n) {
    // Each round cuts the axis with the longest cells once more, and the first axis wins a tie. A
    // cube asked for 28 pieces grows to 3 x 3 x 3 = 27 and then 4 x 3 x 3 = 36, so the result can
    // exceed n but is never below it.
    glm::ivec3 cells(1);
    while (cells.x * cells.y * cells.z < n) {
        int best = 0;
        float bestSize = -1;
        for (int a = 0; a < 3; ++a) {
            float size = extent[a] / cells[a];
            if (size > bestSize) {
                bestSize = size;
                best = a;
            }
        }
        cells[best] += 1;
    }
    return cells;
}

void collect(GameObject& o, std::vector<Shatter*>& out) {
    // An inactive object hides its whole subtree, while a disabled Shatter leaves its children in
    // the search.
    if (!o.activeSelf()) return;
    for (Shatter* s : o.getComponents<Shatter>())
        if (s->enabled()) out.push_back(s);
    for (int i = 0; i < o.childCount(); ++i) collect(o.child(i), out);
}
}  // namespace

float Shard::fade() const {
    // Written as a negation so that a NaN lifetime also counts as gone.
    if (!(lifetime > 0)) return 0;
    float t = age / lifetime;
    if (t < 0.55f) return 1;
    // Full size for the first 55% of the life, then a straight line down: at t = 0.775 half is
    // left.
    return std::clamp(1 - (t - 0.55f) / 0.45f, 0.0f, 1.0f);
}

int Shatter::explode() {
    MeshRenderer* mr = gameObject().getComponent<MeshRenderer>();
    if (!mr) return 0;
    ShatterSystem& system = scene().system<ShatterSystem>();

    const Material* look = material ? material.get() : mr->material.get();
    Material plain;
    plain.color = {0.85f, 0.85f, 0.88f, 1};
    if (!look) look = &plain;

    const GameObject& o = gameObject();
    const Mat4& world = o.localToWorld();
    MeshBounds b = primitiveBounds(mr->mesh);
    Vec3 lo(b.minX, b.minY, b.minZ), hi(b.maxX, b.maxY, b.maxZ);
    // Flat meshes still break into pieces with some thickness.
    for (int a = 0; a < 3; ++a)
        if (hi[a] - lo[a] < 0.1f) {
            lo[a] -= 0.05f;
            hi[a] += 0.05f;
        }
    // The lengths of the matrix columns are the object's scale along its own axes, which makes the
    // cells even in world units.
    Vec3 axisScale(glm::length(Vec3(world[0])), glm::length(Vec3(world[1])), glm::length(Vec3(world[2])));
    Vec3 extent = (hi - lo) * axisScale;
    int n = std::clamp(pieces, 1, 200);
    glm::ivec3 grid = cellGrid(extent, n);
    Vec3 cell = (hi - lo) / Vec3(grid);
    Vec3 cellWorld = cell * axisScale;
    Vec3 centre = Vec3(world * Vec4((lo + hi) * 0.5f, 1));
    Quat rotation = o.rotation();

    float speed = std::max(0.0f, finiteOr(force, 0));
    float lift = finiteOr(upward, 0);
    // Non-finite values are replaced before the clamp, because a NaN would pass through it and a
    // shard with that lifetime would never be removed.
    float life = std::clamp(finiteOr(lifetime, 1.5f), 0.05f, 30.0f);
    float maxSpin = std::max(0.0f, finiteOr(spin, 0));
    float fall = finiteOr(gravity, 16.0f);

    // Pieces in a random order, so that fewer than the cells still cover the object.
    int total = grid.x * grid.y * grid.z;
    int made = 0;
    int stride = 1;
    // A prime that does not divide the total shares no factor with it, so the walk below meets
    // each cell once before repeating. For 36 cells the stride is 7.
    for (int s : {7, 11, 13, 17, 19, 23, 29, 31})
        if (total % s != 0) {
            stride = s;
            break;
        }
    int start = static_cast<int>(system.random01() * total);
    for (int k = 0; k < total && made < n; ++k) {
        int idx = (start + k * stride) % total;
        // Unpacks the index with x running fastest: in a 4 x 3 x 3 grid, 17 is cell (1, 1, 1).
        int ix = idx % grid.x, iy = (idx / grid.x) % grid.y, iz = idx / (grid.x * grid.y);
        // One draw per statement, here and below, since C++ leaves the order of evaluating
        // function arguments open and the sequence should not depend on it.
        const float jitterX = system.random01() - 0.5f;
        const float jitterY = system.random01() - 0.5f;
        const float jitterZ = system.random01() - 0.5f;
        Vec3 jitter(jitterX, jitterY, jitterZ);
        // The jitter is at most 0.2 of a cell either way, so the point stays between 0.3 and 0.7
        // of its cell.
        Vec3 local = lo + (Vec3(ix, iy, iz) + 0.5f + jitter * 0.4f) * cell;
        Shard sh;
        sh.position = Vec3(world * Vec4(local, 1));
        Vec3 out = sh.position - centre;
        float len = glm::length(out);
        Vec3 dir = len > 1e-4f ? out / len : Vec3(0, 1, 0);
        const float wobbleX = system.random01() - 0.5f;
        const float wobbleY = system.random01() - 0.5f;
        const float wobbleZ = system.random01() - 0.5f;
        Vec3 wobble(wobbleX, wobbleY, wobbleZ);
        // The wobble is at most about 0.69 long, shorter than the unit direction, so the sum
        // cannot cancel out before it is normalised.
        dir = glm::normalize(dir + wobble * 0.8f + Vec3(0, 1e-3f, 0));
        sh.velocity = dir * speed * (0.5f + 0.5f * system.random01()) + Vec3(0, lift, 0);
        const float axisX = system.random01() - 0.5f;
        const float axisY = system.random01() - 0.5f;
        const float axisZ = system.random01() - 0.5f;
        Vec3 axis(axisX, axisY, axisZ);
        sh.spinAxis = glm::length(axis) > 1e-3f ? glm::normalize(axis) : Vec3(0, 1, 0);
        sh.spinSpeed = maxSpin * (0.3f + 0.7f * system.random01());
        sh.rotation = rotation * glm::angleAxis(system.random01() * 6.2831853f, sh.spinAxis);
        const float sizeX = system.random01();
        const float sizeY = system.random01();
        const float sizeZ = system.random01();
        Vec3 size = cellWorld * (0.75f + 0.5f * Vec3(sizeX, sizeY, sizeZ));
        sh.size = glm::max(size, Vec3(0.02f));
        sh.color = look->color;
        sh.emission = look->emission;
        sh.transparent = look->transparent;
        sh.unlit = look->unlit;
        sh.gravity = fall;
        sh.lifetime = life * (0.8f + 0.4f * system.random01());
        system.add(sh);
        ++made;
    }
    return made;
}

int Shatter::explodeAll(GameObject& object) {
    std::vector<Shatter*> found;
    collect(object, found);
    int made = 0;
    for (Shatter* s : found) made += s->explode();
    return made;
}

void ShatterSystem::add(const Shard& shard) {
    if (shards_.size() < kMaxShards) shards_.push_back(shard);
}

float ShatterSystem::random01() {
    // A xorshift step: a zero state would stay zero for good, so the seed must not be zero.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits fit a float exactly, so the result cannot round up to 1.
    return static_cast<float>(rng_ >> 8) * (1.0f / 16777216.0f);
}

void ShatterSystem::step(float dt) {
    if (!std::isfinite(dt) || dt <= 0) return;
    // A long pause moves the shards by a quarter second at most.
    dt = std::min(dt, 0.25f);
    for (Shard& s : shards_) {
        s.age += dt;
        s.velocity.y -= s.gravity * dt;
        s.position += s.velocity * dt;
        s.rotation = glm::angleAxis(glm::radians(s.spinSpeed * dt), s.spinAxis) * s.rotation;
    }
    shards_.erase(std::remove_if(shards_.begin(), shards_.end(), [](const Shard& s) { return s.age >= s.lifetime; }),
                  shards_.end());
}

}  // namespace engine
