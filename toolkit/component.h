// Components: named objects that own other components. An owner destroys what it owns,
// the last added first. While a window is built from its description every component
// in it is "loading"; Loaded() runs once the whole tree has its properties.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

class ClassInfo;
class Component;

// An event handler: the component that raised the event is passed as the sender.
using NotifyEvent = std::function<void(Component* sender)>;

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  virtual const ClassInfo& Class() const = 0;

  const std::string& Name() const { return name_; }
  virtual void SetName(std::string name) { name_ = std::move(name); }

  // Takes ownership; the component is destroyed with this one.
  Component& InsertComponent(std::unique_ptr<Component> component);
  Component* FindComponent(std::string_view name) const;
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
  // Destroys the owned components, the last added first.
  void DestroyComponents();

  bool Loading() const { return loading_; }
  bool Destroying() const { return destroying_; }
  void BeginLoading() { loading_ = true; }
  // Clears the loading state and lets the component act on its loaded properties.
  void EndLoading();

 protected:
  virtual void Loaded() {}
  // Marks this component and everything it owns as being destroyed.
  void BeginDestruction();

 private:
  std::string name_;
  std::vector<std::unique_ptr<Component>> components_;
  bool loading_ = false;
  bool destroying_ = false;
};

}  // namespace toolkit
