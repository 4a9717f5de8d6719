/*
 * Sets up an OpenGL ES 3 context that draws into a pbuffer, so rendering needs no window. Create
 * goes from display to configuration, surface and context, storing handles as it gets them; a
 * failed stage logs and returns false without undoing the earlier ones. The destructor releases
 * whatever was stored, which also covers a partial Create.
 */
#include "platform/egl/egl_offscreen.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <string>

#include "platform/log.h"

namespace {

// eglGetError reports this thread's latest EGL call and resets the code, so call this before any
// other EGL function.
bool Fail(const std::string& what) {
  Debug::LogError("Offscreen GL: " + what + " (EGL error " + std::to_string(eglGetError()) + ")");
  return false;
}

}  // namespace

EglOffscreen::~EglOffscreen() {
  if (!display) return;
  // EGL puts off destroying a context that is still current, so the calling thread lets go of it
  // first.
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (context) eglDestroyContext(display, context);
  if (surface) eglDestroySurface(display, surface);
  eglTerminate(display);
}

bool EglOffscreen::Create(int width, int height) {
  const auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) return Fail("EGL cannot pick a platform");
  EGLDisplay shown =
      getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (shown == EGL_NO_DISPLAY || !eglInitialize(shown, nullptr, nullptr))
    return Fail("no surfaceless EGL display (Mesa's EGL is needed)");
  // Stored only once initialised, so the destructor skips a display that failed to start.
  display = shown;
  const EGLint wanted[] = {EGL_SURFACE_TYPE,
                           EGL_PBUFFER_BIT,
                           EGL_RENDERABLE_TYPE,
                           EGL_OPENGL_ES3_BIT,
                           EGL_RED_SIZE,
                           8,
                           EGL_GREEN_SIZE,
                           8,
                           EGL_BLUE_SIZE,
                           8,
                           EGL_ALPHA_SIZE,
                           8,
                           EGL_DEPTH_SIZE,
                           24,
                           EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // Finding no match still returns true, hence the count test.
  if (!eglChooseConfig(display, wanted, &config, 1, &count) || count < 1)
    return Fail("no RGBA8 pbuffer configuration with a depth buffer");
  // Selects, for this thread, the API that eglCreateContext makes a context for.
  if (!eglBindAPI(EGL_OPENGL_ES_API)) return Fail("no OpenGL ES");
  const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  surface = eglCreatePbufferSurface(display, config, size);
  if (!surface)
    return Fail("no pbuffer of " + std::to_string(width) + "x" + std::to_string(height));
  const EGLint version[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
  context = eglCreateContext(display, config, EGL_NO_CONTEXT, version);
  if (!context) return Fail("no OpenGL ES 3 context");
  if (!eglMakeCurrent(display, surface, surface, context))
    return Fail("the context cannot be made current");
  return true;
}
