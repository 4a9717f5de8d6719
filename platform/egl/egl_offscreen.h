// An OpenGL ES 3 context with no window and no display: Mesa's surfaceless EGL platform with a
// pbuffer of the asked size as its default framebuffer. For drawing pictures in tools (the game's
// icons at build time) with the same renderer as the window, on any machine with Mesa, without X.
#pragma once

class EglOffscreen {
 public:
  EglOffscreen() = default;
  ~EglOffscreen();
  EglOffscreen(const EglOffscreen&) = delete;
  EglOffscreen& operator=(const EglOffscreen&) = delete;

  /// Makes the context current on a `width` x `height` RGBA8 pbuffer with a depth buffer. False,
  /// with the reason logged, when EGL offers none.
  bool Create(int width, int height);

 private:
  void* display = nullptr;
  void* surface = nullptr;
  void* context = nullptr;
};
