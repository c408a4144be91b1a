/*
 * Drives figures through animator states and checks the joint rotations that result, then calls
 * the pose functions directly with chosen inputs. An Animator on the actor holds the current
 * state; the figure's own animator turns that state's name into a kind of pose, works out target
 * angles and blends the joints toward them as frames run. The tests flatten the joints into lists
 * of numbers and compare distances between them. Frames must therefore run after a state, speed or
 * override is changed and before the joints are read. Tests that compare two figures first set
 * their phase to 0, so that a difference comes from the motion and not from the starting point.
 */
#include "ArtFixture.h"

#include <algorithm>
#include <limits>

#include "platform/animation/AnimatorOverrideController.h"
#include "scene/art/AnimatorControllers.h"

using namespace engine;
using art::Figure;
using art::PoseKind;

namespace {

// Every state the figures know, and one they do not, none of them going anywhere.
std::shared_ptr<const AnimatorController> allStates() {
    // With no transitions, a state stays until the next play(), so a test can wait as long as it
    // likes. A clip made with false runs once and then holds; the others loop.
    return AnimatorControllerBuilder("AllStates")
        .state("Idle", AnimationClip::make("idle", 2.4f))
        .state("Run", AnimationClip::make("run", 0.62f))
        .state("Blow", AnimationClip::make("blow", 1.3f, false))
        .state("PunchingWhileRuning", AnimationClip::make("punch", 0.45f, false))
        .state("Jump", AnimationClip::make("jump", 0.7f, false))
        .state("Walk", AnimationClip::make("walk", 1.0f))
        .state("Tumble", AnimationClip::make("tumble", 1.0f, false))
        .state("Stretch", AnimationClip::make("stretch", 1.6f))
        .state("HorizontalPunch", AnimationClip::make("hpunch", 0.7f, false))
        .state("Fun", AnimationClip::make("fun", 0.7f))
        .state("Die", AnimationClip::make("die", 1.2f, false))
        .state("dance1", AnimationClip::make("dance1", 2.0f))
        .state("Mystery", "idle")
        .entry("Idle")
        .build();
}

// Leaves out "Mystery", which is tested on its own. The order matters, since poses are matched
// back to these names by index.
const char* const kKnownStates[] = {"Idle", "Run",     "Blow",            "PunchingWhileRuning", "Jump", "Walk",
                                    "Tumble", "Stretch", "HorizontalPunch", "Fun",                 "Die",  "dance1"};

class PoseTest : public ArtTest {
protected:
    Figure runner() {
        Figure f = figureWith(allStates(), art::makeRunnerFigure);
        // Figures with the same phase move in step, so two of them can be compared at the same
        // moment.
        f.animator->phase = 0;
        return f;
    }
    // The Animator sits on the object that was dressed, which is the parent of the figure's root.
    // It is not the same component as f.animator, which poses the joints.
    Animator& animatorOf(const Figure& f) { return *f.root->parent()->getComponent<Animator>(); }
    // The figure's joints equal the pose of its current state (no blend left).
    static float offTarget(const Figure& f) {
        float d = 0;
        for (int j = 0; j < art::kJointCount; ++j) {
            const Quat want = quatFromEuler(f.animator->targetPose().euler[j]);
            // Adds 0 for a joint that is on target and up to 1 for one that is far off. The
            // absolute value makes q and -q count as the same rotation.
            d += 1 - std::fabs(glm::dot(want, f.joints[j]->localRotation()));
        }
        return d;
    }
};

}  // namespace

