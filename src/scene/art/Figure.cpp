/*
 * Builds the game's characters out of primitive shapes. A look holds colours, proportions and
 * switches; makeFigure turns it into a set of materials and a tree of joints with shapes hung on
 * them, then hands the joints to a FigureAnimator on the rig's root. Lengths are written for a
 * figure of size 1 and scaled while building, so one recipe serves the runner, the enemy and the
 * giant. A boxing glove is either built into the right wrist or made separately on a punch object,
 * which must happen after the figure exists so that the two can be linked.
 */
#include "scene/art/Figure.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/Animator.h"
#include "platform/engine/Scene.h"
#include "scene/art/Look.h"

namespace art {

using engine::GameObject;
using engine::MaterialPtr;
using engine::PrimitiveMesh;

// Size 1 makes this the reference figure: the lengths in makeFigure are its real measures.
// bigGlove affects the right hand only.
FigureLook runnerLook() {
    FigureLook l;
    l.name = "Runner";
    l.skin = rgb(0x3fa9ff);
    l.shirt = rgb(0x1f6fe0);
    l.shorts = rgb(0x16214a);
    l.shoes = rgb(0xffffff);
    l.soles = rgb(0xffc21a);
    l.accent = rgb(0xff3b4e);
    l.glove = rgb(0xf2232f);
    l.cuff = rgb(0xffffff);
    l.hair = rgb(0x2a1c4a);
    l.size = 1.0f;
    l.bulk = 1.08f;
    l.headSize = 1.15f;
    l.bigGlove = true;
    l.hasHair = true;
    l.headband = true;
    l.shadowRadius = 0.45f;
    return l;
}

// Setting brows also removes the cheeks and the smile, because makeFigure draws those only on a
// face without brows.
FigureLook enemyLook() {
    FigureLook l;
    l.name = "Enemy";
    l.skin = rgb(0xff6a4d);
    l.shirt = rgb(0xe2333a);
    l.shorts = rgb(0x2b2b33);
    l.shoes = rgb(0x2b2b33);
    l.soles = rgb(0xffffff);
    l.accent = rgb(0xffd23f);
    l.glove = rgb(0x2b2b33);
    l.cuff = rgb(0xffffff);
    l.size = 0.86f;
    l.bulk = 1.1f;
    l.headSize = 1.1f;
    l.smallGloves = true;
    l.brows = true;
    l.guard = true;
    l.shadowRadius = 0.42f;
    return l;
}

// The shadow radius is not multiplied by size in makeFigure, so it is given here at full scale,
// 2.1 against the runner's 0.45.
FigureLook giantLook() {
    FigureLook l;
    l.name = "Giant";
    l.skin = rgb(0x9b5cf0);
    l.shirt = rgb(0x7a3ad8);
    l.shorts = rgb(0x1f1838);
    l.shoes = rgb(0x1f1838);
    l.soles = rgb(0xffd23f);
    l.accent = rgb(0xffc21a);
    l.glove = rgb(0xffc21a);
    l.cuff = rgb(0xffffff);
    l.size = 3.4f;
    l.bulk = 1.45f;
    l.headSize = 0.86f;
    l.smallGloves = true;
    l.brows = true;
    l.belt = true;
    l.guard = true;
    l.shadowRadius = 2.1f;
    return l;
}

namespace {

// One set of materials per built figure, shared by its parts, so changing a material recolours
// each part that uses it.
struct Paints {
    MaterialPtr skin, shirt, shorts, shoes, soles, accent, glove, cuff, hair, eyeWhite, pupil, brow;
};

Paints paints(const FigureLook& l) {
    Paints p;
    p.skin = solid(l.skin, l.name + "Skin");
    p.shirt = solid(l.shirt, l.name + "Shirt");
    p.shorts = solid(l.shorts, l.name + "Shorts");
    p.shoes = solid(l.shoes, l.name + "Shoes");
    p.soles = solid(l.soles, l.name + "Soles");
    p.accent = solid(l.accent, l.name + "Accent");
    // A faint glow in the material's own colour, added after solid() has made it.
    p.accent->emission = engine::Vec3(l.accent) * 0.08f;
    p.glove = solid(l.glove, l.name + "Glove");
    p.glove->emission = engine::Vec3(l.glove) * 0.06f;
    p.cuff = solid(l.cuff, l.name + "Cuff");
    p.hair = solid(l.hair, l.name + "Hair");
    p.eyeWhite = flat(rgb(0xffffff), l.name + "EyeWhite");
    p.pupil = flat(rgb(0x1a1a2e), l.name + "Pupil");
    p.brow = flat(rgb(0x1a1a2e), l.name + "Brow");
    return p;
}

// Replaces NaN and both infinities by the fallback and clamps the rest. The finite test has to
// come first, since std::clamp would let NaN through. With the size limits 0.05 to 50, a size of
// 80 becomes 50, while infinity becomes 1.
float sane(float v, float fallback, float lo, float hi) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

}  // namespace

// Hangs the glove's shapes below the given object, cuff at its origin and fist towards -y, the way
// a hanging arm points. The returned reference is to the object passed in, not to the pivot, so a
// caller that scales it multiplies the size kept in the pivot.
engine::Ref<GameObject> makeGlove(GameObject& glove, float size, Vec4 color, Vec4 cuffColor) {
    const float u = sane(size, 1.0f, 0.05f, 50.0f);
    auto leather = solid(color, "Glove");
    leather->emission = engine::Vec3(color) * 0.06f;
    auto cuff = solid(cuffColor, "GloveCuff");
    // The game sets the glove's own scale; the size of the figure lives in the pivot.
    GameObject& pivot = node(glove, "GlovePivot");
    pivot.setLocalScale(Vec3(u));
    part(pivot, "Cuff", PrimitiveMesh::Cylinder, cuff, Vec3(0, -0.02f, 0), Vec3(0.2f, 0.05f, 0.2f));
    part(pivot, "Fist", PrimitiveMesh::Sphere, leather, Vec3(0, -0.2f, 0.02f), Vec3(0.34f, 0.36f, 0.35f));
    part(pivot, "Knuckles", PrimitiveMesh::Sphere, leather, Vec3(0, -0.27f, 0.06f), Vec3(0.3f, 0.24f, 0.28f));
    // The thumb is on the -x side, which faces the body on a right hand.
    part(pivot, "Thumb", PrimitiveMesh::Capsule, leather, Vec3(-0.14f, -0.15f, 0.08f), Vec3(0.12f, 0.1f, 0.12f),
         Vec3(0, 0, -20));
    return engine::Ref<GameObject>(glove);
}

// Builds from the hips outwards, as each joint needs its parent node first, and fills the joints
// before they are copied to the animator. Size scales everything; bulk widens shapes and spreads
// shoulders and hips but leaves limb lengths and height alone.
Figure makeFigure(GameObject& parent, const FigureLook& lookIn) {
    FigureLook look = lookIn;
    const float u = sane(look.size, 1.0f, 0.05f, 50.0f);
    const float b = sane(look.bulk, 1.0f, 0.3f, 3.0f);
    const float hs = sane(look.headSize, 1.0f, 0.3f, 3.0f);
    const Paints pt = paints(look);
    // Converts runner units to the figure's own: the hips at 0.92 end up at 3.128 on a giant of
    // size 3.4.
    auto V = [u](float x, float y, float z) { return Vec3(x, y, z) * u; };

    Figure f;
    GameObject& root = node(parent, "Rig");
    f.root = root;

    // --- hips and torso -------------------------------------------------------------
    GameObject& body = node(root, "Body", V(0, 0.92f, 0));
    part(body, "Pelvis", PrimitiveMesh::RoundedBox, pt.shorts, V(0, 0, 0), V(0.36f * b, 0.24f, 0.25f * b));
    if (look.belt) {
        part(body, "Belt", PrimitiveMesh::Cylinder, pt.accent, V(0, 0.1f, 0), V(0.4f * b, 0.045f, 0.29f * b));
        part(body, "Buckle", PrimitiveMesh::RoundedBox, pt.accent, V(0, 0.1f, 0.14f * b), V(0.17f * b, 0.13f, 0.06f));
    }
    // Neck and arms hang from the spine and the legs from the body, so turning the spine moves the
    // upper body and leaves the legs in place.
    GameObject& spine = node(body, "Spine", V(0, 0.08f, 0));
    part(spine, "Torso", PrimitiveMesh::Capsule, pt.shirt, V(0, 0.28f, 0), V(0.42f * b, 0.26f, 0.28f * b));
    part(spine, "Badge", PrimitiveMesh::Sphere, pt.accent, V(0, 0.33f, 0.125f * b), V(0.13f, 0.13f, 0.05f));

    // --- head -------------------------------------------------------------------------
    GameObject& neck = node(spine, "Neck", V(0, 0.56f, 0));
    part(neck, "NeckPiece", PrimitiveMesh::Cylinder, pt.skin, V(0, 0.02f, 0), V(0.13f * b, 0.05f, 0.13f * b));
    const float R = 0.22f * hs;
    const Vec3 hc(0, 0.04f + R, 0.0f);  // head centre in runner units
    GameObject& head = part(neck, "Head", PrimitiveMesh::Sphere, pt.skin, hc * u, V(2 * R, 2 * R * 0.96f, 2 * R));
    f.head = head;
    // Takes a position in head radii from the head's centre, +z being the face. Features are
    // children of the neck, not of the head, so the head's flattened scale does not distort them.
    auto onHead = [&](float x, float y, float z) { return (hc + Vec3(x, y, z) * R) * u; };
    for (int side = -1; side <= 1; side += 2) {
        const float sx = static_cast<float>(side);
        part(neck, side < 0 ? "EyeL" : "EyeR", PrimitiveMesh::Sphere, pt.eyeWhite, onHead(0.36f * sx, 0.1f, 0.86f),
             V(0.46f * R, 0.56f * R, 0.24f * R));
        // The pupil must stick out past the white: its front lies at 0.97 + 0.05 = 1.02 radii, the
        // white's at 0.86 + 0.12 = 0.98.
        part(neck, side < 0 ? "PupilL" : "PupilR", PrimitiveMesh::Sphere, pt.pupil,
             onHead(0.36f * sx, 0.06f, 0.97f), V(0.24f * R, 0.3f * R, 0.1f * R));
        if (look.brows)
            part(neck, side < 0 ? "BrowL" : "BrowR", PrimitiveMesh::Box, pt.brow, onHead(0.36f * sx, 0.46f, 0.86f),
                 V(0.5f * R, 0.12f * R, 0.14f * R), Vec3(-12, 0, 20 * sx));
    }
    if (!look.brows) {
        const MaterialPtr cheek = flat(Vec4(1.0f, 0.55f, 0.65f, 1), look.name + "Cheek");
        for (int side = -1; side <= 1; side += 2)
            part(neck, "Cheek", PrimitiveMesh::Sphere, cheek, onHead(0.6f * static_cast<float>(side), -0.22f, 0.74f),
                 V(0.3f * R, 0.18f * R, 0.1f * R));
        part(neck, "Smile", PrimitiveMesh::Capsule, pt.pupil, onHead(0, -0.32f, 0.93f), V(0.09f * R, 0.14f * R, 0.06f * R),
             Vec3(0, 0, 90));
    }
    // Slightly wider than the head, 2.08 radii against 2, and shifted up and back so that the face
    // stays uncovered.
    if (look.hasHair)
        part(neck, "Hair", PrimitiveMesh::Sphere, pt.hair, onHead(0, 0.26f, -0.09f), V(2.08f * R, 1.62f * R, 2.08f * R));
    if (look.headband)
        part(neck, "Headband", PrimitiveMesh::Torus, pt.accent, onHead(0, 0.36f, 0), V(1.78f * R, 0.75f * R, 1.78f * R),
             Vec3(-8, 0, 0));

    // --- arms -------------------------------------------------------------------------
    for (int side = -1; side <= 1; side += 2) {
        const bool right = side > 0;
        const float sx = static_cast<float>(side);
        // The shoulder moves out with the bulk to clear the wider torso: 0.21 * 1.08 + 0.06 =
        // 0.287 for the runner.
        GameObject& arm = node(spine, right ? "ArmR" : "ArmL", V(sx * (0.21f * b + 0.06f), 0.47f, 0));
        part(arm, "Shoulder", PrimitiveMesh::Sphere, pt.shirt, V(0, 0, 0), V(0.17f * b, 0.17f * b, 0.17f * b));
        part(arm, "UpperArm", PrimitiveMesh::Capsule, pt.skin, V(0, -0.15f, 0), V(0.12f * b, 0.16f, 0.12f * b));
        GameObject& fore = node(arm, right ? "ForeR" : "ForeL", V(0, -0.29f, 0));
        part(fore, "Elbow", PrimitiveMesh::Sphere, pt.skin, V(0, 0, 0), V(0.12f * b, 0.12f * b, 0.12f * b));
        part(fore, "Forearm", PrimitiveMesh::Capsule, pt.skin, V(0, -0.13f, 0), V(0.11f * b, 0.15f, 0.11f * b));
        GameObject& wrist = node(fore, right ? "WristR" : "WristL", V(0, -0.27f, 0));
        (right ? f.wristR : f.wristL) = wrist;
        f.joints[right ? ArmR : ArmL] = arm;
        f.joints[right ? ForeR : ForeL] = fore;

        // The big glove wins over small gloves, but on the right only; the left hand always takes
        // one of the other two branches. Without a big glove f.glove is not set here.
        if (right && look.bigGlove) {
            f.glove = makeGlove(node(wrist, "Glove"), u * sane(look.gloveSize, 0.88f, 0.1f, 5.0f), look.glove, look.cuff);
        } else if (look.smallGloves) {
            part(wrist, "Glove", PrimitiveMesh::Sphere, pt.glove, V(0, -0.08f, 0.01f), V(0.21f * b, 0.23f, 0.22f * b));
            part(wrist, "Cuff", PrimitiveMesh::Cylinder, pt.cuff, V(0, 0.015f, 0), V(0.13f * b, 0.025f, 0.13f * b));
        } else {
            part(wrist, "Hand", PrimitiveMesh::Sphere, pt.skin, V(0, -0.05f, 0), V(0.14f * b, 0.15f, 0.14f * b));
        }
    }

    // --- legs -------------------------------------------------------------------------
    for (int side = -1; side <= 1; side += 2) {
        const bool right = side > 0;
        const float sx = static_cast<float>(side);
        // The leg's offsets add up so that the soles rest at the rig's origin: 0.92 - 0.07 - 0.42
        // - 0.415 - 0.015 = 0. Changing one length means adjusting the others or the hip height.
        GameObject& leg = node(body, right ? "LegR" : "LegL", V(sx * 0.105f * b, -0.07f, 0));
        part(leg, "Thigh", PrimitiveMesh::Capsule, pt.skin, V(0, -0.21f, 0), V(0.16f * b, 0.22f, 0.16f * b));
        part(leg, "ShortsLeg", PrimitiveMesh::Cylinder, pt.shorts, V(0, -0.07f, 0), V(0.19f * b, 0.09f, 0.19f * b));
        GameObject& shin = node(leg, right ? "ShinR" : "ShinL", V(0, -0.42f, 0));
        part(shin, "Knee", PrimitiveMesh::Sphere, pt.skin, V(0, 0, 0), V(0.15f * b, 0.15f * b, 0.15f * b));
        part(shin, "Shin", PrimitiveMesh::Capsule, pt.skin, V(0, -0.19f, 0), V(0.14f * b, 0.2f, 0.14f * b));
        part(shin, "Shoe", PrimitiveMesh::RoundedBox, pt.shoes, V(0, -0.375f, 0.05f), V(0.16f * b, 0.1f, 0.28f));
        part(shin, "Sole", PrimitiveMesh::Box, pt.soles, V(0, -0.415f, 0.05f), V(0.165f * b, 0.03f, 0.285f));
        f.joints[right ? LegR : LegL] = leg;
        f.joints[right ? ShinR : ShinL] = shin;
    }
    f.joints[Body] = body;
    f.joints[Spine] = spine;
    f.joints[Neck] = neck;
    // Sums the joint offsets up to the neck and adds the head's diameter. The runner has R =
    // 0.253, giving 1.6 + 0.506 = 2.106.
    f.height = (0.92f + 0.08f + 0.56f + 0.04f) * u + 2 * R * u;

    // --- behaviour -------------------------------------------------------------------
    auto& shadow = root.addComponent<engine::ShadowCaster>(parent.position().y, sane(look.shadowRadius, 0.45f, 0.01f, 100.0f));
    f.shadow = shadow;
    auto& fa = root.addComponent<FigureAnimator>();
    fa.joints = f.joints;
    // The rest position is already scaled by size, so it must be taken from the node and not
    // multiplied again.
    fa.bodyRest = body.localPosition();
    fa.size = u;
    fa.glove = f.glove;
    fa.shadow = shadow;
    fa.guard = look.guard;
    // Looked up once, on the parent itself; an Animator added after the figure is not picked up
    // here.
    if (auto* a = parent.getComponent<engine::Animator>()) fa.animator = engine::Ref<engine::Animator>(a);
    f.animator = fa;
    return f;
}

Figure makeRunnerFigure(GameObject& parent) { return makeFigure(parent, runnerLook()); }

// Leaves the right wrist without the big glove, so that makeFist can supply one on a separate
// object.
Figure makeBareHandedRunnerFigure(GameObject& parent) {
    FigureLook look = runnerLook();
    look.bigGlove = false;
    return makeFigure(parent, look);
}

// Expects the punch to be a child of the object that the figure was built under, and the figure to
// exist already. If there is no parent or no FigureAnimator below it, the glove is still built but
// no figure carries it.
void makeFist(GameObject& punch) {
    // A fist-sized glove at power 0: the power scales it up to ten times.
    makeGlove(punch, 0.55f);
    // The runner's figure carries the punch at its right wrist, so the glove swings with
    // the punches while the game scales it with the power.
    if (GameObject* runner = punch.parent())
        if (auto* pose = runner->getComponentInChildren<FigureAnimator>()) pose->glove = punch;
}
Figure makeEnemyFigure(GameObject& parent) { return makeFigure(parent, enemyLook()); }
Figure makeGiantFigure(GameObject& parent) { return makeFigure(parent, giantLook()); }

// Keeps the giant's body and colours; the new name goes into the material names, and the cleared
// guard is passed on to the FigureAnimator.
Figure makeDancingGiantFigure(GameObject& parent) {
    FigureLook look = giantLook();
    look.name = "DancingGiant";
    look.guard = false;
    return makeFigure(parent, look);
}

}  // namespace art
