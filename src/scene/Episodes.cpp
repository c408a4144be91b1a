/*
 * Turns episode files into checked Episode values and builds from each one the object tree that
 * level instances are cloned from. load() reads a file and hands its text to parse(), which checks
 * everything that can be judged without measuring the path. checkPlacements() then measures each
 * path and tests that gates, enemies and props lie on it. buildTemplate() sets the road and those
 * objects along the path, testing the distances again as it goes. Data that breaks a rule ends in
 * fail(), which throws with the source's name in front.
 */
#include "scene/Episodes.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <memory>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/Tags.h"
#include "platform/animation/Animator.h"
#include "platform/path/Path.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TextLabel.h"
#include "scene/EpisodeInfo.h"
#include "scene/art/AnimatorControllers.h"
#include "scene/art/Figure.h"
#include "scene/art/Gates.h"
#include "scene/art/Particles.h"
#include "scene/art/Props.h"
#include "scene/art/Track.h"
#include "platform/animation/AnimationCurve.h"
#include "world/AnimationChangeSC.h"
#include "world/EnemyTrigger.h"
#include "world/LocalRotator.h"
#include "world/ObjectSpawnerActive.h"
#include "world/LevelGenerate.h"
#include "world/ObstacleRandom.h"

namespace Episodes {

namespace {

using nlohmann::json;

constexpr float kPanelWidth = 3.0f;
// The two panels of a gate, each centred on its lane, with a gap of the runner's width
// between their inner edges.
constexpr float kPairPanelWidth = 2 * kLaneX - kRunnerWidth;  // 2.2
constexpr float kPanelHeight = 2.6f;
// A panel centred at 1.75 reaches 1.75 + 1.5 = 3.25, exactly the edge of the road.
constexpr float kSinglePanelMaxX = kRoadHalfWidth - kPanelWidth / 2;  // 1.75
// The least sideways distance of a prop from the path, on either side; arches are exempt because
// they stand at x 0.
constexpr float kPropMinX = 4.5f;
// A punch (about 16000 units of force for one 0.02 s physics step) throws an enemy of
// this mass off at about 30 units per second down the track and 13 upwards, twice the
// runner's height above the road at its highest, spinning; the air slows it a little,
// and it falls away below the road some 70 units on.
constexpr float kEnemyMass = 10.0f;
constexpr float kEnemyDrag = 0.3f;

// The error message in parse() spells this list out by hand, so a new kind has to be added in both
// places.
const std::initializer_list<const char*> kPropKinds = {"tree", "rock", "lamp", "flag", "dancer", "arch"};

// Being noreturn, it lets callers carry on after a check as if it had passed, with no return of
// their own.
[[noreturn]] void fail(const std::string& source, const std::string& what) {
    throw std::runtime_error(source + ": " + what);
}

// Prints 1.75 as "1.75", where std::to_string would give "1.750000".
std::string show(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
    return buffer;
}

// Optional keys make this necessary: an enemy's "x" misspelled as "X" would otherwise be skipped
// and the enemy would quietly stand at its default place.
void onlyKeys(const json& object, std::initializer_list<const char*> allowed, const std::string& source,
              const std::string& where) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = false;
        for (const char* k : allowed) known = known || it.key() == k;
        if (!known) fail(source, where + " has an unknown key \"" + it.key() + "\"");
    }
}

// The result refers into the parsed tree, so it is usable only while that tree lives.
const json& member(const json& object, const char* key, const std::string& source, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end()) fail(source, where + " has no \"" + key + "\"");
    return *it;
}

float number(const json& value, const std::string& source, const std::string& what) {
    if (!value.is_number()) fail(source, what + " is not a number");
    const double d = value.get<double>();
    // Tested as a double before narrowing, so the cast to float can neither overflow nor pass on
    // an infinity. The limit itself, 1e6, is still accepted.
    if (!std::isfinite(d) || std::fabs(d) > 1e6) fail(source, what + " is not a usable number");
    return static_cast<float>(d);
}

const json& arrayOf(const json& root, const char* key, const std::string& source, bool required) {
    // Static because the function returns a reference: an absent optional list must refer to
    // something that outlives the call. Callers then loop over it zero times and need no special
    // case.
    static const json empty = json::array();
    auto it = root.find(key);
    if (it == root.end()) {
        if (required) fail(source, std::string("the track has no \"") + key + "\"");
        return empty;
    }
    if (!it->is_array()) fail(source, std::string("\"") + key + "\" is not a list");
    return *it;
}

std::string item(const char* list, std::size_t i) { return std::string(list) + "[" + std::to_string(i) + "]"; }

