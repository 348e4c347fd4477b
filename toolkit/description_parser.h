// Reads a window description into a tree of objects, each with its properties and its
// nested objects in the order written. Knows nothing of classes: the loader checks
// names against the registry.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/class_registry.h"

namespace toolkit {

struct DescriptionProperty {
  std::string name;  // dotted path as written: "Font.Height"
  DescriptionValue value;
  int line = 0;
  int column = 0;
};

struct DescriptionObject {
  std::string name;
  std::string class_name;
  int line = 0;
  int column = 0;
  int class_line = 0;
  int class_column = 0;
  std::vector<DescriptionProperty> properties;
  std::vector<DescriptionObject> children;
};

// Faults are EReadError with the line and column where they lie.
DescriptionObject ParseDescription(std::string_view source);

}  // namespace toolkit
