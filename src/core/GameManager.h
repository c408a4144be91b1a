#pragma once
// The game manager: builds each level's track from its episode template, chooses the
// sky, and runs a run from the start to a loss, to the finale or to a reset. It holds
// the values of the run that the track and the interface read.
#include <functional>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "platform/animation/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/path/PathFollower.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TextLabel.h"

class GameManager : public Singleton<GameManager> {
public:
    engine::Ref<engine::PathFollower> characterSpline;  // moves the runner along the level's path
    engine::Ref<engine::PathFollower> cameraParent;     // moves the camera rig along the same path
    float speedParameters = 0;                          // follow speed last given to both followers
    engine::Ref<engine::GameObject> characterObj;       // the runner
    engine::Ref<engine::Animator> characterAnimator;    // taken from the runner before the first frame
    engine::Ref<engine::GameObject> mainCamera;
    engine::Ref<engine::Collider> punchCollider;        // hits the giant; enabled only in the finale
    float howManyTimes = 0;                             // reward multiplier of the level end
    float punchValue = 0;                               // punch power
    float punchRange = 0;                               // punch power / 100, within 0..9
    engine::Ref<engine::GameObject> punch;              // the visible punch; its scale shows the power
    engine::Ref<engine::TextLabel> punchText;           // shows the punch power

private:
    int cleanInt = 0;  // number last read from a gate

public:
    bool gameOver = true;  // no run in progress
    float scalePunch = 1.0f;
    int extraGoldValue = 0;                               // gold per runner enemy hit
    // Episode templates, in level order. With a builder (buildSplineObject) a template
    // is built when a level needs it and dropped once the level is cloned from it.
    std::vector<engine::Ref<engine::GameObject>> splineObject;
    // Builds the template of an episode (the scene's own builder); may throw.
    std::function<engine::GameObject*(int index)> buildSplineObject;
    engine::Ref<engine::GameObject> splineLevel;          // the current level instance
    engine::Ref<engine::GameObject> splineParent;         // parent of every level instance
    engine::Ref<engine::Transform> giantTransform;        // the giant of the current level
    engine::Ref<engine::Transform> ringTransform;         // the end ring of the current level
    engine::Ref<engine::ParticleSystem> windlessParticle; // the giant's wind effect
    engine::Ref<engine::ParticleSystem> goldParticle;     // played when a runner enemy is hit

private:
    int lastEpisodeNumber = 0;
    int lastEpisodeNumberPref = 0;
    int episodeRnd = 0;

public:
    std::vector<engine::SkyMaterialPtr> skyboxList;  // the skies, at least 6
    engine::Ref<engine::Animator> giantEnemyAnimator;  // the flying giant's animator
    engine::Ref<engine::GameObject> giantDancer;       // the dancing giant shown before the hit

    // The template of an episode, built now if it is not there; empty for an index out
    // of range or when it cannot be built.
    engine::Ref<engine::GameObject> episodeTemplate(int index);
    // Builds the level of the progress record: the sky every third level, then the
    // episode (levels 1 to 15 in order, later ones drawn at random), then binds its giant.
    void LevelCreating();
    void PlayGame();
    void GameOver();
    // The runner reached the end of its path: starts the finale.
    void GameEnd();
    engine::Routine GameEndIE();
    engine::Routine GameReset();
    engine::Routine NewLevelImport();
    engine::Routine RestartLevelImport();
    // Applies what the runner touched to the punch power: the text of a gate panel
    // (an operator, "+", "-", "X" or "÷", then a whole number, such as "X3" or "÷2"),
    // or, with enemyAttack, one punched enemy (pays extraGoldValue, costs 3 power; the
    // text is not read). A text that does not read as an operator and a 32-bit whole
    // number changes nothing.
    void PunchGrowth(const std::string& collisionText, bool enemyAttack);
    // Shows the power on punchText; a power below 0 loses the run (GameOver and the fail
    // screen) and leaves the power at 0.
    void CalculatedTMP();
    // Sizes the punch to the power.
    void PunchRange();
    // The gold upgrade: 5 more gold for each runner enemy hit, saved as goldValuePref.
    void PunchingEnemyAddGold();

protected:
    void start() override;

private:
    engine::Routine GiantTranform();
    // Destroys the current level instance and builds the level of the progress record.
    void ReplaceLevel();
    // Before a level instance is destroyed: the runner back under its resting parent,
    // the camera back on its rig.
    void KeepOutOfLevel();
    // Clones episode template `index` under splineParent at the world origin and gives its
    // path to both followers.
    void BuildEpisode(int index);
};
