// The user of marquill-sim: takes the script's commands one by one and acts them out
// on the headless widget set; `show` prints the state line.
#pragma once

#include <cstdio>
#include <string>

#include "sim/script.h"
#include "widgetsets/headless/headless.h"

namespace sim {

class Driver : public headless::User {
 public:
  Driver(Script script, std::FILE* out) : script_(std::move(script)), out_(out) {}

  bool Act(headless::HeadlessWidgetSet& widgets) override;

  // Set when a malformed line stopped the driver.
  bool Failed() const { return failed_; }

 private:
  Script script_;
  std::FILE* out_;
  bool failed_ = false;
};

// The state line of `show`, as one line of JSON without the newline.
std::string StateLine(const headless::HeadlessWidgetSet& widgets);

}  // namespace sim
