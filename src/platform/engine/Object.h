#pragma once
// Base of everything that lives in a scene (objects and components) and the weak
// handle that other objects keep to it. A handle reads as empty once its target
// is destroyed; using an empty handle throws NullReference instead of crashing.
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace engine {

class Object;

// Shared life token: the target pointer is cleared when the object dies.
struct Life {
    Object* target = nullptr;
};

class NullReference : public std::logic_error {
public:
    explicit NullReference(const std::string& what) : std::logic_error(what) {}
};

class Object {
public:
    Object();
    // Copying happens only while cloning a template (see Instantiate): the copy
    // takes the life token that the clone mapping reserved for it.
    Object(const Object& source);
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    const std::shared_ptr<Life>& life() const { return life_; }
    // Destroy was requested; the object goes away at the end of the frame.
    bool pendingDestroy() const { return pendingDestroy_; }

private:
    friend class Scene;
    std::shared_ptr<Life> life_;
    bool pendingDestroy_ = false;
};

namespace detail {
// Remaps handles that point into a hierarchy being cloned to the clone's objects.
std::shared_ptr<Life> remapForClone(const std::shared_ptr<Life>& life);
[[noreturn]] void throwNullReference(const char* typeName);
}  // namespace detail

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // Handles made, copied or assigned while a template is cloned follow the clone
    // (see Scene::instantiate), however the copying component's copy constructor sets
    // them.
    Ref(T* target) : life_(target ? detail::remapForClone(static_cast<const Object*>(target)->life()) : nullptr) {}
    Ref(T& target) : life_(detail::remapForClone(static_cast<const Object&>(target).life())) {}
    Ref(const Ref& other) : life_(detail::remapForClone(other.life_)) {}
    Ref(Ref&& other) noexcept : life_(std::move(other.life_)) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : life_(other.get() ? detail::remapForClone(other.life_) : nullptr) {}
    Ref& operator=(const Ref& other) {
        life_ = detail::remapForClone(other.life_);
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept {
        life_ = std::move(other.life_);
        return *this;
    }

    // The target, or nullptr once it has been destroyed.
    T* get() const {
        if (!life_ || !life_->target) return nullptr;
        // A token only ever belongs to one object, and handles are only made from
        // objects of type T (or through as<>), so the static cast is exact.
        return static_cast<T*>(life_->target);
    }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return &deref(); }
    T& operator*() const { return deref(); }

    // Downcast to a more derived type; empty if the target is not a U.
    template <class U>
    Ref<U> as() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    template <class U>
    friend class Ref;
    T& deref() const {
        T* p = get();
        if (!p) detail::throwNullReference(typeid(T).name());
        return *p;
    }
    std::shared_ptr<Life> life_;
};

}  // namespace engine
