/* The web's floor for the first-frame bench: the least a page built by this emscripten does before
   its first frame, that is load its script and WebAssembly, make a WebGL 2 context on the canvas
   and draw one frame (a clear), which it tells the page as the game does
   (window.longshotFirstFrameMs). tests/web/first_frame_bench.mjs builds it and opens it beside the
   game's page. */
#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

static void Frame(void) {
  glClearColor(0.56f, 0.83f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  EM_ASM(window.longshotFirstFrameMs = performance.now(););
  emscripten_cancel_main_loop();
}

int main(void) {
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.antialias = 0;
  attributes.depth = 1;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
      emscripten_webgl_create_context("#canvas", &attributes);
  if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS)
    return 1;
  emscripten_set_main_loop(Frame, 0, 0);
  return 0;
}
