// OpenGL ES 3.0 (GLSL ES 3.00) renderer. The frame is planned by PlanFrame, then drawn pass by
// pass: each camera (gl_camera_pass.cpp), then the interface with its backdrop blur
// (gl_interface_pass.cpp). GPU copies of meshes and textures live in gl_resources.cpp.
#include "platform/gl/gl_renderer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/gl/gl_state.h"
#include "platform/log.h"

GlRenderer::GlRenderer() : state(std::make_unique<gl::RendererState>()) {}

GlRenderer::~GlRenderer() {
  gl::RendererState& s = *state;
  if (!s.created) return;
  // With the window (and its context) already gone there is nothing left to free; GL calls now
  // would go nowhere. The dispatch layer answers null without a current context.
  if (!glGetString(GL_VERSION)) return;
  s.FreeGpuObjects();
}

bool GlRenderer::IsCreated() const { return state->created; }

const std::string& GlRenderer::DeviceName() const { return state->deviceName; }

int GlRenderer::Samples() const { return state->samples; }

bool GlRenderer::IsContextLost() const { return state->contextLost; }

void GlRenderer::LoseContext() {
  state->contextLost = true;
  state->frameDrawn = false;  // the screen's pixels went with it
}

bool GlRenderer::RestoreContext() {
  gl::RendererState& s = *state;
  if (!s.created) return false;
  // The names still held belong to the lost context: they are forgotten, not deleted (a delete in
  // the new context touches nothing and raises an error). A context that was never really lost,
  // as in the desktop's tests, keeps those objects until it closes.
  s.ForgetGpuObjects();
  for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
  }
  s.contextLost = false;
  s.MakeGpuObjects();
  if (!s.ProgramsBuilt()) {
    Debug::LogError("GL renderer: the restored context cannot run the shaders; nothing is drawn");
    s.created = false;
    return false;
  }
  s.reportedGlError = false;
  Debug::Log("GL renderer: the context is back; meshes and textures upload again as drawn");
  GpuRestored.Invoke();
  return true;
}

namespace {

/// The renderer's name: a browser's own one where it names its device, else GL_RENDERER (which a
/// browser turns into its own name, "WebKit WebGL" and the like).
std::string RendererName() {
  const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::string renderer = name ? name : "";
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (extensions && std::strstr(extensions, "WEBGL_debug_renderer_info")) {
    constexpr GLenum UnmaskedRendererWebGl = 0x9246;
    if (const char* unmasked = reinterpret_cast<const char*>(glGetString(UnmaskedRendererWebGl)))
      renderer = unmasked;
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }  // a browser that names none says so with an error
  }
  return renderer;
}

/// Renderers that rasterise on the CPU, where every extra sample costs its full price.
bool IsSoftwareRenderer(const std::string& name) {
  for (const char* software : {"llvmpipe", "softpipe", "SwiftShader", "Software"})
    if (name.find(software) != std::string::npos) return true;
  return false;
}

}  // namespace

bool gl::RendererState::ProgramsBuilt() {
  if (programs.Finished()) return true;
  if (programs.Finish()) return true;
  Debug::LogError("GL renderer: the shaders do not build here; nothing is drawn");
  return false;
}

