/*
 * Walks the parsed object tree depth first and turns it into live components owned by the form.
 * For each nested object the order is fixed: create, name, mark as loading, place on its
 * container, assign the form's member, set properties, then descend into its children. Only when
 * the tree is complete does loading end, for the form first and then for the components in the
 * order they were met.
 */
#include "toolkit/description_loader.h"

#include "toolkit/description_parser.h"
#include "toolkit/exceptions.h"
#include "toolkit/form.h"

namespace toolkit {

namespace {

class Loader {
 public:
  explicit Loader(TForm& form) : form_(form) {}

  void Load(const DescriptionObject& root) {
    if (!SameText(root.class_name, form_.Class().Name())) {
      throw EReadError(root.class_line, root.class_column,
                       "the description is of class '" + root.class_name + "', not '" +
                           std::string(form_.Class().Name()) + "'");
    }
    form_.SetName(root.name);
    loaded_.push_back({&form_, root.line, root.column});
    form_.BeginLoading();
    // Done before the children are created, since a control placed on the form starts with a copy
    // of the form's font.
    ApplyProperties(form_, root);
    for (const DescriptionObject& child : root.children) CreateComponent(child, &form_);
    for (const Loaded& loaded : loaded_) {
      try {
        loaded.component->EndLoading();
      } catch (const EReadError&) {
        // Already carries its own place, so it passes unchanged instead of being wrapped with the
        // object's.
        throw;
      } catch (const Exception& error) {
        // What a component does with its loaded properties (a timer that starts, say)
        // can still fail: the fault is still the description's, at that object.
        throw EReadError(loaded.line, loaded.column, "'" + loaded.component->Name() + "': " + error.Message());
      }
    }
  }

 private:
  void CreateComponent(const DescriptionObject& object, TWinControl* container) {
    const ClassInfo* info = ClassRegistry::Find(object.class_name);
    if (info == nullptr || info->Create() == nullptr) {
      throw EReadError(object.class_line, object.class_column, "unknown class '" + object.class_name + "'");
    }
    // Names, like everything else in a description, are read without regard to case.
    bool taken = SameText(object.name, form_.Name());
    // Components created here are owned directly by the form, however deeply they are nested, so
    // this one list covers the whole window: Memo1 in one group box clashes with memo1 in another.
    for (const auto& existing : form_.Components()) taken = taken || SameText(existing->Name(), object.name);
    if (taken) throw EReadError(object.line, object.column, "duplicate name '" + object.name + "'");
    Component& component = form_.InsertComponent(info->Create()());
    component.SetName(object.name);
    component.BeginLoading();
    loaded_.push_back({&component, object.line, object.column});

    auto* control = dynamic_cast<TControl*>(&component);
    // Placed before its properties are applied: font fields then start from the container's font,
    // and later changes go straight to the native control.
    if (control) control->SetParent(container);
    if (const FieldInfo* field = form_.Class().FindField(object.name)) {
      if (!field->assign(form_, component)) {
        throw EReadError(object.class_line, object.class_column,
                         "'" + object.name + "' is not of class '" + object.class_name + "' in the form");
      }
    }
    ApplyProperties(component, object);

    // Null for a component that is not a control as well as for a control that cannot hold others;
    // that is a fault only if the object has children.
    auto* inner = dynamic_cast<TWinControl*>(control);
    for (const DescriptionObject& child : object.children) {
      if (inner == nullptr) {
        throw EReadError(child.line, child.column,
                         "'" + object.name + "' of class '" + object.class_name + "' cannot hold components");
      }
      CreateComponent(child, inner);
    }
  }

  void ApplyProperties(Component& component, const DescriptionObject& object) {
    const ClassInfo& info = component.Class();
    for (const DescriptionProperty& property : object.properties) {
      if (const PropertyInfo* setter = info.FindProperty(property.name)) {
        setter->set(component, property.value);
      } else if (const EventInfo* event = info.FindEvent(property.name)) {
        event->bind(component, Handler(property));
      } else {
        throw EReadError(property.line, property.column,
                         "unknown property '" + property.name + "' of class '" + std::string(info.Name()) + "'");
      }
    }
  }

  NotifyEvent Handler(const DescriptionProperty& property) {
    const std::string& name = property.value.AsIdentifier();
    const MethodInfo* method = form_.Class().FindMethod(name);
    if (method == nullptr) {
      property.value.Fail("unknown handler '" + name + "' of class '" + std::string(form_.Class().Name()) + "'");
    }
    // The handler outlives this Loader, so it captures the form and the function pointer, not the
    // Loader itself. The form must outlive the handler.
    TForm& form = form_;
    auto* call = method->call;
    return [&form, call](Component* sender) { call(form, sender); };
  }

  struct Loaded {
    Component* component;
    int line;
    int column;
  };

  TForm& form_;
  std::vector<Loaded> loaded_;
};

}  // namespace

// Parsing finishes before Load() touches the form, so a syntax fault leaves the form as it was.
void LoadDescription(TForm& form, std::string_view source) { Loader(form).Load(ParseDescription(source)); }

}  // namespace toolkit
