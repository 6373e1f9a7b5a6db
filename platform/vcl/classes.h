// The base classes of the class library: objects, components that own other
// components, small sets, points and rectangles, and the event types.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "vcl/messages.h"
#include "vcl/property.h"

namespace vcl {

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

// A small set of enumeration values, as the class library's sets:
// `TShiftState() << ssShift`, `Shift.Contains(ssCtrl)`.
template <class E>
class Set {
 public:
  constexpr Set() = default;
  constexpr Set(std::initializer_list<E> items) {
    for (E e : items) bits_ |= Bit(e);
  }
  constexpr Set& operator<<(E e) {
    bits_ |= Bit(e);
    return *this;
  }
  constexpr Set& operator>>(E e) {
    bits_ &= ~Bit(e);
    return *this;
  }
  constexpr bool Contains(E e) const { return (bits_ & Bit(e)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  friend constexpr bool operator==(const Set&, const Set&) = default;

 private:
  static constexpr std::uint64_t Bit(E e) { return std::uint64_t(1) << unsigned(e); }
  std::uint64_t bits_ = 0;
};

enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = Set<TShiftStateItem>;

struct TPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// A rectangle holding the pixels from (Left, Top) up to but not including
// (Right, Bottom).
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
  friend bool operator==(const TRect&, const TRect&) = default;
};
inline TRect Rect(int left, int top, int right, int bottom) { return {left, top, right, bottom}; }
inline TPoint Point(int x, int y) { return {x, y}; }

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using TMessageEvent = std::function<void(TMsg& Msg, bool& Handled)>;

// A component has a name and an owner; the owner frees the components it
// owns when it is freed itself (a form frees its controls and timers).
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  std::string GetName() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  TComponent* GetOwner() const { return owner_; }

  Property<TComponent, std::string, &TComponent::GetName, &TComponent::SetName> Name{this};
  ReadOnlyProperty<TComponent, TComponent*, &TComponent::GetOwner> Owner{this};
  int Tag = 0;

  int ComponentCount() const { return int(components_.size()); }
  TComponent* Components(int index) const { return components_.at(std::size_t(index)); }
  // The owned component of that name (names compare without regard to case,
  // as the class library does), or null.
  TComponent* FindComponent(const std::string& name) const;
  // Frees every owned component, last first.
  void DestroyComponents();

 private:
  void InsertComponent(TComponent* c) { components_.push_back(c); }
  void RemoveComponent(TComponent* c);

  std::string name_;
  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;
};

}  // namespace vcl
