// Controls: components with a place on a window and a native control underneath.
// A control keeps its own copy of what it was told (bounds, enabled, font, ...), so that
// a write of the value it already holds does nothing, and pushes every real change to
// its native control. The native control is made when the control gets its parent.
#pragma once

#include <optional>
#include <vector>

#include "toolkit/class_registry.h"
#include "toolkit/component.h"
#include "toolkit/graphics.h"
#include "toolkit/widgetset.h"

namespace toolkit {

class TWinControl;

class TControl : public Component {
 public:
  static const ClassInfo& Info();
  ~TControl() override;

  // The native control, if made already, takes the name too.
  void SetName(std::string name) override;

  TWinControl* Parent() const { return parent_; }
  // Sets the parent once; the native control is created under the parent's.
  void SetParent(TWinControl* parent);

  const Rect& Bounds() const { return bounds_; }
  void SetBounds(const Rect& bounds);
  void SetLeft(int left) { SetBounds({left, bounds_.top, bounds_.width, bounds_.height}); }
  void SetTop(int top) { SetBounds({bounds_.left, top, bounds_.width, bounds_.height}); }
  void SetWidth(int width) { SetBounds({bounds_.left, bounds_.top, width, bounds_.height}); }
  void SetHeight(int height) { SetBounds({bounds_.left, bounds_.top, bounds_.width, height}); }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  Color GetColor() const { return color_; }
  void SetColor(Color color);
  // The font the control shows: its parent's while ParentFont holds, else its own.
  const Font& GetFont() const;
  const Font& OwnFont() const { return font_; }
  // Gives the control a font of its own; ParentFont decides whether it is shown.
  void SetFont(const Font& font);
  // Unless set, ParentFont holds while the control has no font of its own, as in a
  // description that gives font fields without ParentFont = False. The two writes give
  // the same in either order.
  bool ParentFont() const { return parent_font_.value_or(!own_font_); }
  void SetParentFont(bool parent_font);

  int TabOrder() const { return tab_order_; }
  void SetTabOrder(int tab_order) { tab_order_ = tab_order; }
  bool TabStop() const { return tab_stop_; }
  void SetTabStop(bool tab_stop) { tab_stop_ = tab_stop; }

  virtual NativeControl* Native() const = 0;

 protected:
  explicit TControl(bool tab_stop = true) : tab_stop_(tab_stop) {}
  // Makes the kind's native control under the parent's.
  virtual void CreateNative(NativeControl& parent) = 0;
  // Pushes everything the control holds to a newly made native control.
  virtual void InitializeNative();

 private:
  friend class TWinControl;
  // Pushes the font shown to the native control, and to the children that show it too.
  void ShowFont();

  TWinControl* parent_ = nullptr;
  Rect bounds_;
  bool enabled_ = true;
  bool visible_ = true;
  Color color_ = clDefault;
  Font font_;
  bool own_font_ = false;
  std::optional<bool> parent_font_;
  int tab_order_ = 0;
  bool tab_stop_;
};

// A control that holds other controls: a form or a group box.
class TWinControl : public TControl {
 public:
  static const ClassInfo& Info();
  ~TWinControl() override;

  const std::vector<TControl*>& Children() const { return children_; }
  // The Tab sequence inside this control: children in tab order, the children of a
  // container in its place; only enabled tab stops are visited by the keyboard, but all
  // are listed here, since enabling changes while the window runs.
  void CollectTabSequence(std::vector<TControl*>& sequence) const;

 protected:
  using TControl::TControl;

 private:
  friend class TControl;
  std::vector<TControl*> children_;
};

}  // namespace toolkit
