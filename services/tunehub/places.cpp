#include "places.h"

#include <map>

namespace tunehub {

Admission Admit(const std::vector<PlaceHolder>& holders, const std::string& address,
                std::size_t places) {
  if (holders.size() < places) return {true, std::nullopt};
  std::map<std::string, std::size_t> held;
  for (const auto& h : holders) ++held[h.address];
  const std::size_t mine = held[address];
  const std::string* most = nullptr;
  std::size_t most_held = 0;
  for (const auto& [who, n] : held)
    if (n > most_held) {
      most = &who;
      most_held = n;
    }
  if (!most || most_held < mine + 2) return {};
  // Not yet through the hello first, then idle, then busy; the longest in
  // that state within each.
  std::optional<std::size_t> pick;
  for (std::size_t i = 0; i < holders.size(); ++i) {
    const auto& h = holders[i];
    if (h.address != *most) continue;
    if (!pick) {
      pick = i;
      continue;
    }
    const auto& p = holders[*pick];
    if (h.state < p.state || (h.state == p.state && h.since < p.since)) pick = i;
  }
  return {true, pick};
}

}  // namespace tunehub
