/*
 * Builds the figures in a stepped scene and checks their hierarchy, sizes and shadows, and the
 * poses their animators give them. The parameterized suite runs the same structural checks on each
 * builder; the other tests look at one behaviour each. A figure hangs below an actor object that
 * carries the Animator, so tests reach the Animator through the root's parent and the joints
 * through the Figure's handles. Pose tests set a parameter, step frames so that the state and the
 * pose follow, then compare joint rotations or world positions.
 */
#include "ArtFixture.h"

#include <functional>

#include "platform/render/MeshRenderer.h"
#include "platform/render/ShadowCaster.h"
#include "scene/art/AnimatorControllers.h"

using namespace engine;
using art::Figure;

namespace {

struct Builder {
    const char* name;
    std::function<Figure(GameObject&)> build;
    // Whether the figure must have a glove; a glove on one marked false fails too.
    bool glove;
};

const Builder kBuilders[] = {
    {"runner", art::makeRunnerFigure, true},
    {"enemy", art::makeEnemyFigure, false},
    {"giant", art::makeGiantFigure, false},
    {"dancingGiant", art::makeDancingGiantFigure, false},
};

// The lowest and highest world y of every mesh below an object (unit-box estimate).
void meshHeights(const GameObject& o, float& lo, float& hi) {
    if (o.getComponent<MeshRenderer>()) {
        const Vec3 c = o.position();
        // Takes the mesh as a box one unit high around its object's origin and ignores rotation: a
        // centre at y 1.0 with world scale 0.4 spans 0.8 to 1.2.
        const float h = 0.5f * o.lossyScale().y;
        lo = std::min(lo, c.y - h);
        hi = std::max(hi, c.y + h);
    }
    for (int i = 0; i < o.childCount(); ++i) meshHeights(o.child(i), lo, hi);
}

float measuredHeight(const Figure& f) {
    // The limits start inverted so the first mesh replaces both. A figure without meshes would
    // measure about -2e9 and fail the size checks.
    float lo = 1e9f, hi = -1e9f;
    meshHeights(*f.root, lo, hi);
    return hi - lo;
}

}  // namespace

class FigureBuilders : public ArtTest, public ::testing::WithParamInterface<Builder> {};

// The existing child makes sure a builder appends its rig instead of taking index 0, which would
// shift children that other code finds by position.
TEST_P(FigureBuilders, MakeOneRigChildWithEveryJointAShadowAndAnAnimator) {
    GameObject& parent = scene.createObject("Parent");
    scene.createObject("Wired", &parent);  // a child the scene placed first keeps its index
    const Figure f = GetParam().build(parent);

    ASSERT_EQ(parent.childCount(), 2);
    EXPECT_EQ(parent.child(0).name, "Wired");
    ASSERT_TRUE(f.root);
    EXPECT_EQ(&parent.child(1), f.root.get());
    for (int j = 0; j < art::kJointCount; ++j) {
        // Asserted, not expected, because the next line dereferences the joint.
        ASSERT_TRUE(f.joints[j]) << "joint " << j;
        EXPECT_TRUE(f.joints[j]->isChildOf(*f.root));
    }
    ASSERT_TRUE(f.head && f.wristL && f.wristR);
    EXPECT_TRUE(f.wristR->isChildOf(*f.joints[art::ForeR]));
    EXPECT_TRUE(f.joints[art::ShinL]->isChildOf(*f.joints[art::LegL]));
    EXPECT_TRUE(f.root->getComponent<ShadowCaster>());
    EXPECT_EQ(f.shadow.get(), f.root->getComponent<ShadowCaster>());
    ASSERT_TRUE(f.animator);
    EXPECT_EQ(f.animator.get(), f.root->getComponent<art::FigureAnimator>());
    EXPECT_EQ(bool(f.glove), GetParam().glove);

    // Feet on the parent's origin, head on top.
    float lo = 1e9f, hi = -1e9f;
    meshHeights(*f.root, lo, hi);
    // The tolerance grows with the figure: 5% of a height of 2 allows 0.1 either way.
    EXPECT_NEAR(lo, 0.0f, 0.05f * f.height);
    EXPECT_NEAR(hi, f.height, 0.05f * f.height);
    EXPECT_GT(f.head->position().y, 0.8f * f.height);
}

