/*
 * Runs a desktop window with an OpenGL ES context and turns GLFW's process-wide, callback-driven
 * API into per-frame input, screen size and pacing. Create takes a share of GLFW through
 * ConnectDisplay, opens the window and registers static callbacks that find their object through
 * the window's user pointer. Each frame then polls in RunStage, where those callbacks write to
 * `input`, and ends in SwapBuffers. The share count has no lock, and GLFW itself wants these calls
 * on the main thread.
 */
#include "platform/glfw/glfw_window.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <thread>

#include "platform/log.h"

namespace {
// GLFW is process-wide: it is initialised by the first window that connects and ended with the
// last.
int connectedWindows = 0;
// Cleared before each attempt to connect or open, so a failure message does not carry an error
// left by an earlier one.
std::string lastGlfwError;

void OnGlfwError(int code, const char* description) {
  lastGlfwError = std::string(description ? description : "unknown") + " (GLFW error " +
                  std::to_string(code) + ")";
}

// Picks the sequence length by range: U+20AC takes the three-byte branch and gives E2 82 AC.
// Surrogates and values from 0x110000 up give an empty string.
std::string Utf8(unsigned int codepoint) {
  std::string out;
  if (codepoint < 0x80) {
    out += static_cast<char>(codepoint);
  } else if (codepoint < 0x800) {
    out += static_cast<char>(0xC0 | (codepoint >> 6));
    out += static_cast<char>(0x80 | (codepoint & 0x3F));
  } else if (codepoint < 0x10000) {
    if (codepoint >= 0xD800 && codepoint <= 0xDFFF) return out;  // lone surrogates are not text
    out += static_cast<char>(0xE0 | (codepoint >> 12));
    out += static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codepoint & 0x3F));
  } else if (codepoint < 0x110000) {
    out += static_cast<char>(0xF0 | (codepoint >> 18));
    out += static_cast<char>(0x80 | ((codepoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codepoint & 0x3F));
  }
  return out;
}
}  // namespace

GlfwWindow::GlfwWindow(Input& in, const Device* dev)
    : input(in), device(dev), created(std::chrono::steady_clock::now()) {}

GlfwWindow::~GlfwWindow() {
  // The window goes before the share: the last Disconnect terminates GLFW, after which the handle
  // would no longer be valid.
  if (window) glfwDestroyWindow(window);
  window = nullptr;
  Disconnect();
}

bool GlfwWindow::ConnectDisplay() {
  if (connected) return true;
  // GLFW accepts an error callback before glfwInit, which is how a failed init gets its reason
  // into the log.
  glfwSetErrorCallback(OnGlfwError);
  lastGlfwError.clear();
  if (connectedWindows == 0 && !glfwInit()) {
    Debug::LogError("Window: no display to open a window on: " + lastGlfwError +
                    "; run with --headless, or under xvfb-run");
    return false;
  }
  // Counted only after GLFW is up, so a failed attempt leaves nothing to give back and can be
  // tried again.
  ++connectedWindows;
  connected = true;
  return true;
}

void GlfwWindow::Disconnect() {
  // Makes a second call harmless: a failed Create gives its share back here, and the destructor
  // calls again later.
  if (!connected) return;
  connected = false;
  if (--connectedWindows == 0) glfwTerminate();
}

bool GlfwWindow::Create(const WindowSettings& settings) {
  // An open window stays as it is; the new settings are not applied to it.
  if (window) return true;
  if (!ConnectDisplay()) return false;
  lastGlfwError.clear();
  const auto open = [&](int samples) {
    // Hints persist in GLFW between windows, so each attempt starts from the defaults.
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_SAMPLES, samples);
    glfwWindowHint(GLFW_RESIZABLE, settings.Resizable ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_VISIBLE, settings.Visible ? GLFW_TRUE : GLFW_FALSE);
    // GLFW rejects sizes below 1, hence the clamps.
    return glfwCreateWindow(std::max(settings.Width, 1), std::max(settings.Height, 1),
                            settings.Title.c_str(), nullptr, nullptr);
  };
  window = open(std::max(settings.Samples, 0));
  if (!window && settings.Samples > 0) window = open(0);  // some displays offer no multisampling
  if (!window) {
    Debug::LogError("Window: cannot open an OpenGL ES 3.0 window over EGL: " + lastGlfwError);
    Disconnect();
    return false;
  }
  // The context must be current on the thread that later calls SwapBuffers, because
  // glfwSwapInterval acts on the current context.
  glfwMakeContextCurrent(window);
  glfwSetWindowUserPointer(window, this);
  glfwSetMouseButtonCallback(window, OnMouseButton);
  glfwSetCursorPosCallback(window, OnCursorMove);
  glfwSetCharCallback(window, OnChar);
  glfwSetKeyCallback(window, OnKey);
  // SwapBuffers clamps its interval to 0 or more, so -1 matches none and the first swap has to set
  // it.
  appliedSwapInterval = -1;
  swappedOnce = false;
  input.SetScreenSize(FramebufferWidth(), FramebufferHeight());
  return true;
}

void GlfwWindow::RunStage(Scene&, float) {
  // Input's own stage began the frame; the mouse adds its events to whatever a script writes.
  if (!window) return;
  glfwPollEvents();  // button, motion and text callbacks land in `input` from here
  const int width = FramebufferWidth(), height = FramebufferHeight();
  if (width > 0 && height > 0) {  // a minimised window reports 0 x 0: keep the last size
    input.SetScreenSize(width, height);
    if (attachedRenderer) attachedRenderer->SetScreenSize(width, height);
  }
}