TEST_F(PoseTest, EveryStateHasItsOwnFinitePose) {
    Figure f = runner();
    Animator& a = animatorOf(f);
    std::vector<std::vector<float>> poses;
    for (const char* state : kKnownStates) {
        a.play(state);
        std::vector<float> mid;
        // States follow one another without a reset, so the blend out of the previous state is
        // checked for finite values as well.
        for (int i = 0; i < 150; ++i) {  // 2.5 s: through the end of the one-off motions
            frames(1);
            // The 18th frame, 18 / 60 = 0.3 s. Later on the one-off motions have come to rest, and
            // their mid-motion shapes could no longer be told apart.
            if (i == 17) mid = poseOf(f);  // 0.3 s in: blended, mid-motion
            for (auto& j : f.joints) ASSERT_TRUE(finite(j->localRotation())) << state;
            ASSERT_TRUE(finite(f.joints[art::Body]->localPosition())) << state;
        }
        EXPECT_EQ(f.animator->kind(), art::poseKindForState(state)) << state;
        poses.push_back(mid);
    }
    // Compares each pair once: 12 states give 66 pairs.
    for (std::size_t i = 0; i < poses.size(); ++i)
        for (std::size_t k = i + 1; k < poses.size(); ++k)
            EXPECT_GT(poseDistance(poses[i], poses[k]), 0.3f) << kKnownStates[i] << " looks like " << kKnownStates[k];
}

TEST_F(PoseTest, AnUnknownStateIdles) {
    Figure idle = runner();
    Figure odd = runner();
    // Both figures change state in the same frame and run for the same time, so an idle motion
    // must give nearly the same joints in both.
    animatorOf(odd).play("Mystery");
    animatorOf(idle).play("Idle");
    seconds(0.5f);
    EXPECT_EQ(odd.animator->kind(), PoseKind::Idle);
    EXPECT_LT(poseDistance(poseOf(idle), poseOf(odd)), 1e-4f);
}

TEST_F(PoseTest, MotionsMoveAndHeldPosesHold) {
    Figure f = runner();
    Animator& a = animatorOf(f);
    // The held cases are read after their clips have ended, such as Blow at 2.0 s with a clip of
    // 1.3 s. The moving ones are loops read at 1.0 s, when the blend is long over.
    struct Case {
        const char* state;
        float at;      // seconds into the state
        bool moving;   // still moving then
    } cases[] = {{"Run", 1.0f, true},  {"Walk", 1.0f, true},    {"Idle", 1.0f, true}, {"Fun", 1.0f, true},
                 {"dance1", 1.0f, true}, {"Stretch", 1.0f, true}, {"Blow", 2.0f, false}, {"Die", 2.0f, false},
                 {"Jump", 1.5f, false}, {"Tumble", 1.5f, false}, {"HorizontalPunch", 1.5f, false}};
    for (const Case& c : cases) {
        a.play(c.state);
        seconds(c.at);
        const std::vector<float> p = poseOf(f);
        seconds(0.2f);
        const float moved = poseDistance(p, poseOf(f));
        if (c.moving) {
            EXPECT_GT(moved, 0.005f) << c.state;
        } else {
            EXPECT_LT(moved, 1e-4f) << c.state;
        }
    }
}

TEST_F(PoseTest, StateChangesBlendInOverAboutBlendSeconds) {
    // Uses the runner's own controller, since the change has to come through a transition on a
    // bool and not through play().
    Figure f = figureWith(art::makeAnimatorControllerRunner(), art::makeRunnerFigure);
    seconds(0.5f);
    const std::vector<float> idle = poseOf(f);
    animatorOf(f).setBool("Run", true);
    frames(1);
    ASSERT_EQ(f.animator->kind(), PoseKind::Run);
    EXPECT_TRUE(f.animator->blending());
    const std::vector<float> first = poseOf(f);
    EXPECT_GT(offTarget(f), 0.01f) << "the first frame of a change does not jump";
    // After one frame the joints may have covered less than a quarter of the way from idle to the
    // run pose. The target is flattened in place because the figure shows the blended joints, not
    // the target.
    EXPECT_LT(poseDistance(idle, first), 0.25f * poseDistance(idle, [&] {
        std::vector<float> target;
        for (auto& e : f.animator->targetPose().euler) {
            Quat q = quatFromEuler(e);
            // Flips the sign so that w is not negative. As plain numbers q and -q lie far apart
            // though they are the same rotation, and the distance would be wrong.
            const float s = q.w < 0 ? -1.0f : 1.0f;
            target.insert(target.end(), {s * q.w, s * q.x, s * q.y, s * q.z});
        }
        return target;
    }()));
    // Six frames in, 0.1 s, the blend must still run, and after eleven it must be over. Together
    // the checks hold the blend time between those two moments.
    frames(5);
    EXPECT_TRUE(f.animator->blending());
    frames(5);  // 11 frames, 0.18 s
    EXPECT_FALSE(f.animator->blending());
    EXPECT_LT(offTarget(f), 1e-5f);
}