// Position and turn of something standing on the path at a distance, shifted sideways.
void place(engine::GameObject& object, const engine::Path& path, float distance, float x) {
    const engine::Vec3 forward = path.tangentAt(distance);
    // For a path running along +z this gives +x, so a positive x in the file lies to the right of
    // the runner's direction.
    engine::Vec3 right = glm::cross(engine::kUp, forward);
    // On a vertical stretch the cross product shrinks to nothing and normalizing it would give
    // NaN, hence the fixed direction.
    right = glm::length(right) > 1e-5f ? glm::normalize(right) : engine::kRight;
    // Taken from the other two axes rather than from kUp, so the three stay at right angles and
    // the matrix is a pure rotation. On a slope the object therefore leans with the road.
    const engine::Vec3 up = glm::normalize(glm::cross(forward, right));
    object.setLocalPosition(path.pointAt(distance) + right * x);
    object.setLocalRotation(glm::quat_cast(glm::mat3(right, up, forward)));
}

// Both ends are excluded: 0 and the full length are refused. Putting the test inside a negation
// makes a NaN fail as well, since it compares false with everything.
void checkDistance(const Episode& episode, float distance, float length, const std::string& what) {
    if (!(distance > 0 && distance < length))
        fail(episode.source, what + " distance " + show(distance) + " lies outside the path (length " + show(length) +
                                 ")");
}

// One panel of a gate: a trigger tagged "obstacle" whose first child is its label, and
// the surface that takes the blue or the red material.
art::GatePanel makePanel(engine::Scene& scene, engine::GameObject& gate, const char* name, float x, float width,
                         const art::GateMaterials& materials) {
    engine::GameObject& panel = scene.createObject(name, &gate);
    // Raised by half its height, 1.3, so the panel's lower edge rests at the gate's origin on the
    // road.
    panel.setLocalPosition({x, kPanelHeight / 2, 0});
    panel.setTag(Tags::obstacle);
    auto& trigger = panel.addComponent<engine::BoxCollider>();
    // A trigger reports contact without blocking, so the runner passes through the panel.
    trigger.isTrigger = true;
    trigger.size = {width, kPanelHeight, 0.4f};
    return art::makeGatePanel(panel, true, materials, width, kPanelHeight);
}

}  // namespace

// Files count from 1 and indices from 0: index 0 is "episode01.json" and index 11 is
// "episode12.json".
std::string fileName(int index) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "episode%02d.json", index + 1);
    return buffer;
}

