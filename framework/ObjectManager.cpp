/*
 * Answers ownership questions through hooks held in a file-scope pointer. With no hooks installed,
 * or a hook left null, nothing is owned and no destruction is allowed.
 */
#include "framework/ObjectManager.h"

namespace {

const ObjectManager::OwnershipHooks* gHooks = nullptr;

} // namespace

ObjectManager* ObjectManager::GetInstance() {
    // A function-local static, created on the first call.
    static ObjectManager instance;
    return &instance;
}

Package* ObjectManager::GetOwner(const void* p) const {
    if (p == nullptr || gHooks == nullptr || gHooks->getOwner == nullptr) {
        return nullptr;
    }
    return gHooks->getOwner(p);
}

bool ObjectManager::DeleteRequest(Package* owner, const void* p) {
    if (owner == nullptr || gHooks == nullptr || gHooks->deleteRequest == nullptr) {
        return false;
    }
    return gHooks->deleteRequest(owner, p);
}

const ObjectManager::OwnershipHooks*
ObjectManager::SetOwnershipHooks(const ObjectManager::OwnershipHooks* hooks) {
    const OwnershipHooks* previous = gHooks;
    gHooks = hooks;
    return previous;
}
