// The desktop window (GLFW): a portrait window with an OpenGL ES 3.0 context over EGL, the mouse
// as the one finger, typed text for text inputs, and frame pacing from the Device's wishes.
// The application owns one; it is the frame stage for step 1 (input) and swaps after each frame.
#pragma once

#include <chrono>
#include <string>

#include "platform/device.h"
#include "platform/input.h"
#include "platform/render.h"
#include "platform/scene.h"

struct GLFWwindow;

struct WindowSettings {
  int Width = 540;  // screen coordinates; portrait by default
  int Height = 960;
  std::string Title = "Longshot";
  bool Resizable = true;
  bool Visible = true;
  /// Multisampling of the window's own framebuffer; 0 = off (dropped by itself if unsupported).
  /// Off by default: the GL renderer chooses anti-aliasing itself and reads the screen back for
  /// the backdrop blur, which a multisampled screen makes slow.
  int Samples = 0;
};

class GlfwWindow : public FrameStage {
 public:
  /// `input` receives the pointer, screen size and typed text; `device` (may be null) supplies
  /// VSyncCount and TargetFrameRate each frame. Both must outlive the window.
  explicit GlfwWindow(Input& input, const Device* device = nullptr);
  ~GlfwWindow() override;
  GlfwWindow(const GlfwWindow&) = delete;
  GlfwWindow& operator=(const GlfwWindow&) = delete;

  /// Connects to the display, as Create does first when this has not. Called before the process
  /// starts a second thread it costs half as much: the connection reads the input method's compose
  /// table a character at a time, and the C library locks each read once a second thread exists.
  /// False, with the reason logged, when there is no display.
  bool ConnectDisplay();
  /// Opens the window and makes its GL context current. False, with the reason logged, when there
  /// is no display or no OpenGL ES 3.0 over EGL.
  bool Create(const WindowSettings& settings = {});
  bool IsCreated() const { return window != nullptr; }

  /// Frame step 1 (after Input's frame began): polls events; the mouse's presses, releases and
  /// moves, the screen size and typed text go to the input as they come.
  void RunStage(Scene& scene, float deltaTime) override;
  /// Keeps `renderer`'s screen size equal to the framebuffer's (updated in RunStage).
  void AttachRenderer(Renderer* renderer) { attachedRenderer = renderer; }

  bool ShouldClose() const;
  void RequestClose();
  /// Shows the frame drawn, then paces: VSyncCount > 0 waits for that many refreshes;
  /// VSyncCount 0 with TargetFrameRate > 0 sleeps to that rate; with -1 to the display's refresh
  /// rate, so the loop never spins uncapped. The last frame before closing passes false: nothing
  /// follows it to wait for.
  void SwapBuffers(bool thenPace = true);
  /// Pacing used when no Device was given (benchmarks: SetFramePacing(0, 10000) runs flat out).
  void SetFramePacing(int vSyncCount, int targetFrameRate) {
    ownVSyncCount = vSyncCount;
    ownTargetFrameRate = targetFrameRate;
  }

  /// Benchmarks measure cost, not pacing: no vertical sync and no sleep, whatever the Device
  /// wishes.
  void SetUnpaced(bool unpaced) { this->unpaced = unpaced; }

  int FramebufferWidth() const;
  int FramebufferHeight() const;
  /// The display's refresh rate in Hz (60 when it does not say).
  int RefreshRate() const;
  /// Seconds since the window was created, from a steady clock (for the frame delta).
  double Time() const;

 private:
  static void OnMouseButton(GLFWwindow* window, int button, int action, int mods);
  static void OnCursorMove(GLFWwindow* window, double x, double y);
  static void OnChar(GLFWwindow* window, unsigned int codepoint);
  static void OnKey(GLFWwindow* window, int key, int scancode, int action, int mods);
  Vector2 PointerPixels() const;
  void Disconnect();

  Input& input;
  const Device* device;
  Renderer* attachedRenderer = nullptr;
  GLFWwindow* window = nullptr;
  bool connected = false;  // holds a share of GLFW, initialised while any window holds one
  int ownVSyncCount = 1;
  int ownTargetFrameRate = -1;
  int appliedSwapInterval = -1;
  std::chrono::steady_clock::time_point created;
  std::chrono::steady_clock::time_point lastSwap;
  bool swappedOnce = false;
  bool unpaced = false;
};
