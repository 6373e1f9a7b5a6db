// Frames straight into an X11 window, without SDL's window surface. SDL
// copies a frame into shared memory and then waits for the X server's reply
// (XSync) before it returns, so every frame costs a round trip: the program
// sleeps and wakes once more for each one, twice a second for the room
// client's message line alone. Here the changed rectangles travel in the
// requests themselves and nothing waits for an answer; the server reads
// them in order with everything else this connection sends.
#pragma once

#include <memory>
#include <vector>

#include "vcl/paint/bitmap.h"

struct _XDisplay;

namespace vcl::sdl {

class X11Frames {
 public:
  struct Area {
    int x, y, w, h;
  };

  // Null when the window's visual does not show our pixels (0xAARRGGBB
  // words) as they are: then SDL's own path stays in use.
  static std::unique_ptr<X11Frames> For(_XDisplay* display, unsigned long window);
  ~X11Frames();
  X11Frames(const X11Frames&) = delete;
  X11Frames& operator=(const X11Frames&) = delete;

  // Sends the areas of the frame (clipped to it) to the window's same
  // places and flushes the connection.
  void Put(const paint::Bitmap& frame, const std::vector<Area>& areas);

 private:
  X11Frames(_XDisplay* display, unsigned long window, int depth);

  _XDisplay* display_;
  unsigned long window_;
  int depth_;
  struct Gc;
  std::unique_ptr<Gc> gc_;
};

}  // namespace vcl::sdl