TEST_F(PoseTest, PlaybackSpeedSlowsTheMotion) {
    Figure full = runner();
    Figure half = runner();
    animatorOf(half).speed = 0.5f;
    animatorOf(full).play("Run");
    animatorOf(half).play("Run");
    seconds(0.5f);
    const std::vector<float> fullAtHalfSecond = poseOf(full);
    seconds(0.5f);
    // Half speed for 1 s must reach the same pose as full speed for 0.5 s.
    EXPECT_LT(poseDistance(fullAtHalfSecond, poseOf(half)), 1e-3f);
    // Shows that the run pose did move on in the second half second, so the match above is not two
    // still figures agreeing.
    EXPECT_GT(poseDistance(fullAtHalfSecond, poseOf(full)), 0.05f);

    animatorOf(half).speed = 0;
    // One frame at speed 0 comes first, so the pose kept for comparison is already the frozen one.
    frames(1);
    const std::vector<float> frozen = poseOf(half);
    seconds(0.5f);
    EXPECT_LT(poseDistance(frozen, poseOf(half)), 1e-6f);
}

TEST_F(PoseTest, RebindShowsTheEntryState) {
    Figure f = figureWith(art::makeAnimatorControllerRunner(), art::makeRunnerFigure);
    Animator& a = animatorOf(f);
    a.setBool("Run", true);
    // The figure gets to Stretch by way of Run, so two bools are set when the rebind comes.
    a.setBool("Stretch", true);
    seconds(0.5f);
    ASSERT_EQ(f.animator->kind(), PoseKind::Stretch);
    a.rebind();
    // Lets the animator settle in its entry state without any time passing.
    a.update(0);
    seconds(0.3f);
    // Still idle 0.3 s later, so the bools set earlier have not carried the figure back into Run.
    // That time is also enough for the blend to end.
    EXPECT_EQ(f.animator->kind(), PoseKind::Idle);
    EXPECT_LT(offTarget(f), 1e-5f);
}

TEST_F(PoseTest, EachDanceClipHasItsOwnStyle) {
    auto base = art::makeAnimatorControllerDancingGiant();
    std::vector<ClipPtr> clips = art::makeDanceClips();
    clips.push_back(AnimationClip::make("dance1", 2.0f));  // not overridden: the default dance
    clips.push_back(AnimationClip::make("salsa", 2.0f));   // unknown: the default dance
    std::vector<std::vector<float>> motions;
    std::vector<Figure> figures;
    for (const ClipPtr& clip : clips) {
        Figure f = figureWith(base, art::makeDancingGiantFigure);
        f.animator->phase = 0;
        auto overrides = std::make_shared<AnimatorOverrideController>(base);
        // The plain "dance1" clip gets an empty set of overrides, so its figure shows what the
        // controller does by itself.
        if (clip->name != "dance1") overrides->overrideClip("dance1", clip);
        animatorOf(f).setOverrides(overrides);
        figures.push_back(f);
        motions.emplace_back();
    }
    // Twelve samples 0.15 s apart cover 1.8 s. Joined into one list per figure they compare whole
    // motions, so two dances that cross in a single pose still count as different.
    for (int step = 0; step < 12; ++step) {
        seconds(0.15f);
        for (std::size_t i = 0; i < figures.size(); ++i) {
            const std::vector<float> p = poseOf(figures[i]);
            motions[i].insert(motions[i].end(), p.begin(), p.end());
        }
    }
    // Lines up by index with the clips: the four from makeDanceClips in their order, then the two
    // added above. Reordering or adding dance clips means changing this list.
    const art::DanceStyle want[] = {art::DanceStyle::Disco, art::DanceStyle::Bounce, art::DanceStyle::Twist,
                                    art::DanceStyle::Cheer, art::DanceStyle::Sway,   art::DanceStyle::Sway};
    for (std::size_t i = 0; i < figures.size(); ++i) {
        EXPECT_EQ(figures[i].animator->kind(), PoseKind::Dance);
        EXPECT_EQ(figures[i].animator->dance(), want[i]) << clips[i]->name;
    }
    // The four dances and the default one differ from each other all through.
    for (std::size_t i = 0; i < 5; ++i)
        for (std::size_t k = i + 1; k < 5; ++k)
            EXPECT_GT(poseDistance(motions[i], motions[k]), 2.0f) << clips[i]->name << " vs " << clips[k]->name;
    // Dance clips differ in length, so compare the unknown one with the default only.
    EXPECT_LT(poseDistance(motions[4], motions[5]), 1e-3f);
}

