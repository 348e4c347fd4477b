// Builds a form from its description: the third step after the lexer and the parser.
#pragma once

#include <string_view>

namespace toolkit {

class TForm;

// Reads the description into the form: the root object's properties go to the form;
// every nested object is created from the class registry, owned by the form, placed on
// the control it is nested in, and assigned to the form's member of the same name;
// every event is bound to the form's published handler of the named name. Unknown
// classes, properties, events and handlers are EReadError at the line and column where
// the description names them. Components are loading until the whole tree is read.
void LoadDescription(TForm& form, std::string_view source);

}  // namespace toolkit
