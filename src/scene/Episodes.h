#pragma once
// The authored tracks. Each episode is one JSON file in <assets>/episodes/, named
// episode01.json to episode15.json in level order:
//
//   {
//     "name": "Sunny Start",
//     "points": [[0, 0, 0], [0, 0, 80], [3, 0, 130], [0, 0, 180]],
//     "gates": [
//       {"distance": 30, "obstacleId": 1, "side": "left"},
//       {"distance": 60, "obstacleId": 1, "x": 1.2},
//       {"distance": 95, "obstacleId": 0}
//     ],
//     "enemies": [{"distance": 45, "x": 1.5}],
//     "props": [{"kind": "tree", "distance": 20, "x": -6}]
//   }
//
// name      the track's name (text, not empty).
// points    the path's control points [x, y, z] in world units: at least two, z strictly
//           growing, the first at (0, 0, 0) where the runner starts and the last at x 0,
//           y 0 (the end ring is placed straight behind it). The runner follows a smooth
//           curve through them at 10 units per second.
// gates     an arithmetic gate across the road at `distance` units along the path.
//           `obstacleId` 0 is a gate of two panels side by side (left and right lane,
//           nothing else allowed); any other value is a single panel, placed either by
//           "side" ("left" or "right" lane) or by "x", its sideways offset from the middle
//           of the road (|x| at most 1.75, so that it stays on the road).
// enemies   a runner enemy standing at `distance` along the path, `x` sideways (optional,
//           0 by default; |x| at most 2.5).
// props     scenery beside the road: `kind` one of "tree", "rock", "lamp", "flag",
//           "dancer" (|x| at least 4.5, off the road) or "arch" (spans the road, x 0 or
//           left out).
// Sideways offsets are in the path's own frame: x > 0 is to the runner's right. Every
// `distance` lies inside the path (0 < distance < its length). Unknown keys are errors,
// so that a misspelt key never passes silently.
//
// The road is 6.5 units wide (x from -3.25 to 3.25); the lanes are centred at x = -1.55
// and 1.55 and the runner steers between -2.5 and 2.5. The two panels of a gate leave a
// gap as wide as the runner between them, so a runner touches at most one of them: the
// one it is seen to run through (down the middle it passes between the two).
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Scene.h"

namespace Episodes {

inline constexpr int kCount = 15;
inline constexpr float kRoadHalfWidth = 3.25f;
inline constexpr float kLaneX = 1.55f;
inline constexpr float kSteeringLimit = 2.5f;
// Width of the runner's trigger volume (what it touches gates and enemies with).
inline constexpr float kRunnerWidth = 0.9f;

struct Gate {
    float distance = 0;
    int obstacleId = 0;
    float x = 0;  // single panel only
};

struct Enemy {
    float distance = 0;
    float x = 0;
};

struct Prop {
    std::string kind;
    float distance = 0;
    float x = 0;
};

struct Episode {
    std::string source;  // the file it came from
    std::string name;
    std::vector<engine::Vec3> points;
    std::vector<Gate> gates;
    std::vector<Enemy> enemies;
    std::vector<Prop> props;
};

// "episode01.json" for index 0.
std::string fileName(int index);

// Reads one episode from its JSON text; `source` names it in errors. Throws
// std::runtime_error with one line "<source>: <what is wrong>".
Episode parse(const std::string& text, const std::string& source);
// Reads one episode file (same errors; a missing or unreadable file is one too).
Episode load(const std::string& path);
// Reads the 15 episodes of a folder, in level order.
std::vector<Episode> loadAll(const std::string& folder);

// Checks that every gate, enemy and prop of the episodes lies inside its path. Throws
// std::runtime_error with one line "<source>: <what is wrong>" (the same as
// buildTemplate would, so that a bad track stops the start, not a later level).
void checkPlacements(engine::Scene& scene, const std::vector<Episode>& episodes);

// Builds the template of an episode: its path, its LevelGenerate (placing `endRing`),
// the road, the gates, the enemies and the props. Throws std::runtime_error naming the
// file when a distance lies outside the path.
engine::GameObject& buildTemplate(engine::Scene& scene, const Episode& episode, int index, engine::GameObject& endRing);

}  // namespace Episodes
