/*
 * Reads pixels from the root window of an X display, so the result is what the whole screen shows.
 * Row and Column are one-pixel-thick rectangles passed to Read. The connection is held as void*
 * and cast back here, which keeps Xlib types out of the header.
 */
#include "tests/scenario/x_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

XScreen::XScreen(const std::string& display) : connection(XOpenDisplay(display.c_str())) {}

XScreen::~XScreen() {
  if (connection) XCloseDisplay(static_cast<Display*>(connection));
}

std::vector<unsigned long> XScreen::Row(int x, int y, int length) const {
  return Read(x, y, length, 1);
}

std::vector<unsigned long> XScreen::Column(int x, int y, int length) const {
  return Read(x, y, 1, length);
}

std::vector<unsigned long> XScreen::Read(int x, int y, int width, int height) const {
  std::vector<unsigned long> pixels;
  Display* display = static_cast<Display*>(connection);
  if (!display) return pixels;
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return pixels;
  // Row by row, so for a single row or column, index k is k pixels from the start.
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) pixels.push_back(XGetPixel(image, i, j) & 0xFFFFFF);
  XDestroyImage(image);
  return pixels;
}
