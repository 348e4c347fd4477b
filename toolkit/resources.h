// The in-memory resource list: named byte strings that the program registers at
// start-up (its window description, its icon) and the toolkit finds by name.
#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace toolkit {

struct Resource {
  std::string type;  // always upper case
  std::string value;
};

class ResourceList {
 public:
  // The pieces are joined in order into one value; a later entry of the same name
  // replaces the earlier one.
  void Add(std::string_view name, std::string_view type, std::span<const std::string_view> pieces);
  void Add(std::string_view name, std::string_view type, std::string_view value);
  const Resource* Find(std::string_view name) const;

 private:
  std::map<std::string, Resource, std::less<>> entries_;
};

}  // namespace toolkit