// Checks run in file order and the first failure throws, so a caller never receives a half-filled
// Episode. Distances are only tested to be usable numbers here, because the path's length is not
// known until a Path component measures it.
Episode parse(const std::string& text, const std::string& source) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        // Line breaks in the parser's message become spaces, which keeps the error on one line.
        std::string what = e.what();
        for (char& c : what)
            if (c == '\n' || c == '\r') c = ' ';
        fail(source, "not valid JSON (" + what + ")");
    }
    if (!root.is_object()) fail(source, "the track is not a JSON object");
    onlyKeys(root, {"name", "points", "gates", "enemies", "props"}, source, "the track");

    Episode episode;
    episode.source = source;

    const json& name = member(root, "name", source, "the track");
    if (!name.is_string() || name.get<std::string>().empty()) fail(source, "\"name\" is not a non-empty text");
    episode.name = name.get<std::string>();

    const json& points = arrayOf(root, "points", source, true);
    if (points.size() < 2) fail(source, "\"points\" needs at least two control points");
    for (std::size_t i = 0; i < points.size(); ++i) {
        const json& p = points[i];
        const std::string where = item("points", i);
        if (!p.is_array() || p.size() != 3) fail(source, where + " is not [x, y, z]");
        const engine::Vec3 v{number(p[0], source, where + ".x"), number(p[1], source, where + ".y"),
                             number(p[2], source, where + ".z")};
        // Strictly increasing z means the control points never double back or repeat: z values 0,
        // 30, 30 fail at points[2]. The negated test applies from the second point on, as the
        // first has nothing before it.
        if (!episode.points.empty() && !(v.z > episode.points.back().z))
            fail(source, where + " does not lie further along z than the point before it");
        episode.points.push_back(v);
    }
    // An exact comparison, so even a tiny offset is refused, while the end below is allowed 0.001
    // in x and y and any z that passed the order check.
    if (episode.points.front() != engine::Vec3(0, 0, 0)) fail(source, "points[0] is not the start (0, 0, 0)");
    if (std::fabs(episode.points.back().x) > 1e-3f || std::fabs(episode.points.back().y) > 1e-3f)
        fail(source, "the last point is not at x 0, y 0, in line with the end ring");

    const json& gates = arrayOf(root, "gates", source, false);
    for (std::size_t i = 0; i < gates.size(); ++i) {
        const json& g = gates[i];
        const std::string where = item("gates", i);
        if (!g.is_object()) fail(source, where + " is not an object");
        onlyKeys(g, {"distance", "obstacleId", "side", "x"}, source, where);
        Gate gate;
        gate.distance = number(member(g, "distance", source, where), source, where + ".distance");
        const json& id = member(g, "obstacleId", source, where);
        // A value written as 3.0 is a floating-point number in JSON and is refused, even though it
        // is whole.
        if (!id.is_number_integer()) fail(source, where + ".obstacleId is not a whole number");
        // Read as a wider type first, so that 3000000000 is seen to be out of range instead of
        // being cut down to some other int.
        const auto wide = id.get<long long>();
        if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
            fail(source, where + ".obstacleId is out of range");
        gate.obstacleId = static_cast<int>(wide);
        const bool hasSide = g.contains("side");
        const bool hasX = g.contains("x");
        // An id of 0 marks a gate with two panels on fixed lanes, so a position would have no
        // meaning. Any other id is a single panel, and equal flags in the next test mean that both
        // or neither of "side" and "x" were given.
        if (gate.obstacleId == 0) {
            if (hasSide || hasX) fail(source, where + " has two panels and takes no \"side\" or \"x\"");
        } else if (hasSide == hasX) {
            fail(source, where + " is a single panel and needs exactly one of \"side\" and \"x\"");
        } else if (hasSide) {
            const json& side = g["side"];
            // A "side" that is not text simply compares unequal to both words and ends in the same
            // error.
            if (side == "left")
                gate.x = -kLaneX;
            else if (side == "right")
                gate.x = kLaneX;
            else
                fail(source, where + ".side is neither \"left\" nor \"right\"");
        } else {
            gate.x = number(g["x"], source, where + ".x");
            if (std::fabs(gate.x) > kSinglePanelMaxX)
                fail(source, where + ".x " + show(gate.x) + " puts the panel off the road");
        }
        episode.gates.push_back(gate);
    }

    const json& enemies = arrayOf(root, "enemies", source, false);
    for (std::size_t i = 0; i < enemies.size(); ++i) {
        const json& e = enemies[i];
        const std::string where = item("enemies", i);
        if (!e.is_object()) fail(source, where + " is not an object");
        onlyKeys(e, {"distance", "x"}, source, where);
        Enemy enemy;
        enemy.distance = number(member(e, "distance", source, where), source, where + ".distance");
        // Without "x" the enemy keeps its default position, and the reach check below applies to
        // that too.
        if (e.contains("x")) enemy.x = number(e["x"], source, where + ".x");
        if (std::fabs(enemy.x) > kSteeringLimit)
            fail(source, where + ".x " + show(enemy.x) + " is out of the runner's reach");
        episode.enemies.push_back(enemy);
    }

    const json& props = arrayOf(root, "props", source, false);
    for (std::size_t i = 0; i < props.size(); ++i) {
        const json& p = props[i];
        const std::string where = item("props", i);
        if (!p.is_object()) fail(source, where + " is not an object");
        onlyKeys(p, {"kind", "distance", "x"}, source, where);
        Prop prop;
        const json& kind = member(p, "kind", source, where);
        bool known = false;
        // A kind that is not text leaves known false, so it is refused before get<std::string>()
        // could throw an error without the source's name.
        if (kind.is_string())
            for (const char* k : kPropKinds) known = known || kind == k;
        if (!known) fail(source, where + ".kind is not one of tree, rock, lamp, flag, dancer, arch");
        prop.kind = kind.get<std::string>();
        prop.distance = number(member(p, "distance", source, where), source, where + ".distance");
        if (p.contains("x")) prop.x = number(p["x"], source, where + ".x");
        // An arch is held to x 0 and everything else to at least 4.5 from the path: a tree at x -5
        // passes, one at x 3 is refused.
        if (prop.kind == "arch") {
            if (prop.x != 0) fail(source, where + " is an arch, which spans the road at x 0");
        } else if (std::fabs(prop.x) < kPropMinX) {
            fail(source, where + ".x " + show(prop.x) + " puts the " + prop.kind + " on the road");
        }
        episode.props.push_back(prop);
    }
    return episode;
}