// The generator puts the builder's name in the test name, so names in the table must be unique and
// use only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Art, FigureBuilders, ::testing::ValuesIn(kBuilders),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ArtTest, FiguresHaveTheirSizes) {
    const Figure runner = art::makeRunnerFigure(scene.createObject("R"));
    const Figure enemy = art::makeEnemyFigure(scene.createObject("E"));
    const Figure giant = art::makeGiantFigure(scene.createObject("G"));
    const Figure dancer = art::makeDancingGiantFigure(scene.createObject("D"));
    // Measured before any frame runs, so the heights are those of the figure as built. With r at
    // 2.0, the enemy must lie between 1.5 and 1.9 and the giant between 6 and 8.
    const float r = measuredHeight(runner);
    EXPECT_GT(r, 1.7f);
    EXPECT_LT(r, 2.3f);
    EXPECT_LT(measuredHeight(enemy), 0.95f * r);
    EXPECT_GT(measuredHeight(enemy), 0.75f * r);
    EXPECT_GE(measuredHeight(giant) / r, 3.0f);
    EXPECT_LE(measuredHeight(giant) / r, 4.0f);
    EXPECT_NEAR(measuredHeight(dancer), measuredHeight(giant), 1e-3f);
    EXPECT_GT(giant.shadow->radius, 3 * runner.shadow->radius);
}

TEST_F(ArtTest, TheGloveGrowsOutOfTheWrist) {
    const Figure f = art::makeRunnerFigure(scene.createObject("Runner"));
    ASSERT_TRUE(f.glove);
    EXPECT_EQ(f.glove->localScale(), Vec3(1));
    EXPECT_TRUE(f.glove->isChildOf(*f.wristR));
    // The fist is found by name among the children of the glove's first child, so renaming it or
    // adding a level between them breaks this test.
    const GameObject* fist = nullptr;
    for (int i = 0; i < f.glove->child(0).childCount(); ++i)
        if (f.glove->child(0).child(i).name == "Fist") fist = &f.glove->child(0).child(i);
    ASSERT_NE(fist, nullptr);

    const Vec3 wrist = f.wristR->position();
    const Vec3 offset1 = fist->position() - wrist;
    f.glove->setLocalScale(Vec3(10));
    const Vec3 offset10 = fist->position() - wrist;
    // The wrist end stays put; the glove grows away from it along the same line, so a big
    // glove does not swallow the arm.
    EXPECT_NEAR(glm::length(f.glove->position() - wrist), 0.0f, 1e-5f);
    // Holds only if the glove's pivot is at the wrist: a fist 0.2 away at scale 1 is then 2.0 away
    // at scale 10. The dot product below checks that the direction has not turned.
    EXPECT_NEAR(glm::length(offset10), 10 * glm::length(offset1), 1e-3f);
    EXPECT_GT(glm::dot(glm::normalize(offset1), glm::normalize(offset10)), 0.999f);
    // Hanging down from the wrist at scale 1, well away from the torso.
    EXPECT_LT(offset1.y, 0.0f);
}

TEST_F(ArtTest, ABigGloveIsCarriedUpInFront) {
    Figure small = figureWith(art::makeAnimatorControllerRunner(), art::makeRunnerFigure, "Small");
    Figure big = figureWith(art::makeAnimatorControllerRunner(), art::makeRunnerFigure, "Big");
    big.glove->setLocalScale(Vec3(8));
    for (Figure* f : {&small, &big}) f->root->parent()->getComponent<Animator>()->setBool("Run", true);
    // Gives both runners time to get into the run before the arms are sampled.
    seconds(1.5f);
    // The upper arm of the big-glove runner stays forward; the other swings.
    std::vector<float> zs;
    for (int i = 0; i < 40; ++i) {
        frames(1);
        // Turns the straight-down direction by the upper arm's rotation and takes its forward
        // part: 0 for an arm hanging down, 1 for one held level in front. Above 0.55 the arm is at
        // least 33 degrees away from hanging.
        zs.push_back((small.joints[art::ArmR]->localRotation() * Vec3(0, -1, 0)).z);
        EXPECT_GT((big.joints[art::ArmR]->localRotation() * Vec3(0, -1, 0)).z, 0.55f);
    }
    EXPECT_GT(*std::max_element(zs.begin(), zs.end()) - *std::min_element(zs.begin(), zs.end()), 0.5f);
}

TEST_F(ArtTest, AClonedFigureAnimatesItsOwnJoints) {
    GameObject& tmpl = scene.createTemplate("EnemyTemplate");
    tmpl.addComponent<Animator>().setController(art::makeAnimatorControllerEnemy());
    const Figure original = art::makeEnemyFigure(tmpl);
    std::vector<Quat> before;
    // Copied by value, as the comparison at the end needs the template's rotations from before the
    // clone was animated.
    for (auto& j : original.joints) before.push_back(j->localRotation());

    GameObject& clone = scene.instantiate(tmpl);
    clone.setPosition({3, 0, 10});
    clone.getComponent<Animator>()->setTrigger("Blow");
    seconds(0.5f);

    auto* fa = clone.getComponentInChildren<art::FigureAnimator>();
    ASSERT_NE(fa, nullptr);
    EXPECT_EQ(fa->kind(), art::PoseKind::Blow);
    bool moved = false;
    for (int j = 0; j < art::kJointCount; ++j) {
        ASSERT_TRUE(fa->joints[j]);
        // A clone whose joint handles still pointed into the template would pose the template
        // instead of itself.
        EXPECT_TRUE(fa->joints[j]->isChildOf(clone));
        // Distance of the rotation from the identity quaternion; 0.05 is a turn of about 6
        // degrees. One joint past it is enough, since a pose need not turn them all.
        moved = moved || glm::length(glm::vec4(fa->joints[j]->localRotation().w - 1, fa->joints[j]->localRotation().x,
                                               fa->joints[j]->localRotation().y, fa->joints[j]->localRotation().z)) > 0.05f;
        EXPECT_EQ(original.joints[j]->localRotation(), before[j]) << "the template moved";
    }
    EXPECT_TRUE(moved);
}

