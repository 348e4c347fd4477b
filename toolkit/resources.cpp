/*
 * Joins the pieces of a named byte string into one stored entry and looks entries up by their
 * exact name.
 */
#include "toolkit/resources.h"

#include <algorithm>
#include <cctype>

namespace toolkit {

void ResourceList::Add(std::string_view name, std::string_view type, std::span<const std::string_view> pieces) {
  Resource entry;
  entry.type.assign(type);
  // The lambda takes an unsigned char because toupper is undefined for a negative char.
  std::transform(entry.type.begin(), entry.type.end(), entry.type.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  std::size_t total = 0;
  for (auto piece : pieces) total += piece.size();
  entry.value.reserve(total);
  for (auto piece : pieces) entry.value.append(piece);
  entries_.insert_or_assign(std::string(name), std::move(entry));
}

void ResourceList::Add(std::string_view name, std::string_view type, std::string_view value) {
  Add(name, type, std::span<const std::string_view>(&value, 1));
}

const Resource* ResourceList::Find(std::string_view name) const {
  // The pointer leads into the map: adding other names leaves it valid, while adding the same name
  // again overwrites what it points to.
  auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace toolkit