Episode load(const std::string& path) {
    // Read with the C library's calls: the iostreams are much more code to start (a
    // page compiles each function as it is first called) for a file of a kilobyte.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), &std::fclose);
    // The unique_ptr calls its deleter only on a non-null pointer, so a failed open can throw here
    // without reaching fclose.
    if (!in) fail(path, "the episode file cannot be opened");
    std::string text;
    char buffer[4096];
    // A read of 0 bytes ends the loop at the end of the file but also on an error, which is why
    // ferror is asked afterwards. The count is passed to append because the buffer has no
    // terminating zero.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0;) text.append(buffer, n);
    if (std::ferror(in.get())) fail(path, "the episode file cannot be read");
    return parse(text, path);
}

// The result keeps file order, so an episode's position here matches the number in its file name
// less one. One bad file throws and discards those already read.
std::vector<Episode> loadAll(const std::string& folder) {
    std::vector<Episode> episodes;
    episodes.reserve(kCount);
    for (int i = 0; i < kCount; ++i) episodes.push_back(load(folder + "/" + fileName(i)));
    return episodes;
}

// Finds misplaced objects without building any template, and stops at the first one. The scene is
// needed only because a Path is a component and has to sit on an object.
void checkPlacements(engine::Scene& scene, const std::vector<Episode>& episodes) {
    // The path is measured as the template's own path measures it, on a scratch object.
    engine::GameObject& scratch = scene.createTemplate("EpisodeCheck");
    auto& path = scratch.addComponent<engine::Path>();
    // The scratch object belongs to the scene, not to this function, so it must be destroyed on
    // the failing way out as well before the error travels on.
    try {
        for (const Episode& episode : episodes) {
            path.setControlPoints(episode.points);
            const float length = path.length();
            for (std::size_t i = 0; i < episode.gates.size(); ++i)
                checkDistance(episode, episode.gates[i].distance, length, item("gates", i));
            for (std::size_t i = 0; i < episode.enemies.size(); ++i)
                checkDistance(episode, episode.enemies[i].distance, length, item("enemies", i));
            for (std::size_t i = 0; i < episode.props.size(); ++i)
                checkDistance(episode, episode.props[i].distance, length, item("props", i));
        }
    } catch (...) {
        scene.destroy(scratch);
        throw;
    }
    scene.destroy(scratch);
}