TEST_F(PoseTest, OverridingTheDanceWhileDancingChangesTheStyle) {
    auto base = art::makeAnimatorControllerDancingGiant();
    Figure f = figureWith(base, art::makeDancingGiantFigure);
    seconds(0.3f);
    EXPECT_EQ(f.animator->dance(), art::DanceStyle::Sway);
    auto overrides = std::make_shared<AnimatorOverrideController>(base);
    overrides->overrideClip("dance1", art::makeDanceClips()[2]);
    animatorOf(f).setOverrides(overrides);
    // The dance state is not played again. A single frame is enough for the figure to pick up the
    // new clip from the overrides.
    frames(1);
    EXPECT_EQ(f.animator->dance(), art::DanceStyle::Twist);
}

// --- the pose functions on their own ------------------------------------------------

TEST(Poses, EveryStateOfEveryControllerHasAPose) {
    // A state that no motion answers to would stand idle: only "Idle" may.
    const std::shared_ptr<const AnimatorController> controllers[] = {
        art::makeAnimatorControllerRunner(), art::makeAnimatorControllerEnemy(), art::makeAnimatorControllerGiant(),
        art::makeAnimatorControllerDancingGiant()};
    // The two sides are compared as booleans, so it fails both ways: when a named motion falls
    // back to idle, and when "Idle" is given some other motion.
    for (const auto& c : controllers)
        for (const auto& state : c->states())
            EXPECT_EQ(art::poseKindForState(state.name) == PoseKind::Idle, state.name == "Idle")
                << c->name() << " state " << state.name;
    // Names the figures do not know idle.
    for (const char* unknown : {"", "run", "Dance"}) EXPECT_EQ(art::poseKindForState(unknown), PoseKind::Idle) << unknown;

    // Each dance has a style of its own, none of them the plain sway of an unknown clip.
    std::vector<art::DanceStyle> styles;
    for (const auto& clip : art::makeDanceClips()) {
        const art::DanceStyle style = art::danceStyleForClip(clip->name);
        EXPECT_NE(style, art::DanceStyle::Sway) << clip->name;
        // A style already in the list would mean that two clips dance alike.
        EXPECT_EQ(std::count(styles.begin(), styles.end(), style), 0) << clip->name;
        styles.push_back(style);
    }
    EXPECT_GE(styles.size(), 3u);
    // A name close to the known pattern but not known itself must fall back to the sway.
    EXPECT_EQ(art::danceStyleForClip("dance_e"), art::DanceStyle::Sway);
}

TEST(Poses, BadTimesStillGiveFinitePoses) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float times[] = {0.0f, 0.37f, 1.0f, 7.5f, 1e9f, -3.0f, nan, inf, -inf};
    // Walks the enum by number and takes Dance as its last value. A kind added after Dance would
    // not be covered here.
    for (int k = 0; k <= static_cast<int>(PoseKind::Dance); ++k)
        for (int d = 0; d < art::kDanceStyleCount; ++d)
            for (float t : times)
                for (bool loops : {true, false}) {
                    art::PoseInput in;
                    in.kind = static_cast<PoseKind>(k);
                    in.dance = static_cast<art::DanceStyle>(d);
                    in.seconds = t;
                    // The same odd value goes into seconds, cycles, phase and glove hold at once,
                    // so a NaN or an infinity reaches whatever part of the pose uses any of them.
                    in.cycles = t;
                    in.loops = loops;
                    in.phase = t;
                    in.gloveHold = t;
                    art::PoseAngles out;
                    art::evaluatePose(in, out);
                    for (auto& e : out.euler) ASSERT_TRUE(finite(e)) << k << " at " << t;
                    ASSERT_TRUE(finite(out.offset));
                }
}

