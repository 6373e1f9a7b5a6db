#include "vcl/live.h"

#include <unordered_set>

namespace vcl::live {

namespace {
std::unordered_set<const TControl*>& Set() {
  static auto* set = new std::unordered_set<const TControl*>;
  return *set;
}
}  // namespace

void Add(const TControl* c) { Set().insert(c); }
void Remove(const TControl* c) { Set().erase(c); }
bool Alive(const TControl* c) { return c && Set().count(c) != 0; }

}  // namespace vcl::live
