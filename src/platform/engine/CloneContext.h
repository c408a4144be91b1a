#pragma once
// While a hierarchy is cloned, maps each original object to the life token of its
// copy, so that handles copied along with the components follow the copies.
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "platform/engine/Object.h"

namespace engine {

class CloneContext {
public:
    explicit CloneContext(std::unordered_set<const Object*> sources);
    ~CloneContext();
    CloneContext(const CloneContext&) = delete;
    CloneContext& operator=(const CloneContext&) = delete;

    static CloneContext* active();
    std::shared_ptr<Life> tokenFor(const Object* source);
    std::shared_ptr<Life> remap(const std::shared_ptr<Life>& life);

private:
    std::unordered_set<const Object*> sources_;
    std::unordered_map<const Object*, std::shared_ptr<Life>> tokens_;
    CloneContext* previous_ = nullptr;
};

}  // namespace engine
