// A widget set that hands every call to another, for tests and benchmarks that change one
// part of a real widget set (its timers, say) and keep the rest: override what changes.
#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "toolkit/widgetset.h"

namespace support {

// Owns one inner widget set and passes it arguments and results unchanged, so windows, controls
// and timers made here are the inner set's own objects, handed to the caller with no wrapper
// around them and no record kept.
class ForwardingWidgetSet : public toolkit::WidgetSet {
 public:
  // Takes ownership, and `inner` must not be null, since the calls below dereference it unchecked.
  // A caller that still needs the concrete set must keep a raw pointer before moving it in.
  explicit ForwardingWidgetSet(std::unique_ptr<toolkit::WidgetSet> inner) : inner_(std::move(inner)) {}

  ProcessEnd EndOfProcess() const override { return inner_->EndOfProcess(); }
  void Initialize() override { inner_->Initialize(); }
  void SetIcon(std::string_view ico) override { inner_->SetIcon(ico); }
  toolkit::Size VirtualDesktop() const override { return inner_->VirtualDesktop(); }
  // The listener goes in as given, so a subclass that wants to see its events must pass a listener
  // of its own here.
  std::unique_ptr<toolkit::NativeWindow> CreateWindow(std::string_view name, toolkit::NativeListener& l) override {
    return inner_->CreateWindow(name, l);
  }
  std::unique_ptr<toolkit::NativeMemo> CreateMemo(std::string_view name, toolkit::NativeControl& parent) override {
    return inner_->CreateMemo(name, parent);
  }
  std::unique_ptr<toolkit::NativeEdit> CreateEdit(std::string_view name, toolkit::NativeControl& parent) override {
    return inner_->CreateEdit(name, parent);
  }
  std::unique_ptr<toolkit::NativeButton> CreateButton(std::string_view name, toolkit::NativeControl& parent,
                                                      toolkit::NativeListener& l) override {
    return inner_->CreateButton(name, parent, l);
  }
  std::unique_ptr<toolkit::NativeCheckBox> CreateCheckBox(std::string_view name, toolkit::NativeControl& parent,
                                                          toolkit::NativeListener& l) override {
    return inner_->CreateCheckBox(name, parent, l);
  }
  std::unique_ptr<toolkit::NativeGroupBox> CreateGroupBox(std::string_view name,
                                                          toolkit::NativeControl& parent) override {
    return inner_->CreateGroupBox(name, parent);
  }
  std::unique_ptr<toolkit::NativeTimer> CreateTimer(std::uint32_t period_ms,
                                                    toolkit::TimerListener& listener) override {
    return inner_->CreateTimer(period_ms, listener);
  }
  // The loop runs on the inner object: calls it makes to its own methods from there don't reach a
  // subclass's overrides.
  void RunLoop() override { inner_->RunLoop(); }
  void Quit() override { inner_->Quit(); }
  toolkit::DialogAnswer RunModal(toolkit::MessageDialog& dialog) override { return inner_->RunModal(dialog); }
  void CancelMouseCapture() override { inner_->CancelMouseCapture(); }

 protected:
  // Not const, so a const override such as `VirtualDesktop` reaches the inner set through
  // `ForwardingWidgetSet::VirtualDesktop()` instead.
  toolkit::WidgetSet& Inner() { return *inner_; }

 private:
  // Destroyed after a subclass's own members, which may therefore still refer to it while they are
  // torn down.
  std::unique_ptr<toolkit::WidgetSet> inner_;
};

}  // namespace support
