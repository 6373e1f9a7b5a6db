// Properties in the class library's style: `Label->Caption = "..."` calls the
// control's setter (which repaints, raises change events and so on) and
// reading `Label->Caption` calls its getter. A property holds only a pointer
// back to the object it belongs to; it cannot be copied on its own.
#pragma once

#include <string>
#include <type_traits>

namespace vcl {

template <class Host, class T, auto Get, auto Set>
class Property {
 public:
  explicit Property(Host* host) : host_(host) {}
  Property(const Property&) = delete;

  operator T() const { return (host_->*Get)(); }
  // The value itself, for member calls: `Edit->Text().size()`.
  T operator()() const { return (host_->*Get)(); }
  Property& operator=(const T& value) {
    (host_->*Set)(value);
    return *this;
  }
  Property& operator=(const Property& other) { return *this = other(); }
  T operator->() const
    requires std::is_pointer_v<T>
  {
    return (host_->*Get)();
  }

  // Arithmetic and enumeration values compare through the conversion; class
  // values (texts) need their own operators, since the standard ones are
  // templates that do not look through conversions.
  friend bool operator==(const Property& p, const T& value)
    requires std::is_class_v<T>
  {
    return p() == value;
  }
  friend std::string operator+(const Property& p, const std::string& s)
    requires std::is_same_v<T, std::string>
  {
    return p() + s;
  }
  friend std::string operator+(const std::string& s, const Property& p)
    requires std::is_same_v<T, std::string>
  {
    return s + p();
  }
  friend std::string operator+(const char* s, const Property& p)
    requires std::is_same_v<T, std::string>
  {
    return s + p();
  }

 private:
  Host* host_;
};

// A property that can only be read (`Form->Handle`, `Edit->Showing`).
template <class Host, class T, auto Get>
class ReadOnlyProperty {
 public:
  explicit ReadOnlyProperty(const Host* host) : host_(host) {}
  ReadOnlyProperty(const ReadOnlyProperty&) = delete;
  ReadOnlyProperty& operator=(const ReadOnlyProperty&) = delete;

  operator T() const { return (host_->*Get)(); }
  T operator()() const { return (host_->*Get)(); }
  T operator->() const
    requires std::is_pointer_v<T>
  {
    return (host_->*Get)();
  }
  friend bool operator==(const ReadOnlyProperty& p, const T& value)
    requires std::is_class_v<T>
  {
    return p() == value;
  }

 private:
  const Host* host_;
};

}  // namespace vcl
