/*
 * Clones the end ring at start and then moves it behind the path. The clone is made before the
 * path is checked, so an episode without a usable path still gets a ring, left where it was
 * cloned.
 */
#include "world/LevelGenerate.h"

#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/path/Path.h"

void LevelGenerate::start() { InstantiateEpisode(); }

void LevelGenerate::InstantiateEpisode() {
    if (!largeRing) {
        engine::Log::error("LevelGenerate on '" + gameObject().name + "' has no end ring to place");
        return;
    }
    ring = scene().instantiate(*largeRing, ringParent.get());

    engine::Path* path = gameObject().getComponent<engine::Path>();
    if (!path) {
        engine::Log::error("LevelGenerate on '" + gameObject().name + "' has no path to place the end ring behind");
        return;
    }
    path->setSpace(engine::PathSpace::World);
    const std::vector<engine::Vec3> points = path->worldControlPoints();
    if (points.empty()) {
        engine::Log::error("LevelGenerate on '" + gameObject().name + "': the path has no control points");
        return;
    }
    // Only z follows the path: a last point at z 120 puts the ring at z 126.
    ring->setPosition({0.0f, -2.4f, points.back().z + 6.0f});
}