void gl::RendererState::MakeGpuObjects() {
  programs.Start();
  ui = gl::MakeVertexArray({{2, GL_FLOAT, offsetof(UIVertex, Position)},
                            {2, GL_FLOAT, offsetof(UIVertex, UV)},
                            {4, GL_FLOAT, offsetof(UIVertex, Tint)}},
                           sizeof(UIVertex), true);
  quad = gl::MakeVertexArray({{2, GL_FLOAT, 0}}, 2 * sizeof(float), false);
  const float corners[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
  glBindBuffer(GL_ARRAY_BUFFER, quad.Vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  // Sampled as the interface's pages are (linear, clamped, one level), so a driver that makes a
  // program's code per texture state makes the same for both.
  const std::uint8_t texel[4] = {255, 255, 255, 255};
  glGenTextures(1, &white);
  glBindTexture(GL_TEXTURE_2D, white);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void gl::RendererState::ForgetGpuObjects() {
  resources.ForgetAll();
  multisampleFramebuffer = multisampleColor = multisampleDepth = 0;
  multisampleWidth = multisampleHeight = 0;
  blurA = blurB = backdrop = {};
  backdropDepth = 0;
  backdropDrawnFrame = -2;
  heldBlur = {};
  ui = quad = {};
  white = 0;
  programs = {};
}

void gl::RendererState::FreeGpuObjects() {
  resources.FreeAll();
  FreeMultisample();
  gl::FreeTarget(blurA);
  gl::FreeTarget(blurB);
  FreeBackdrop();
  backdropDrawnFrame = -2;  // nothing held: the next covering blur draws its backdrop anew
  heldBlur = {};
  for (gl::VertexArray* array : {&ui, &quad}) array->Free();
  if (white) glDeleteTextures(1, &white);
  white = 0;
  programs.Free();
}

GLuint gl::RendererState::EnsureMultisample() {
  if (multisampleFramebuffer && multisampleWidth == screenWidth &&
      multisampleHeight == screenHeight)
    return multisampleFramebuffer;
  if (!multisampleFramebuffer) {
    glGenFramebuffers(1, &multisampleFramebuffer);
    glGenRenderbuffers(1, &multisampleColor);
    glGenRenderbuffers(1, &multisampleDepth);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, multisampleColor);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, screenWidth, screenHeight);
  glBindRenderbuffer(GL_RENDERBUFFER, multisampleDepth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, screenWidth,
                                   screenHeight);
  glBindFramebuffer(GL_FRAMEBUFFER, multisampleFramebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                            multisampleColor);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, multisampleDepth);
  if (questionsWait) {
    multisampleUnchecked = true;
  } else if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    GiveUpMultisample();
    return 0;
  }
  multisampleWidth = screenWidth;
  multisampleHeight = screenHeight;
  return multisampleFramebuffer;
}

void gl::RendererState::GiveUpMultisample() {
  Debug::LogWarning("GL renderer: multisampling is not available here; drawing without it");
  FreeMultisample();
  samples = 0;
}