// The returned root is owned by the scene. Everything it needs is created beneath it, so that a
// clone of the root carries the whole level; the end ring is only referred to.
engine::GameObject& buildTemplate(engine::Scene& scene, const Episode& episode, int index, engine::GameObject& endRing) {
    char name[64];
    // Numbered from 1 like the files: index 2 becomes "Episode03".
    std::snprintf(name, sizeof name, "Episode%02d", index + 1);
    engine::GameObject& root = scene.createTemplate(name);
    auto& path = root.addComponent<engine::Path>();
    path.setControlPoints(episode.points);
    // Measured after the control points are set, as every distance check below depends on it.
    const float length = path.length();

    auto& generate = root.addComponent<LevelGenerate>();
    generate.largeRing = endRing;
    generate.ringParent = root;  // the ring belongs to the level instance and goes with it

    auto& info = root.addComponent<EpisodeInfo>();
    info.index = index;
    info.name = episode.name;
    info.file = episode.source;

    engine::GameObject& road = scene.createObject("Road", &root);
    art::makeRoad(road, path, kRoadHalfWidth);

    engine::GameObject& gates = scene.createObject("Gates", &root);
    // Made once per template and shared by all its gates.
    const art::GateMaterials gateMaterials = art::makeGateMaterials();
    for (std::size_t i = 0; i < episode.gates.size(); ++i) {
        const Gate& g = episode.gates[i];
        checkDistance(episode, g.distance, length, item("gates", i));
        engine::GameObject& gate = scene.createObject("Gate", &gates);
        // The gate itself stands at x 0 and its panels carry the sideways shift, so the two panels
        // of a pair lie in one plane across the road.
        place(gate, path, g.distance, 0);
        // The gate rolls its panels when the level comes alive.
        auto& roll = gate.addComponent<ObstacleRandom>();
        roll.obstacleId = g.obstacleId;
        roll.blueM = gateMaterials.blue;
        roll.redM = gateMaterials.red;
        // Matches the rule in parse(): id 0 fills the left and right references, any other id only
        // the solo ones. ObstacleRandom gets the same id.
        if (g.obstacleId == 0) {
            const art::GatePanel left = makePanel(scene, gate, "LeftPanel", -kLaneX, kPairPanelWidth, gateMaterials);
            const art::GatePanel right = makePanel(scene, gate, "RightPanel", kLaneX, kPairPanelWidth, gateMaterials);
            roll.leftTMP = left.text;
            roll.leftMesh = left.surface;
            roll.rightTMP = right.text;
            roll.rightMesh = right.surface;
        } else {
            const art::GatePanel solo = makePanel(scene, gate, "Panel", g.x, kPanelWidth, gateMaterials);
            roll.TMP = solo.text;
            roll.meshSolo = solo.surface;
        }
    }

    engine::GameObject& enemies = scene.createObject("Enemies", &root);
    for (std::size_t i = 0; i < episode.enemies.size(); ++i) {
        const Enemy& e = episode.enemies[i];
        checkDistance(episode, e.distance, length, item("enemies", i));
        engine::GameObject& enemy = scene.createObject("Enemy", &enemies);
        place(enemy, path, e.distance, e.x);
        // Enemies face the runner coming towards them.
        enemy.setLocalRotation(enemy.localRotation() * engine::angleAxis(180.0f, engine::kUp));
        enemy.setTag(Tags::enemy);
        auto& trigger = enemy.addComponent<engine::BoxCollider>();
        trigger.isTrigger = true;
        trigger.size = {1.0f, 2.0f, 1.0f};
        // A box 2 high centred at 1 reaches from the enemy's feet at 0 up to 2.
        trigger.center = {0, 1.0f, 0};
        auto& body = enemy.addComponent<engine::Rigidbody>();
        // The collider is a trigger and holds nothing up, so with gravity on the enemy would sink
        // through the road while waiting.
        body.useGravity = false;
        body.mass = kEnemyMass;
        body.drag = kEnemyDrag;
        enemy.addComponent<engine::Animator>().setController(art::makeAnimatorControllerEnemy());
        enemy.addComponent<EnemyTrigger>();
        // Fixed children: the figure (which brings its own blob shadow), a spare slot, and
        // the punch effect on the third child.
        art::makeEnemyFigure(scene.createObject("Figure", &enemy));
        // Nothing is put on this object; it keeps index 1 occupied, so that PunchParticles stays
        // child 2. Creation order decides the indices.
        scene.createObject("Shadow", &enemy);
        engine::GameObject& hit = scene.createObject("PunchParticles", &enemy);
        hit.setLocalPosition({0, 1.2f, 0});
        art::makePunchParticles(hit.addComponent<engine::ParticleSystem>());
    }

    engine::GameObject& props = scene.createObject("Props", &root);
    const std::vector<engine::ClipPtr> dances = art::makeDanceClips();
    // One swing to each side and back over a loop.
    const engine::AnimationCurve treeRocking({{0, 0}, {0.25f, 1}, {0.5f, 0}, {0.75f, -1}, {1, 0}});
    for (std::size_t i = 0; i < episode.props.size(); ++i) {
        const Prop& p = episode.props[i];
        checkDistance(episode, p.distance, length, item("props", i));
        engine::GameObject& prop = scene.createObject(p.kind, &props);
        place(prop, path, p.distance, p.x);
        if (p.kind == "dancer") {
            // A dancing character; its AnimationChangeSC picks the dance. Those on the
            // right also slide away from the road and back as they dance.
            prop.addComponent<engine::Animator>().setController(art::makeAnimatorControllerDancingGiant());
            // A quarter turn from the path's direction makes dancers face the road: those at
            // positive x look towards -x, the others towards +x.
            prop.setLocalRotation(prop.localRotation() * engine::angleAxis(p.x > 0 ? -90.0f : 90.0f, engine::kUp));
            prop.addComponent<AnimationChangeSC>().danceAnimations = dances;
            if (p.x > 0) prop.addComponent<ObjectSpawnerActive>();
        }
        art::makeProp(prop, p.kind);
        // Has to follow makeProp(), which adds the tree's children. Rocking the first child leaves
        // the prop's own position and rotation, set by place(), untouched.
        if (p.kind == "tree" && prop.childCount() > 0) {
            // Trees rock gently at their foot, each at its own point of the loop.
            auto& rock = prop.child(0).addComponent<LocalRotator>();
            rock.Curve = treeRocking;
            rock.MaxAngle = 4.0f;
            rock.Axis = {0, 0, 1};
            // The index gives loops of 2.6, 2.8, 3.0 or 3.2, so neighbouring trees drift out of
            // step.
            rock.LoopLength = 2.6f + 0.2f * static_cast<float>(i % 4);
            // Keeps the start within one loop and the same on every build: at distance 40 with a
            // loop of 2.6, 14.8 leaves an offset of 1.8.
            rock.Offset = std::fmod(p.distance * 0.37f, rock.LoopLength);
        }
    }
    return root;
}

}  // namespace Episodes
