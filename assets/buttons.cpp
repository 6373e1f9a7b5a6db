// Button pictures: white outlined characters on a glossy blue face.
#include <algorithm>

#include "artwork.h"

namespace artwork {

Bitmap ButtonPicture(int width, int height, std::string_view label_utf8) {
  Bitmap b(width, height);
  VerticalGradient(b, b.Bounds(), kFaceTop, kFaceBottom);
  // A gloss over the upper half and a deeper band at the foot give the face
  // its rounded look.
  FillRoundRect(b, 2, 1.5, width - 4, height * 0.46, height * 0.22, kWhite, 0.22);
  FillRoundRect(b, 0, height * 0.78, width, height * 0.22, 0, Rgb{4, 20, 110}, 0.35);
  StrokeRoundRect(b, 0, 0, width, height, 8, 1.6, Rgb{170, 210, 255}, 0.95);
  StrokeRoundRect(b, 1.6, 1.6, width - 3.2, height - 3.2, 6.5, 1.0, Rgb{10, 30, 120}, 0.6);

  // The largest character height that leaves a margin at both sides.
  int size = height >= 45 ? 25 : 21;
  while (size > 10 && TextWidth(label_utf8, size) > width - 14) --size;
  OutlinedText(b, b.Bounds().Offset(0, -1), label_utf8, size, kWhite, kInk, 2);
  return b;
}

}  // namespace artwork