void gl::RendererState::CheckErrorsAndTargets() {
  if (questionsWait && frames % CheckInterval != 0) return;
  if (multisampleUnchecked && multisampleFramebuffer) {
    glBindFramebuffer(GL_FRAMEBUFFER, multisampleFramebuffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) GiveUpMultisample();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  multisampleUnchecked = false;
  if (!resources.CheckDeferredTarget()) FreeBackdrop();
  const GLenum error = glGetError();
  // A context taken away in the middle of a frame says so here; its loss is reported as it comes.
  constexpr GLenum ContextLostWebGl = 0x9242;
  if (error != GL_NO_ERROR && error != ContextLostWebGl && !reportedGlError) {
    Debug::LogError("GL renderer: GL error " + std::to_string(error) + " while drawing a frame");
    reportedGlError = true;
  }
}

GLuint gl::RendererState::EnsureBackdrop() {
  const int w = std::max(1, screenWidth / 4), h = std::max(1, screenHeight / 4);
  if (backdrop.Framebuffer && backdrop.Width == w && backdrop.Height == h)
    return backdrop.Framebuffer;
  gl::EnsureTarget(backdrop, w, h, true, GL_RGBA8);
  if (!backdropDepth) glGenRenderbuffers(1, &backdropDepth);
  glBindRenderbuffer(GL_RENDERBUFFER, backdropDepth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, backdrop.Framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, backdropDepth);
  const bool complete = resources.TargetComplete(backdrop.Framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    FreeBackdrop();
    return 0;
  }
  return backdrop.Framebuffer;
}

void gl::RendererState::FreeBackdrop() {
  resources.TargetFreed(backdrop.Framebuffer);
  gl::FreeTarget(backdrop);
  if (backdropDepth) glDeleteRenderbuffers(1, &backdropDepth);
  backdropDepth = 0;
}

void gl::RendererState::FreeMultisample() {
  if (multisampleFramebuffer) glDeleteFramebuffers(1, &multisampleFramebuffer);
  if (multisampleColor) glDeleteRenderbuffers(1, &multisampleColor);
  if (multisampleDepth) glDeleteRenderbuffers(1, &multisampleDepth);
  multisampleFramebuffer = multisampleColor = multisampleDepth = 0;
  multisampleWidth = multisampleHeight = 0;
}

bool GlRenderer::Create() {
  gl::RendererState& s = *state;
  if (s.created) return true;
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version) {
    Debug::LogError("GL renderer: no current OpenGL ES context; create the window first");
    return false;
  }
  // What is asked of the driver comes first: once the programs are asked for, a question whose
  // answer waits for the driver (a browser's glGetError) would wait for them too.
  // Until the window reports a size, draw to the whole default framebuffer as GL first saw it.
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  if (viewport[2] > 0 && viewport[3] > 0) SetScreenSize(viewport[2], viewport[3]);
  s.deviceName = RendererName();
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
    Debug::LogError("GL renderer: set-up failed with GL error " + std::to_string(error));
    return false;
  }
  // A browser's GL says so in its version ("OpenGL ES 3.0 (WebGL 2.0 ...)").
  s.questionsWait = std::strstr(version, "WebGL") != nullptr;
  s.resources.DeferQuestions = s.questionsWait;
  s.MakeGpuObjects();
  s.created = true;
  const bool multisample =
      AntiAliasing == EAntiAliasing::MULTISAMPLE ||
      (AntiAliasing == EAntiAliasing::AUTO && !IsSoftwareRenderer(s.deviceName));
  s.samples = multisample ? std::min(4, static_cast<int>(maxSamples)) : 0;
  Debug::Log(std::string("GL renderer: ") + version + " on " + s.deviceName + ", " +
             (s.samples > 0 ? std::to_string(s.samples) + "x multisampling" : "no multisampling"));
  return true;
}

namespace {

/// The first blur batch that hides the whole screen (unclipped or clipped to all of it, faded in
/// fully) with nothing but interface batches before it; -1 when there is none.
int CoveringBlur(const FramePlan& plan, int width, int height) {
  for (std::size_t i = 0; i < plan.UI.size(); ++i) {
    const UIBatch& b = plan.UI[i];
    if (b.Kind != UIDrawCommand::EKind::BACKDROP_BLUR) continue;
    const bool whole = !b.Clipped || (b.Clip.X <= 0 && b.Clip.Y <= 0 &&
                                      b.Clip.X + b.Clip.Width >= static_cast<float>(width) &&
                                      b.Clip.Y + b.Clip.Height >= static_cast<float>(height));
    const bool opaque = gl::BlurOpacity(b.BlurFactor) >= 1.0f;
    return whole && opaque && width >= 4 && height >= 4 ? static_cast<int>(i) : -1;
  }
  return -1;
}

}  // namespace

