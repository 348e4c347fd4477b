// One-line rows for the published tables (class_registry.h). A property is its setter,
// the value read as the type the setter takes; an event is its setter; a form's member
// and handler are their member pointers, the class deduced from them:
//   {"Left", Set<&TControl::SetLeft>}
//   {"OnClick", Bind<&TButton::SetOnClick>}
//   {"Memo1", Assign<&TForm1::Memo1>}
//   {"StartClick", Call<&TForm1::StartClick>}
// A type written as words in a description (bsSingle, clLime, [biSystemMenu]) gets its
// table of words once, as a specialisation of Words or Flags next to its properties.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

#include "toolkit/class_registry.h"

namespace toolkit {

// A word of a description and what it stands for.
template <typename T>
struct Word {
  std::string_view word;
  T value;
};

// The words for the values of an enumerated type:
//   template <> struct Words<BorderStyle> {
//     static constexpr std::string_view kWhat = "border style";
//     static constexpr Word<BorderStyle> kWords[] = {{"bsNone", BorderStyle::None}, ...};
//   };
template <typename T>
struct Words;

// The words of a set, each naming a flag of T that it switches on; a null flag is a word
// accepted without effect.
//   template <> struct Flags<BorderIcons> {
//     static constexpr std::string_view kWhat = "border icon";
//     static constexpr Word<bool BorderIcons::*> kWords[] = {{"biSystemMenu", &BorderIcons::system_menu}, ...};
//   };
template <typename T>
struct Flags;

template <typename T>
concept HasWords = requires { Words<T>::kWords; };
template <typename T>
concept HasFlags = requires { Flags<T>::kWords; };

template <typename Table>
const auto* FindWord(const Table& words, std::string_view word) {
  for (const auto& entry : words) {
    if (SameText(entry.word, word)) return &entry;
  }
  return static_cast<decltype(&words[0])>(nullptr);
}

// Switches the flags the set names on, and the table's other flags off.
template <HasFlags T>
void ReadFlags(const DescriptionValue& value, T& into) {
  for (const auto& entry : Flags<T>::kWords) {
    if (entry.value) into.*entry.value = false;
  }
  for (const std::string& item : value.AsSet()) {
    const auto* entry = FindWord(Flags<T>::kWords, item);
    if (entry == nullptr) value.Fail("unknown " + std::string(Flags<T>::kWhat) + " '" + item + "'");
    if (entry->value) into.*entry->value = true;
  }
}

// A description value as a T; a value of another kind is an EReadError at its place.
template <typename T>
T Read(const DescriptionValue& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return value.AsBool();
  } else if constexpr (std::is_same_v<T, int>) {
    return value.AsInt();
  } else if constexpr (HasWords<T>) {
    const std::string& word = value.AsIdentifier();
    const auto* entry = FindWord(Words<T>::kWords, word);
    if (entry == nullptr) value.Fail("unknown " + std::string(Words<T>::kWhat) + " '" + word + "'");
    return entry->value;
  } else if constexpr (HasFlags<T>) {
    T flags{};
    ReadFlags(value, flags);
    return flags;
  } else {
    static_assert(std::is_constructible_v<T, const std::string&>, "no way to read this type from a description");
    return T(value.AsString());
  }
}

// What a member pointer points into, and to.
template <typename Pointer>
struct MemberOf;
template <typename Class, typename Type>
struct MemberOf<Type Class::*> {
  using ClassType = Class;
  using Target = Type;
};
// A setter's class and the type it takes.
template <typename Pointer>
struct SetterOf;
template <typename Class, typename Argument>
struct SetterOf<void (Class::*)(Argument)> {
  using ClassType = Class;
  using Value = std::remove_cvref_t<Argument>;
};

// A property set through its setter, the value read as the setter's type or by `Reader`.
template <auto Setter, auto Reader = &Read<typename SetterOf<decltype(Setter)>::Value>>
void Set(Component& component, const DescriptionValue& value) {
  (static_cast<typename SetterOf<decltype(Setter)>::ClassType&>(component).*Setter)(Reader(value));
}

// A property a description may give that changes nothing here: its value is still
// checked to be a T.
template <typename T>
void Accept(Component&, const DescriptionValue& value) {
  static_cast<void>(Read<T>(value));
}

// An event bound through its setter.
template <auto Setter>
void Bind(Component& component, NotifyEvent handler) {
  (static_cast<typename SetterOf<decltype(Setter)>::ClassType&>(component).*Setter)(std::move(handler));
}

// A form's member set to the component of its name; false when the component is not of
// the member's class.
template <auto Member>
bool Assign(Component& form, Component& component) {
  using Traits = MemberOf<decltype(Member)>;
  auto* typed = dynamic_cast<typename Traits::Target>(&component);
  if (typed == nullptr) return false;
  static_cast<typename Traits::ClassType&>(form).*Member = typed;
  return true;
}

// A form's published handler.
template <auto Handler>
void Call(Component& form, Component* sender) {
  using Form = typename MemberOf<decltype(Handler)>::ClassType;
  (static_cast<Form&>(form).*Handler)(sender);
}

}  // namespace toolkit
