/*
 * Ownership tree of named components: destruction first marks the whole tree, then removes
 * children from the back, and lookup by name covers direct children only.
 */
#include "toolkit/component.h"

namespace toolkit {

Component::~Component() { DestroyComponents(); }

Component& Component::InsertComponent(std::unique_ptr<Component> component) {
  components_.push_back(std::move(component));
  return *components_.back();
}

Component* Component::FindComponent(std::string_view name) const {
  for (const auto& component : components_) {
    if (component->Name() == name) return component.get();
  }
  return nullptr;
}

void Component::DestroyComponents() {
  // Marking comes before the first removal, so each child's destructor already sees Destroying()
  // true on itself and on its owner.
  BeginDestruction();
  while (!components_.empty()) {
    // Moved out first, so that the dying component is no longer found by name.
    std::unique_ptr<Component> last = std::move(components_.back());
    components_.pop_back();
    last.reset();
  }
}

void Component::BeginDestruction() {
  destroying_ = true;
  for (const auto& component : components_) component->BeginDestruction();
}

void Component::EndLoading() {
  loading_ = false;
  Loaded();
}

}  // namespace toolkit