// Scales the cursor to framebuffer pixels and flips y to count from the bottom. With a 540 x 960
// window on a 1080 x 1920 framebuffer, cursor (100, 200) becomes (200, 1520). Needs an open
// window.
Vector2 GlfwWindow::PointerPixels() const {
  double x = 0, y = 0;
  glfwGetCursorPos(window, &x, &y);
  int windowWidth = 1, windowHeight = 1;
  glfwGetWindowSize(window, &windowWidth, &windowHeight);
  // Window coordinates are top-down and may differ from framebuffer pixels (high-density screens).
  const double sx = windowWidth > 0 ? static_cast<double>(FramebufferWidth()) / windowWidth : 1.0;
  const double sy =
      windowHeight > 0 ? static_cast<double>(FramebufferHeight()) / windowHeight : 1.0;
  return {static_cast<float>(x * sx), static_cast<float>(FramebufferHeight() - y * sy)};
}

void GlfwWindow::OnMouseButton(GLFWwindow* w, int button, int action, int) {
  auto* self = static_cast<GlfwWindow*>(glfwGetWindowUserPointer(w));
  if (!self || button != GLFW_MOUSE_BUTTON_LEFT) return;
  // Edges are recorded as they come, so a press and release inside one frame still count.
  self->input.SetPointer(action == GLFW_PRESS, self->PointerPixels(), EPointerSource::MOUSE);
}

void GlfwWindow::OnCursorMove(GLFWwindow* w, double, double) {
  if (auto* self = static_cast<GlfwWindow*>(glfwGetWindowUserPointer(w)))
    self->input.MovePointer(self->PointerPixels(), EPointerSource::MOUSE);
}

void GlfwWindow::OnChar(GLFWwindow* w, unsigned int codepoint) {
  if (auto* self = static_cast<GlfwWindow*>(glfwGetWindowUserPointer(w)))
    self->input.AddTypedText(Utf8(codepoint));
}

void GlfwWindow::OnKey(GLFWwindow* w, int key, int, int action, int) {
  auto* self = static_cast<GlfwWindow*>(glfwGetWindowUserPointer(w));
  // Backspace yields no character event, so it is taken from the key callback; accepting
  // GLFW_REPEAT lets a held key go on deleting.
  if (self && key == GLFW_KEY_BACKSPACE && (action == GLFW_PRESS || action == GLFW_REPEAT))
    self->input.AddBackspace();
}

// With no window open this is true, so a loop that tests it ends instead of spinning.
bool GlfwWindow::ShouldClose() const { return !window || glfwWindowShouldClose(window); }

void GlfwWindow::RequestClose() {
  if (window) glfwSetWindowShouldClose(window, GLFW_TRUE);
}

int GlfwWindow::FramebufferWidth() const {
  int w = 0, h = 0;
  if (window) glfwGetFramebufferSize(window, &w, &h);
  return w;
}

int GlfwWindow::FramebufferHeight() const {
  int w = 0, h = 0;
  if (window) glfwGetFramebufferSize(window, &w, &h);
  return h;
}

int GlfwWindow::RefreshRate() const {
  GLFWmonitor* monitor = window ? glfwGetPrimaryMonitor() : nullptr;
  const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
  // Kept above zero because SwapBuffers divides by it. The rate is the primary monitor's,
  // whichever one the window is on.
  return mode && mode->refreshRate > 0 ? mode->refreshRate : 60;
}

// Counts from the constructor, not from Create, so time spent opening the window is included.
double GlfwWindow::Time() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - created).count();
}

void GlfwWindow::SwapBuffers(bool thenPace) {
  if (!window) return;
  // The settings are read again at each swap, so a change in the Device takes effect on the next
  // frame. Unpaced overrides both sources.
  const int vSync = unpaced ? 0 : std::max(device ? device->VSyncCount : ownVSyncCount, 0);
  const int target = device ? device->TargetFrameRate : ownTargetFrameRate;
  if (vSync != appliedSwapInterval) {
    glfwSwapInterval(vSync);
    appliedSwapInterval = vSync;
  }
  glfwSwapBuffers(window);
  if (unpaced || !thenPace) return;

  // The frame period we want. With vertical sync the swap itself should wait; the sleep is only a
  // backstop for displays that ignore the swap interval (a virtual framebuffer), so it keeps a
  // margin.
  using Clock = std::chrono::steady_clock;
  double period = 0;
  double margin = 1.0;
  if (vSync > 0) {
    // For example, 2 refreshes at 60 Hz make a 33.3 ms period, and the margin lets the sleep end
    // at 31.7 ms, before the refresh the swap waits for.
    period = static_cast<double>(vSync) / RefreshRate();
    margin = 0.95;
  } else {
    period = 1.0 / (target > 0 ? target : RefreshRate());
  }
  const Clock::time_point now = Clock::now();
  // The first paced swap has no earlier one to measure from, so it only sets the baseline.
  if (swappedOnce) {
    const auto due = lastSwap + std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(period * margin));
    if (now < due) std::this_thread::sleep_until(due);
  }
  // Taken after the sleep and not from `due`, so a slow frame moves the schedule on instead of
  // being followed by a burst of short ones.
  lastSwap = Clock::now();
  swappedOnce = true;
}
