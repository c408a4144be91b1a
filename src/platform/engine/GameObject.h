#pragma once
// A scene object: a node of the scene tree with a transform, an active flag, a tag
// and components. The transform lives on the object itself; game code that keeps
// "a reference to a transform" keeps a Ref<Transform>, which is the same handle.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace engine {

class Scene;

class GameObject : public Object {
public:
    ~GameObject() override;

    std::string name;

    Scene& scene() const { return *scene_; }

    // --- hierarchy -------------------------------------------------------------
    GameObject* parent() const { return parent_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    // Child by index; throws std::out_of_range for a bad index.
    GameObject& child(int index) const;
    // Moves this object under a new parent (nullptr = scene root). With
    // keepWorldPose the world position, rotation and scale stay as they were.
    void setParent(GameObject* newParent, bool keepWorldPose = true);
    bool isChildOf(const GameObject& ancestor) const;

    // --- transform ---------------------------------------------------------------
    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    Vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(quatFromEuler(degrees)); }
    void setLocalScale(const Vec3& s);

    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    Vec3 lossyScale() const;
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    void setEulerAngles(const Vec3& degrees) { setRotation(quatFromEuler(degrees)); }

    const Mat4& localToWorld() const;
    Mat4 worldToLocal() const;
    Vec3 forward() const { return glm::normalize(rotation() * kForward); }
    Vec3 up() const { return glm::normalize(rotation() * kUp); }
    Vec3 right() const { return glm::normalize(rotation() * kRight); }
    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    // Differs from any earlier reading after a change of this object's world transform
    // (or an ancestor's).
    unsigned transformVersion() const;

    // --- activation and tags -------------------------------------------------------
    bool activeSelf() const { return activeSelf_; }
    // This object and every ancestor active (kept up to date, never walked).
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);
    const std::string& tag() const { return tag_; }
    // Throws std::invalid_argument when the tag is not in the scene's tag list.
    void setTag(const std::string& tag);
    bool compareTag(const std::string& tag) const { return tag_ == tag; }
    void markSurviveSceneLoad() { survivesSceneLoad_ = true; }
    bool survivesSceneLoad() const { return survivesSceneLoad_; }
    // Templates live outside the playing world: nothing on them runs.
    bool isTemplate() const { return template_; }

    // --- components ----------------------------------------------------------------
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !t->pendingDestroy()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !t->pendingDestroy()) out.push_back(t);
        return out;
    }
    template <class T>
    T* getComponentInChildren() const {
        if (auto* t = getComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->getComponentInChildren<T>()) return t;
        return nullptr;
    }
    int componentCount() const { return static_cast<int>(components_.size()); }
    Component& componentAt(int i) const { return *components_.at(i); }

private:
    friend class Scene;
    friend class Component;
    explicit GameObject(Scene& scene) : scene_(&scene) {}
    GameObject(const GameObject& source, Scene& scene);  // shallow: no children/components
    void attach(std::unique_ptr<Component> c);
    void markDirty();
    void refreshWorld() const;
    // Recomputes the active-in-hierarchy and template flags from the parent, and below
    // wherever they changed (or everywhere with force).
    void refreshHierarchyFlags(bool force = false);

    Scene* scene_;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;

    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    // World pose, derived from the parent's on first use after a change. A dirty
    // object's descendants are all dirty too.
    mutable Mat4 world_{1.0f};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable Vec3 worldScale_{1, 1, 1};
    mutable bool worldDirty_ = true;
    mutable unsigned version_ = 0;

    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool template_ = false;  // under the scene's hidden root of templates (or that root)
    std::string tag_ = "Untagged";
    bool survivesSceneLoad_ = false;
};

using Transform = GameObject;

}  // namespace engine