TEST(Poses, TheBigMotionsDoWhatTheySay) {
    // Leaving out the seconds makes them equal to the cycles, as for a clip of one second. The -1
    // is a marker, so a negative time cannot be asked for through this helper.
    auto at = [](PoseKind kind, float cycles, bool loops, float seconds = -1) {
        art::PoseInput in;
        in.kind = kind;
        in.cycles = cycles;
        in.seconds = seconds < 0 ? cycles : seconds;
        in.loops = loops;
        art::PoseAngles out;
        art::evaluatePose(in, out);
        return out;
    };
    // Gives the direction of the joint's own up axis after its rotation: y is 1 when upright, 0
    // when lying flat and -1 when upside down.
    auto up = [](const art::PoseAngles& p, art::Joint j) { return quatFromEuler(p.euler[j]) * Vec3(0, 1, 0); };

    // Knocked down for good: lying on the back, low on the ground.
    const art::PoseAngles down = at(PoseKind::Blow, 1.0f, false, 1.3f);
    // Below 0.1 the body's axis is almost level with the ground or points under it, and the offset
    // below shows that the figure has also sunk.
    EXPECT_LT(up(down, art::Body).y, 0.1f);
    EXPECT_LT(down.offset.y, -0.6f);
    const art::PoseAngles dead = at(PoseKind::Die, 1.0f, false);
    EXPECT_LT(up(dead, art::Body).y, 0.1f);
    // Thrown away and flailing while it loops.
    EXPECT_GT(up(at(PoseKind::Blow, 0.5f, true, 5.0f), art::Body).y, 0.5f);
    // The flip turns the body upside down half way and lands upright.
    EXPECT_LT(up(at(PoseKind::Tumble, 0.55f, false), art::Body).y, -0.5f);
    // The body must end up where it began, or the next state would have to blend out of a tilted
    // pose.
    EXPECT_GT(up(at(PoseKind::Tumble, 1.0f, false), art::Body).y, 0.99f);
    // Up in the air during the jump and the celebration, arms high in the celebration.
    EXPECT_GT(at(PoseKind::Jump, 0.5f, false).offset.y, 0.4f);
    EXPECT_GT(at(PoseKind::Fun, 0.5f, true).offset.y, 0.3f);
    // An arm hangs along -y at rest, so turning that vector by the joint gives the way the hand
    // points. A y above 0.7 is well overhead.
    EXPECT_GT((quatFromEuler(at(PoseKind::Fun, 0.5f, true).euler[art::ArmR]) * Vec3(0, -1, 0)).y, 0.7f);
    // The punches put the glove arm out: forward while running, across in the haymaker.
    const Vec3 jab = quatFromEuler(at(PoseKind::PunchingWhileRuning, 0.35f, false, 0.16f).euler[art::ArmR]) * Vec3(0, -1, 0);
    // Forward is +z. A direction has length 1, so 0.9 leaves at most about 26 degrees off straight
    // ahead.
    EXPECT_GT(jab.z, 0.9f);
    const art::PoseAngles hay = at(PoseKind::HorizontalPunch, 0.6f, false);
    const Vec3 sweep = quatFromEuler(hay.euler[art::ArmR]) * Vec3(0, -1, 0);
    EXPECT_GT(sweep.z, 0.5f);
    EXPECT_GT(std::fabs(sweep.y), 0.0f);
    EXPECT_LT(std::fabs(sweep.y), 0.5f) << "roughly level";
    // Holding on: both arms spread wide.
    const art::PoseAngles hold = at(PoseKind::Stretch, 0.2f, true);
    // The right arm reaches to +x and the left to -x, so the opposite signs show them spread apart
    // and not both swung one way.
    EXPECT_GT((quatFromEuler(hold.euler[art::ArmR]) * Vec3(0, -1, 0)).x, 0.6f);
    EXPECT_LT((quatFromEuler(hold.euler[art::ArmL]) * Vec3(0, -1, 0)).x, -0.6f);
}
