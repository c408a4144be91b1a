#pragma once
// Capsule-and-sphere characters: the runner, the runner enemies and the giants. Each
// builder adds ONE child object ("Rig") under the given parent (after its existing
// children, so fixed child positions stay) and builds the figure inside it, feet at the
// parent's origin, facing the parent's +z. The figure brings its own blob shadow.
//
//   Rig               FigureAnimator, ShadowCaster
//     Body            hips joint (moves and turns the whole body)
//       Spine         torso, shoulders
//         Neck        head and face
//         ArmL/ArmR   shoulder joints -> ForeL/ForeR elbows -> WristL/WristR
//       LegL/LegR     hip joints -> ShinL/ShinR knees -> feet
//
// The runner's right wrist carries the glove ("Glove"): its origin is at the wrist and
// its local scale is 1, so the game can scale it by the punch power (1 .. 10) and it
// grows out of the wrist; the meshes sit in its child "GlovePivot". The glove follows
// the arm; when it grows big the arm carries it up in front.
#include <array>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/render/ShadowCaster.h"
#include "scene/art/FigureAnimator.h"
#include "scene/art/FigurePose.h"

namespace art {

struct FigureLook {
    std::string name = "Figure";
    engine::Vec4 skin{0.25f, 0.62f, 1.0f, 1};    // head, arms, legs
    engine::Vec4 shirt{0.16f, 0.45f, 0.95f, 1};
    engine::Vec4 shorts{0.12f, 0.16f, 0.35f, 1};
    engine::Vec4 shoes{1.0f, 1.0f, 1.0f, 1};
    engine::Vec4 soles{0.2f, 0.2f, 0.25f, 1};
    engine::Vec4 accent{1.0f, 0.25f, 0.3f, 1};   // headband, chest badge, belt
    engine::Vec4 glove{0.95f, 0.16f, 0.2f, 1};
    engine::Vec4 cuff{1.0f, 1.0f, 1.0f, 1};
    engine::Vec4 hair{0.22f, 0.14f, 0.10f, 1};
    float size = 1.0f;     // 1 = the runner, about 2 units tall
    float bulk = 1.0f;     // thickness of torso and limbs
    float headSize = 1.0f;
    float gloveSize = 0.88f;   // the big glove at punch scale 1
    bool bigGlove = false;     // the runner's glove on the right hand
    bool smallGloves = false;  // boxing gloves on both hands
    bool hasHair = false;
    bool headband = false;
    bool brows = false;        // angry brows
    bool belt = false;         // a champion's belt
    bool guard = false;        // idles with the fists up
    float shadowRadius = 0.45f;
};

FigureLook runnerLook();
FigureLook enemyLook();
FigureLook giantLook();

struct Figure {
    engine::Ref<engine::GameObject> root;  // the "Rig" child of the parent
    engine::Ref<FigureAnimator> animator;
    engine::Ref<engine::ShadowCaster> shadow;
    std::array<engine::Ref<engine::GameObject>, kJointCount> joints;
    engine::Ref<engine::GameObject> head;
    engine::Ref<engine::GameObject> wristL, wristR;
    engine::Ref<engine::GameObject> glove;  // the runner's glove (empty for the others)
    float height = 0;                       // feet to the top of the head, at scale 1
};

// Dresses `glove` (an object whose origin is the wrist, pointing down its -y) as a big
// boxing glove for a figure of that size; returns it. The meshes go into a child pivot,
// so the game may set the glove's own scale freely.
engine::Ref<engine::GameObject> makeGlove(engine::GameObject& glove, float size = 1.0f,
                                          engine::Vec4 color = {0.95f, 0.14f, 0.19f, 1},
                                          engine::Vec4 cuffColor = {1, 1, 1, 1});

// Builds a figure of any look under parent.
Figure makeFigure(engine::GameObject& parent, const FigureLook& look);

// The runner: friendly, bright blue, a headband and a big red glove on the right hand.
Figure makeRunnerFigure(engine::GameObject& parent);
// The runner as the game dresses it: bare hands, for its glove is the punch object's
// (makeFist).
Figure makeBareHandedRunnerFigure(engine::GameObject& parent);
// The fist on the punch object (whose scale shows the punch power: it stays small at 1).
// When the punch hangs under a dressed runner, the runner carries it at its right wrist.
void makeFist(engine::GameObject& punch);
// A runner enemy: red boxer, slightly smaller, angry brows, small gloves, fists up.
Figure makeEnemyFigure(engine::GameObject& parent);
// The giant: a purple champion about 3.4 times the runner's size (some 6.9 units),
// chunky, gold gloves and belt, fists up.
Figure makeGiantFigure(engine::GameObject& parent);
// The dancing giant: the giant's look; it dances when its animator plays "dance1".
Figure makeDancingGiantFigure(engine::GameObject& parent);

}  // namespace art