TEST_F(ArtTest, FigureWithoutAnimatorIdlesAndFindsOneAddedLater) {
    GameObject& actor = scene.createObject("Actor");
    const Figure f = art::makeRunnerFigure(actor);
    seconds(0.5f);
    EXPECT_EQ(f.animator->kind(), art::PoseKind::Idle);
    for (auto& j : f.joints) EXPECT_TRUE(finite(j->localRotation()));

    // Added to the parent after the figure was built and had already run for half a second, so
    // looking for the Animator only at build time would leave the figure idle.
    auto& animator = actor.addComponent<Animator>();
    animator.setController(art::makeAnimatorControllerRunner());
    animator.setBool("Run", true);
    seconds(0.3f);
    EXPECT_EQ(f.animator->kind(), art::PoseKind::Run);
}

TEST_F(ArtTest, DestroyedLimbsAndAnimatorsAreNoProblem) {
    const Figure f = figureWith(art::makeAnimatorControllerRunner(), art::makeRunnerFigure);
    GameObject& actor = *f.root->parent();
    actor.getComponent<Animator>()->setBool("Run", true);
    seconds(0.2f);
    scene.destroy(*f.joints[art::ArmL]);
    scene.destroy(*f.glove);
    EXPECT_NO_THROW(seconds(0.5f));
    // The handle turns false once its object is destroyed, which is how code holding a Figure can
    // tell that a limb is gone.
    EXPECT_FALSE(f.joints[art::ArmL]);
    // poseOf writes the identity rotation for a missing joint, so both lists keep the same length
    // and compare joint by joint.
    const std::vector<float> a = poseOf(f);
    seconds(0.1f);
    EXPECT_GT(poseDistance(a, poseOf(f)), 0.01f) << "the rest of the figure keeps running";

    // Only the component goes; the actor and its figure stay and must fall back to Idle.
    scene.destroy(*actor.getComponent<Animator>());
    EXPECT_NO_THROW(seconds(0.5f));
    EXPECT_EQ(f.animator->kind(), art::PoseKind::Idle);
}

TEST_F(ArtTest, AJointMovedByHandGoesBackToItsPoseEvenWhileThePoseHoldsStill) {
    // Posing again at the same moment gives the same angles for every joint: the joints
    // moved by something else in between must still be put back, and what hangs below
    // them must follow.
    const Figure f = figureWith(art::makeAnimatorControllerEnemy(), art::makeEnemyFigure);
    seconds(0.3f);
    const std::vector<float> posed = poseOf(f);
    const Vec3 wrist = f.wristR->position();
    f.joints[art::ArmR]->setLocalRotation(quatFromEuler({90, 0, 40}));
    f.joints[art::Body]->setLocalPosition(f.joints[art::Body]->localPosition() + Vec3(0, 1, 0));
    // Makes sure the disturbance really reached the wrist; otherwise the equality at the end would
    // prove nothing.
    ASSERT_GT(glm::length(f.wristR->position() - wrist), 0.1f);
    // No time passes, so the pose works out the same angles as before. Skipping joints because
    // their angles have not changed would leave the moved ones where they are.
    f.animator->pose(0);
    EXPECT_EQ(poseOf(f), posed);
    EXPECT_EQ(f.wristR->position(), wrist);
}

TEST_F(ArtTest, TheShadowStaysOnTheGroundWhileTheFigureIsInTheAir) {
    const Figure f = figureWith(art::makeAnimatorControllerEnemy(), art::makeEnemyFigure);
    GameObject& enemy = *f.root->parent();
    enemy.setPosition({0, 1.5f, 0});
    seconds(0.2f);
    EXPECT_NEAR(f.shadow->groundHeight, 1.5f, 1e-4f);  // standing: the ground is under the feet

    enemy.getComponent<Animator>()->setTrigger("Blow");
    // Lets the Blow state begin while the enemy still stands at 1.5, before it is moved.
    frames(1);
    for (int i = 0; i < 30; ++i) {
        enemy.setPosition(enemy.position() + Vec3(0, 0.3f, 0.5f));  // thrown away
        frames(1);
    }
    // The 30 moves lift the enemy by 9, to y 10.5, but the ground height must stay at the value
    // from before the throw.
    EXPECT_NEAR(f.shadow->groundHeight, 1.5f, 1e-4f);
}
