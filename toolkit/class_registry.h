// Classes found by name, each with the properties it publishes. A class declares its
// table next to its own code (see Info() in memo.cpp, button.cpp, ...); the loader of
// window descriptions sets properties and binds events through these tables only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/component.h"

namespace toolkit {

// A property value as written in a window description, with where it was written.
struct DescriptionValue {
  enum class Kind { Integer, String, Identifier, Set };
  Kind kind = Kind::Integer;
  std::int64_t integer = 0;
  std::string text;                // a string's content, or an identifier
  std::vector<std::string> items;  // a set's identifiers
  int line = 0;
  int column = 0;

  // Typed reads; a value of another kind is an EReadError at the value's place.
  int AsInt() const;
  bool AsBool() const;
  const std::string& AsString() const;
  const std::string& AsIdentifier() const;
  const std::vector<std::string>& AsSet() const;
  [[noreturn]] void Fail(const std::string& what) const;
};

struct PropertyInfo {
  std::string_view name;  // "Caption", or a path into a nested object: "Font.Height"
  void (*set)(Component& component, const DescriptionValue& value);
};

// An event a class publishes; its value in a description names a handler of the form.
struct EventInfo {
  std::string_view name;  // "OnClick"
  void (*bind)(Component& component, NotifyEvent handler);
};

// A handler a form class publishes, so that a description can bind an event to it.
struct MethodInfo {
  std::string_view name;  // "StartClick"
  void (*call)(Component& form, Component* sender);
};

// A member of a form class that is set to the component of the same name when the form
// is built. Returns false when the component is not of the member's class.
struct FieldInfo {
  std::string_view name;  // "Memo1"
  bool (*assign)(Component& form, Component& component);
};

struct PublishedInfo {
  std::span<const PropertyInfo> properties = {};
  std::span<const EventInfo> events = {};
  std::span<const MethodInfo> methods = {};
  std::span<const FieldInfo> fields = {};
};

class ClassInfo {
 public:
  using Factory = std::unique_ptr<Component> (*)();

  ClassInfo(std::string_view name, const ClassInfo* parent, Factory factory, PublishedInfo published)
      : name_(name), parent_(parent), factory_(factory), published_(published) {}

  std::string_view Name() const { return name_; }
  const ClassInfo* Parent() const { return parent_; }
  // Null for classes that are not made from a description on their own (forms).
  Factory Create() const { return factory_; }
  // Found in this class or the nearest ancestor that publishes it; names are
  // compared without regard to ASCII case.
  const PropertyInfo* FindProperty(std::string_view name) const;
  const EventInfo* FindEvent(std::string_view name) const;
  const MethodInfo* FindMethod(std::string_view name) const;
  const FieldInfo* FindField(std::string_view name) const;

 private:
  template <typename Info>
  const Info* Find(std::span<const Info> PublishedInfo::*table, std::string_view name) const;

  std::string_view name_;
  const ClassInfo* parent_;
  Factory factory_;
  PublishedInfo published_;
};

class ClassRegistry {
 public:
  static void Register(const ClassInfo& info);
  static const ClassInfo* Find(std::string_view name);
};

bool SameText(std::string_view a, std::string_view b);

}  // namespace toolkit
