// The looks of the class library's controls in one place: 3D frames, push
// buttons, edit frames, check boxes, group boxes and panels, in the classic
// Windows scheme. Controls call these with their own rectangle on a canvas
// whose origin is their parent's client area.
#pragma once

#include <string_view>

#include "vcl/paint/canvas.h"

namespace vcl::paint::style {

enum class Bevel { Raised, Lowered };

// A one-pixel bevel: raised is light at the top and left, shadow at the
// bottom and right; lowered the reverse.
void Frame3D(Canvas& canvas, const Rect& r, Bevel bevel);

// The face of a push button filled with the button face colour, with the
// two-pixel raised frame when up, the pressed frame when down, and the dark
// frame and focus rectangle when it has the focus. Returns the content box
// inside the frame (shifted by a pixel when down).
Rect ButtonFace(Canvas& canvas, const Rect& r, bool down, bool focused);

// A push button with its caption centred (TButton).
void PushButton(Canvas& canvas, const Rect& r, std::string_view caption_gbk, const Font& font,
                bool down, bool focused, bool enabled);

// An edit's frame: the two-pixel sunken border (ctl3d) or a one-pixel black
// line (flat). The inside is filled with the background colour. Returns the
// text box inside the border.
Rect EditFrame(Canvas& canvas, const Rect& r, bool ctl3d, Color background);

// A check box: the 13×13 sunken white box at the left, vertically centred,
// with its check mark, and the caption right of it.
void CheckBox(Canvas& canvas, const Rect& r, std::string_view caption_gbk, const Font& font,
              bool checked, bool enabled, bool focused);

// A group box: the etched frame starting at half the caption's height, with
// the caption cut into its top edge 8 pixels from the left.
void GroupBox(Canvas& canvas, const Rect& r, std::string_view caption_gbk, const Font& font,
              Color background);

// A panel with a raised (or lowered) outer bevel of one pixel, filled with
// its colour.
void Panel(Canvas& canvas, const Rect& r, Color color, Bevel outer);

}  // namespace vcl::paint::style
