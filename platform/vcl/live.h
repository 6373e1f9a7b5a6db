// Which controls still exist. A handler can free or move the control whose
// event it handles; the library checks here before it touches a control it
// remembered across a call into a handler (the button a mouse press went
// down on, the control that had the focus).
#pragma once

namespace vcl {
class TControl;
namespace live {
void Add(const TControl* c);
void Remove(const TControl* c);
bool Alive(const TControl* c);
}  // namespace live
}  // namespace vcl
