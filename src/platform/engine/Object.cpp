/*
 * Keeps the life tokens behind weak handles, and redirects them while a hierarchy is cloned. An
 * active CloneContext maps each source object to one new token, which both the copied object and
 * the copied handles to it receive.
 */
#include "platform/engine/Object.h"

#include <unordered_map>
#include <unordered_set>

#include "platform/engine/CloneContext.h"

namespace engine {

Object::Object() : life_(std::make_shared<Life>()) { life_->target = this; }

Object::Object(const Object& source) {
    CloneContext* ctx = CloneContext::active();
    life_ = ctx ? ctx->tokenFor(&source) : std::make_shared<Life>();
    life_->target = this;
}

Object::~Object() {
    // Handles share the token, so clearing it empties them all at once.
    if (life_ && life_->target == this) life_->target = nullptr;
}

namespace detail {
std::shared_ptr<Life> remapForClone(const std::shared_ptr<Life>& life) {
    CloneContext* ctx = CloneContext::active();
    if (!ctx || !life || !life->target) return life;
    return ctx->remap(life);
}

void throwNullReference(const char* typeName) {
    throw NullReference(std::string("use of an empty or destroyed reference to ") + typeName);
}
}  // namespace detail

namespace {
thread_local CloneContext* g_active = nullptr;
}

CloneContext* CloneContext::active() { return g_active; }

CloneContext::CloneContext(std::unordered_set<const Object*> sources) : sources_(std::move(sources)) {
    // Contexts nest: the destructor puts the previous one back, so they must end in reverse order.
    previous_ = g_active;
    g_active = this;
}

CloneContext::~CloneContext() { g_active = previous_; }

std::shared_ptr<Life> CloneContext::tokenFor(const Object* source) {
    // Created by whoever asks first, so a handle may be copied before the object it points to.
    auto& slot = tokens_[source];
    if (!slot) slot = std::make_shared<Life>();
    return slot;
}

std::shared_ptr<Life> CloneContext::remap(const std::shared_ptr<Life>& life) {
    // Handles to objects outside the cloned hierarchy keep their original target.
    if (!sources_.count(life->target)) return life;
    return tokenFor(life->target);
}

}  // namespace engine
