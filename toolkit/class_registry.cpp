/*
 * Finds classes and their published members by name, and checks description values as they are
 * read into C++ types. Names match without regard to ASCII case throughout. A value of the wrong
 * kind throws EReadError with its own line and column, while a name that is not found gives null
 * and leaves the error to the caller.
 */
#include "toolkit/class_registry.h"

#include <algorithm>
#include <limits>

#include "toolkit/exceptions.h"

namespace toolkit {

namespace {

std::string KindName(DescriptionValue::Kind kind) {
  switch (kind) {
    case DescriptionValue::Kind::Integer: return "an integer";
    case DescriptionValue::Kind::String: return "a string";
    case DescriptionValue::Kind::Identifier: return "an identifier";
    case DescriptionValue::Kind::Set: return "a set";
  }
  return "a value";
}

// Built on first use, so a Register call from another file's static initialiser already finds the
// map.
std::map<std::string, const ClassInfo*, std::less<>>& Classes() {
  static std::map<std::string, const ClassInfo*, std::less<>> classes;
  return classes;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return lower;
}

}  // namespace

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && Lower(a) == Lower(b);
}

void DescriptionValue::Fail(const std::string& what) const { throw EReadError(line, column, what); }

int DescriptionValue::AsInt() const {
  if (kind != Kind::Integer) Fail("expected an integer, found " + KindName(kind));
  // Tested before the cast, which would change the value: with a 32-bit int, 2147483648 fails
  // here.
  if (integer < std::numeric_limits<int>::min() || integer > std::numeric_limits<int>::max()) {
    Fail("integer out of range");
  }
  return static_cast<int>(integer);
}

bool DescriptionValue::AsBool() const {
  if (kind == Kind::Identifier) {
    if (SameText(text, "True")) return true;
    if (SameText(text, "False")) return false;
  }
  // Other kinds and other words both end here; Fail throws, so no return has to follow.
  Fail("expected True or False");
}

const std::string& DescriptionValue::AsString() const {
  if (kind != Kind::String) Fail("expected a string, found " + KindName(kind));
  return text;
}

const std::string& DescriptionValue::AsIdentifier() const {
  if (kind != Kind::Identifier) Fail("expected an identifier, found " + KindName(kind));
  return text;
}

const std::vector<std::string>& DescriptionValue::AsSet() const {
  if (kind != Kind::Set) Fail("expected a set, found " + KindName(kind));
  return items;
}

template <typename Info>
const Info* ClassInfo::Find(std::span<const Info> PublishedInfo::*table, std::string_view name) const {
  // Starts at the class itself and moves up through its parents, so a class's own entry hides an
  // inherited one of the same name. The member pointer picks which table is searched.
  for (const ClassInfo* info = this; info; info = info->parent_) {
    for (const Info& entry : info->published_.*table) {
      if (SameText(entry.name, name)) return &entry;
    }
  }
  return nullptr;
}

const PropertyInfo* ClassInfo::FindProperty(std::string_view name) const {
  return Find(&PublishedInfo::properties, name);
}
const EventInfo* ClassInfo::FindEvent(std::string_view name) const { return Find(&PublishedInfo::events, name); }
const MethodInfo* ClassInfo::FindMethod(std::string_view name) const { return Find(&PublishedInfo::methods, name); }
const FieldInfo* ClassInfo::FindField(std::string_view name) const { return Find(&PublishedInfo::fields, name); }

// Registering a name again, even in different case, replaces the earlier entry. Only the address
// is kept, so the ClassInfo must outlive every lookup.
void ClassRegistry::Register(const ClassInfo& info) { Classes().insert_or_assign(Lower(info.Name()), &info); }

const ClassInfo* ClassRegistry::Find(std::string_view name) {
  auto it = Classes().find(Lower(name));
  return it == Classes().end() ? nullptr : it->second;
}

}  // namespace toolkit