void GlRenderer::RunStage(Scene& scene, float) {
  gl::RendererState& s = *state;
  if (!s.created || s.contextLost) return;
  if (!s.ProgramsBuilt()) {
    s.created = false;
    return;
  }
  s.drawCalls = 0;
  s.screenWidth = screenWidth;
  s.screenHeight = screenHeight;
  PlanFrame(scene, Settings, screenWidth, screenHeight, uiDrawList, plan);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Meshes wind counter-clockwise about their outward normal; the camera's view mirrors z (see
  // Camera::ViewMatrix), so on screen a front face turns clockwise.
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glDisable(GL_SCISSOR_TEST);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

  // A blur over the whole screen at full strength hides everything under it but its own
  // quarter-size copy: draw that part of the frame at a quarter of the size, straight into the
  // copy (a software renderer pays for every pixel; this is a sixteenth of them).
  s.coveringBlur = CoveringBlur(plan, screenWidth, screenHeight);
  const GLuint backdrop = s.coveringBlur >= 0 ? s.EnsureBackdrop() : 0;
  if (!backdrop) s.coveringBlur = -1;
  s.backdropHeld = backdrop && s.backdropDrawnFrame == s.frames - 1 &&
                   s.backdropDrawnWidth == s.backdrop.Width &&
                   s.backdropDrawnHeight == s.backdrop.Height;
  if (backdrop && !s.backdropHeld) {
    s.backdropDrawnFrame = s.frames;
    s.backdropDrawnWidth = s.backdrop.Width;
    s.backdropDrawnHeight = s.backdrop.Height;
  }
  s.sceneFramebuffer = backdrop ? backdrop : s.samples > 0 ? s.EnsureMultisample() : 0;
  s.sceneWidth = backdrop ? s.backdrop.Width : screenWidth;
  s.sceneHeight = backdrop ? s.backdrop.Height : screenHeight;
  if (!plan.ScreenCleared && !s.backdropHeld) {
    glBindFramebuffer(GL_FRAMEBUFFER, s.sceneFramebuffer);
    glViewport(0, 0, s.sceneWidth, s.sceneHeight);
    const Color& c = Settings.SkyHorizonColor;
    glClearColor(c.r, c.g, c.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (const CameraPass& pass : plan.Passes)
    if (pass.Target || !s.backdropHeld) s.DrawCameraPass(pass, Settings);

  if (s.sceneFramebuffer && !backdrop) {  // resolve the samples onto the screen
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.sceneFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, screenWidth, screenHeight, 0, 0, screenWidth, screenHeight,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }

  // The interface, over everything, unsampled.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, screenWidth, screenHeight);
  if (!plan.UI.empty() && uiDrawList) s.DrawInterface(plan, *uiDrawList);
  glBindVertexArray(0);
  glUseProgram(0);

  ++s.frames;
  s.CheckErrorsAndTargets();
  if (s.frames % gl::RendererState::CheckInterval == 0) s.resources.Sweep();

  s.frameDrawn = true;
  stats = {};
  stats.DrawCalls = s.drawCalls;
  stats.Triangles = plan.TriangleCount();
  stats.Passes = static_cast<int>(plan.Passes.size());
  for (const CameraPass& pass : plan.Passes) {
    stats.ItemsDrawn += static_cast<int>(pass.Opaque.size() + pass.Transparent.size());
    stats.ItemsCulled += pass.Culled;
  }
}

bool GlRenderer::ReadPixels(int x, int y, int width, int height,
                            std::vector<std::uint8_t>& rgbOut) {
  gl::RendererState& s = *state;
  rgbOut.clear();
  if (!s.created || !s.frameDrawn || width <= 0 || height <= 0) return false;
  rgbOut.assign(static_cast<std::size_t>(width) * height * 3, 0);  // outside the screen reads black
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + width, screenWidth), y1 = std::min(y + height, screenHeight);
  if (x1 <= x0 || y1 <= y0) return true;
  const int w = x1 - x0, h = y1 - y0;
  s.readScratch.resize(static_cast<std::size_t>(w) * h * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x0, y0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, s.readScratch.data());
  if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
    Debug::LogError("GL renderer: reading pixels failed with GL error " + std::to_string(error));
    rgbOut.clear();
    return false;
  }
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) {
      const std::uint8_t* from = &s.readScratch[(static_cast<std::size_t>(row) * w + col) * 4];
      std::uint8_t* to =
          &rgbOut[(static_cast<std::size_t>(row + y0 - y) * width + (col + x0 - x)) * 3];
      to[0] = from[0], to[1] = from[1], to[2] = from[2];
    }
  return true;
}
