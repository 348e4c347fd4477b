// Captions: "&" marks the access key, the letter after it underlined ("&&" shows one "&").
#pragma once

#include <string>
#include <string_view>

namespace toolkit {

// The caption as read aloud or compared: without the marks. A "&" with nothing after it
// marks nothing and stays.
std::string WithoutAccessKey(std::string_view caption);

}  // namespace toolkit
