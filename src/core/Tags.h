#pragma once
// The words the scene and the code share: the object tags that trigger volumes test and
// set, the animator parameters the code drives, and the one clip name that is replaced
// at run time. Use these names; never spell the strings again elsewhere.
#include <array>

namespace Tags {
inline constexpr const char* obstacle = "obstacle";        // arithmetic gate panels
inline constexpr const char* enemy = "enemy";              // runner enemies on the track
inline constexpr const char* giantEnemy = "giantEnemy";    // the giant at the end of the track
inline constexpr const char* giantEnemy2 = "giantEnemy2";  // the giant once it has been hit
inline constexpr const char* punch = "punch";              // the runner's punching object
inline constexpr const char* player = "player";            // the runner
inline constexpr const char* glass = "glass";              // panes the falling giant breaks
inline constexpr const char* floor = "floor";              // panes that stop the falling giant

// Every tag the scene declares.
inline constexpr std::array<const char*, 8> all{obstacle, enemy, giantEnemy, giantEnemy2,
                                                punch,    player, glass,      floor};
}  // namespace Tags

// Animator parameters, with their kind and the animators that declare them.
namespace AnimatorParameters {
inline constexpr const char* Run = "Run";                                  // bool, runner
inline constexpr const char* Blow = "Blow";                                // trigger, runner, enemies, giant
inline constexpr const char* PunchingWhileRuning = "PunchingWhileRuning";  // trigger, runner
inline constexpr const char* Jump = "Jump";                                // trigger, runner
inline constexpr const char* Walk = "Walk";                                // bool, runner
inline constexpr const char* Idle = "Idle";                                // trigger, runner
inline constexpr const char* Tumble = "Tumble";                            // trigger, runner
inline constexpr const char* Stretch = "Stretch";                          // bool, runner
inline constexpr const char* HorizontalPunch = "HorizontalPunch";          // bool, runner
inline constexpr const char* Fun = "Fun";                                  // trigger, runner
inline constexpr const char* Die = "Die";                                  // trigger, giant
}  // namespace AnimatorParameters

namespace AnimationClips {
// The dance clip of a dancing character that its dance changer replaces.
inline constexpr const char* dance1 = "dance1";
}  // namespace AnimationClips
