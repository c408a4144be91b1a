/*
 * Keeps the scene tree: each parent owns its children, the scene owns the roots, and every object
 * caches two things derived from its ancestors. The active and template flags are pushed down at
 * once when they change. The world pose is only marked dirty on a change and computed on the next
 * read, parents first. Changes of effective activity are reported to the scene, which runs the
 * lifecycle steps.
 */
#include "platform/engine/GameObject.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/Scene.h"

namespace engine {

// The world pose is not copied: it starts dirty and is derived from the local values on first
// read.
GameObject::GameObject(const GameObject& source, Scene& scene)
    : Object(source),
      name(source.name),
      scene_(&scene),
      localPosition_(source.localPosition_),
      localRotation_(source.localRotation_),
      localScale_(source.localScale_),
      activeSelf_(source.activeSelf_),
      tag_(source.tag_),
      survivesSceneLoad_(source.survivesSceneLoad_) {}

GameObject::~GameObject() {
    // Children and components go first so that their handles empty before ours.
    components_.clear();
    children_.clear();
}

GameObject& GameObject::child(int index) const {
    if (index < 0 || index >= childCount())
        throw std::out_of_range("object '" + name + "' has no child " + std::to_string(index));
    return *children_[static_cast<std::size_t>(index)];
}

// The walk starts at the parent, so an object does not count as its own child.
bool GameObject::isChildOf(const GameObject& ancestor) const {
    for (const GameObject* p = parent_; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

void GameObject::refreshHierarchyFlags(bool force) {
    const bool active = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    const bool isTemplateNow = parent_ ? parent_->template_ : this == scene_->templates_.get();
    // Descendants derive their flags from these two, so when neither changed the walk can stop. A
    // child switched off itself stays inactive when its parent toggles, and its subtree is not
    // visited.
    if (!force && active == activeInHierarchy_ && isTemplateNow == template_) return;
    activeInHierarchy_ = active;
    template_ = isTemplateNow;
    for (auto& c : children_) c->refreshHierarchyFlags();
}

void GameObject::setParent(GameObject* newParent, bool keepWorldPose) {
    if (newParent == parent_) return;
    // Checked before anything moves, so a throw leaves the tree as it was; a cycle would also make
    // the upward walks endless.
    if (newParent == this || (newParent && newParent->isChildOf(*this)))
        throw std::invalid_argument("cannot parent '" + name + "' under itself or its own child");
    const bool wasActive = activeInHierarchy();
    // The world pose must be read while the old parent is still linked, since afterwards it would
    // be derived from the new one.
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale();

    auto& fromList = parent_ ? parent_->children_ : scene_->roots_;
    auto it = std::find_if(fromList.begin(), fromList.end(), [this](auto& p) { return p.get() == this; });
    // Ownership is taken out of the list before the erase, which would otherwise destroy this
    // object.
    std::unique_ptr<GameObject> self = std::move(*it);
    fromList.erase(it);
    parent_ = newParent;
    (newParent ? newParent->children_ : scene_->roots_).push_back(std::move(self));
    refreshHierarchyFlags();

    if (keepWorldPose) {
        if (parent_) {
            const Vec3 ps = parent_->lossyScale();
            // Local scale is the world scale divided by the parent's per axis: 6 under a parent of
            // 2 gives 3. A parent axis of 0 has no quotient, so 0 is stored.
            localScale_ = {ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                           ps.z != 0 ? worldScale.z / ps.z : 0};
            localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * worldRot);
            localPosition_ = parent_->inverseTransformPoint(worldPos);
        } else {
            localScale_ = worldScale;
            localRotation_ = worldRot;
            localPosition_ = worldPos;
        }
    }
    // Needed even when the local values were kept, because the new parent alone changes the world
    // pose.
    markDirty();
    const bool nowActive = activeInHierarchy();
    // The scene is told last, when list, flags and pose already describe the new place.
    if (wasActive && !nowActive) scene_->deactivateTree(*this);
    if (!wasActive && nowActive) scene_->activateTree(*this);
}

void GameObject::markDirty() {
    // Already dirty: so is everything below, and no one has read the version since.
    if (worldDirty_) return;
    worldDirty_ = true;
    // Counts once per clean-to-dirty step: three setters in a row without a read in between raise
    // the version by one.
    ++version_;
    for (auto& c : children_) c->markDirty();
}

void GameObject::setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    markDirty();
}
void GameObject::setLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    markDirty();
}
void GameObject::setLocalScale(const Vec3& s) {
    localScale_ = s;
    markDirty();
}

void GameObject::refreshWorld() const {
    // Applied to a point from right to left: scale, then rotation, then translation.
    const Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                       glm::scale(Mat4(1.0f), localScale_);
    if (parent_) {
        // This call also makes the parent's cached rotation and scale current, which the next two
        // lines read directly.
        world_ = parent_->localToWorld() * local;  // refreshes the parent first
        worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
        // A per-axis product cannot express the skew of a rotated child under an unevenly scaled
        // parent; only the matrix carries that.
        worldScale_ = parent_->worldScale_ * localScale_;
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    worldDirty_ = false;
}

const Mat4& GameObject::localToWorld() const {
    if (worldDirty_) refreshWorld();
    return world_;
}

// Inverted anew on each call, not cached.
Mat4 GameObject::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 GameObject::position() const { return Vec3(localToWorld()[3]); }

Quat GameObject::rotation() const {
    if (worldDirty_) refreshWorld();
    return worldRotation_;
}

Vec3 GameObject::lossyScale() const {
    if (worldDirty_) refreshWorld();
    return worldScale_;
}

void GameObject::setPosition(const Vec3& p) {
    setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}

void GameObject::setRotation(const Quat& q) {
    // World rotation is parent times local, so the parent's is undone from the left: under a
    // parent turned 90 degrees about Y, a wanted 120 about Y gives a local 30.
    setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

Vec3 GameObject::transformPoint(const Vec3& local) const { return Vec3(localToWorld() * Vec4(local, 1.0f)); }

Vec3 GameObject::inverseTransformPoint(const Vec3& world) const {
    return Vec3(worldToLocal() * Vec4(world, 1.0f));
}

unsigned GameObject::transformVersion() const {
    // A reading makes the pose clean, so the next change bumps the version again.
    if (worldDirty_) refreshWorld();
    return version_;
}

void GameObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    // Compares effective activity, not the object's own flag: switching an object under an
    // inactive parent changes activeSelf_ but triggers no scene step.
    const bool wasActive = activeInHierarchy();
    activeSelf_ = on;
    refreshHierarchyFlags();
    // A template keeps the new flag for its copies, without lifecycle steps.
    if (isTemplate()) return;
    const bool nowActive = activeInHierarchy();
    if (wasActive && !nowActive) scene_->deactivateTree(*this);
    if (!wasActive && nowActive) scene_->activateTree(*this);
}

void GameObject::setTag(const std::string& tag) {
    if (!scene_->isTagDeclared(tag))
        throw std::invalid_argument("tag '" + tag + "' is not declared in the scene's tag list");
    tag_ = tag;
}

void GameObject::attach(std::unique_ptr<Component> c) {
    // The owner must be set before awakeComponent, as the component reaches its object and scene
    // through it.
    c->gameObject_ = this;
    // Taken before the move empties c; it stays valid because the list owns pointers, not
    // components.
    Component& ref = *c;
    components_.push_back(std::move(c));
    if (!isTemplate() && activeInHierarchy()) scene_->awakeComponent(ref);
}

}  // namespace engine
