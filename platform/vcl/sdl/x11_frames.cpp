#include "vcl/sdl/x11_frames.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace vcl::sdl {

struct X11Frames::Gc {
  ::Display* display;
  GC gc;
  ~Gc() { XFreeGC(display, gc); }
};

std::unique_ptr<X11Frames> X11Frames::For(::Display* display, unsigned long window) {
  if (!display || !window) return nullptr;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || !attributes.visual) return nullptr;
  const Visual* v = attributes.visual;
  // A 24-bit visual whose pixel is 0x00RRGGBB takes the frame's words as
  // they are (the alpha byte lies outside its depth). SDL gives its windows
  // a direct-colour visual when there is one, with an identity colour map:
  // the same words it would send itself.
  if (attributes.depth != 24 || (v->c_class != TrueColor && v->c_class != DirectColor) || v->red_mask != 0xFF0000 ||
      v->green_mask != 0xFF00 || v->blue_mask != 0xFF)
    return nullptr;
  return std::unique_ptr<X11Frames>(new X11Frames(display, window, attributes.depth));
}

X11Frames::X11Frames(::Display* display, unsigned long window, int depth)
    : display_(display), window_(window), depth_(depth) {
  gc_.reset(new Gc{display, XCreateGC(display, window, 0, nullptr)});
}

X11Frames::~X11Frames() = default;

void X11Frames::Put(const paint::Bitmap& frame, const std::vector<Area>& areas) {
  if (frame.IsEmpty()) return;
  // The image describes the frame in place: Xlib reads the rows it sends
  // from it and converts to the server's byte order if that differs.
  XImage image{};
  image.width = frame.Width();
  image.height = frame.Height();
  image.format = ZPixmap;
  image.data = reinterpret_cast<char*>(const_cast<paint::Pixel*>(frame.Data()));
  image.byte_order = LSBFirst;
  image.bitmap_unit = 32;
  image.bitmap_bit_order = LSBFirst;
  image.bitmap_pad = 32;
  image.depth = depth_;
  image.bits_per_pixel = 32;
  image.bytes_per_line = frame.Width() * 4;
  image.red_mask = 0xFF0000;
  image.green_mask = 0xFF00;
  image.blue_mask = 0xFF;
  if (!XInitImage(&image)) return;
  for (Area a : areas) {
    int l = std::max(a.x, 0), t = std::max(a.y, 0);
    int r = std::min(a.x + a.w, frame.Width()), b = std::min(a.y + a.h, frame.Height());
    if (l < r && t < b) XPutImage(display_, window_, gc_->gc, &image, l, t, l, t, unsigned(r - l), unsigned(b - t));
  }
  XFlush(display_);
}

}  // namespace vcl::sdl
