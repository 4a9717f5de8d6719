// The game in a browser (the WebAssembly build's main; empty in the native build): the same game
// world as the desktop window, on the page's canvas, with the settings in IndexedDB. The browser
// drives the frames (one call per animation frame); the game stops while the page is hidden or
// the browser has taken its WebGL context away, and takes up again from where it was, without a
// jump in time (a context given back is filled again first). The page names the game server
// (Module.backend: its `backend` query parameter or its setting); with one, the browser logs in
// as the development tools do, with this installation's stable identifier.
#ifdef __EMSCRIPTEN__

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/game_world.h"
#include "app/state_dump.h"
#include "platform/camera.h"
#include "platform/device.h"
#include "platform/gl/gl_renderer.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/numbers.h"
#include "platform/openal/openal_audio_device.h"
#include "platform/settings.h"
#include "platform/web/fetch_backend_client.h"
#include "platform/web/web_canvas.h"
#include "platform/web/web_haptics.h"
#include "platform/web/web_share_sheet.h"
#include "platform/web/web_storage.h"
#include "platform/web/web_text_entry.h"

EM_JS(void, TellPageFirstFrame, (), {
  if (Module.onFirstFrame) Module.onFirstFrame();
});
EM_JS(void, MarkStage, (const char* name), {
  if (Module.markStage) Module.markStage(UTF8ToString(name));
});
// The game server's address as the page gives it, or an empty string (malloc'ed; the caller frees).
// clang-format off
EM_JS(char*, PageBackendAddress, (), {
  var address = typeof Module.backend === "string" ? Module.backend.trim() : "";
  var size = lengthBytesUTF8(address) + 1;
  var text = _malloc(size);
  stringToUTF8(address, text, size);
  return text;
});
// clang-format on
EM_JS(void, TellPageProblem, (), {
  if (Module.onAbort) Module.onAbort();
});
// A context given back is empty: the GL layer's records of the objects lost with it are dropped
// (the renderer forgets their names and makes new ones), as are its cached strings and its own
// buffers, and any extensions it turned on are turned on again.
// clang-format off
EM_JS(void, RenewGlLayer, (), {
  if (typeof GL === "undefined" || !GL.currentContext) return;
  ["buffers", "programs", "framebuffers", "renderbuffers", "textures", "shaders", "vaos", "queries",
   "samplers", "transformFeedbacks", "syncs"].forEach(function(name) {
    var table = GL[name];
    if (table) for (var i = 0; i < table.length; ++i) table[i] = null;
  });
  GL.stringCache = {};
  GL.stringiCache = {};
  var context = GL.currentContext;
  if (context.clientBuffers && GL.generateTempBuffers) GL.generateTempBuffers(false, context);
  if (GL.initExtensions) {
    context.initExtensionsDone = false;
    GL.initExtensions(context);
  }
});
// clang-format on

namespace {

/// The page's game server, or empty (playing offline) when it names none or a malformed one.
std::string BackendAddress() {
  char* text = PageBackendAddress();
  std::string address = text ? text : "";
  std::free(text);
  if (!address.empty() && address.rfind("http://", 0) != 0 && address.rfind("https://", 0) != 0) {
    Debug::LogError("The page's backend address must start with http:// or https:// (got \"" +
                    address + "\"); playing offline");
    address.clear();
  }
  return address;
}

class WebApplication {
 public:
  WebApplication()
      : backendUrl(BackendAddress()),
        settings(WebStorage::DataFolder),
        device(settings, backendUrl.empty() ? Device::BuildPlatform() : ERuntimePlatform::EDITOR),
        canvas(input) {
    WebStorage::CopyAfterEverySave(settings);
    Random::Seed(static_cast<unsigned>(emscripten_get_now()));
    renderer = std::make_unique<GlRenderer>();
    if (!canvas.Create() || !renderer->Create()) return;
    canvas.AttachRenderer(renderer.get());
    canvas.FitToPage();
    input.SetScreenSize(canvas.DrawingWidth(), canvas.DrawingHeight());
    input.SetSafeArea(canvas.SafeArea());
    renderer->SetScreenSize(canvas.DrawingWidth(), canvas.DrawingHeight());
    canvas.SetOnHidden([this](bool hidden) { OnPageHidden(hidden); });
    canvas.SetOnContextLost([this](bool lost) { OnContextLost(lost); });

    GameWorldOptions options;
    options.ContentDirectory = LONGSHOT_CONTENT_DIR;
    options.Headless = false;
    options.InputSource = &canvas;
    options.Share = &share;
    options.AudioOutput = [] { return std::make_unique<OpenAlAudioDevice>(); };
    options.HapticsOutput = [] { return std::make_unique<WebHapticsDevice>(); };
    options.Sounds = ESoundMaking::OverFrames;  // no threads here; the first frame waits for none
    if (!backendUrl.empty()) {
      BackendClientSettings backend;
      backend.Url = backendUrl;
      backend.DevelopmentCustomId = device.UniqueIdentifier();
      options.MakeBackendClient = [backend](Scene& scene) -> std::unique_ptr<BackendClient> {
        return std::make_unique<FetchBackendClient>(scene, backend);
      };
    }
    MarkStage("window ready");
    world = std::make_unique<GameWorld>(settings, device, input, options);
    MarkStage("world ready");
    renderer->SetUIDrawList(&world->UI().DrawList());
    world->GetScene().AddStage(EFrameStage::RENDER, *renderer);
    world->GetScene().SetService<Renderer>(renderer.get());  // screen capture reads it
    textEntry = std::make_unique<WebTextEntry>(world->GetScene(), world->UI());
    ready = true;
  }
  ~WebApplication() {
    textEntry.reset();
    world.reset();
    renderer.reset();
  }
  WebApplication(const WebApplication&) = delete;
  WebApplication& operator=(const WebApplication&) = delete;

  bool IsReady() const { return ready; }

  /// One animation frame of the browser.
  void Frame() {
    const double now = emscripten_get_now() / 1000.0;
    // The first frame, and the first after the page shows again, take one 60th: the time spent
    // loading or hidden is not game time.
    const float delta = lastFrame < 0 ? 1.0f / 60.0f : static_cast<float>(now - lastFrame);
    lastFrame = now;
    if (::Camera* camera = world->Refs().MainCamera) camera->Aspect = input.Aspect();
    if (!firstFrameShown) MarkStage("first frame begins");
    world->GetScene().RunFrame(delta);
    if (!firstFrameShown) {
      firstFrameShown = true;
      TellPageFirstFrame();
    }
  }

  std::string State() { return DumpGameState(*world, renderer.get()).dump(); }

 private:
  void OnPageHidden(bool hidden) {
    pageHidden = hidden;
    if (hidden) WebStorage::CopyToBrowser();
    PauseOrResume();
  }

  // Without its context nothing can be drawn, and a game that went on unseen would play on
  // without the player: it waits, as when hidden, until the context is back and filled again.
  void OnContextLost(bool lost) {
    if (lost) {
      Debug::LogWarning("The browser took the game's WebGL context away; waiting for it to return");
      renderer->LoseContext();
    } else {
      RenewGlLayer();
      if (!renderer->RestoreContext()) TellPageProblem();
    }
    contextLost = lost;
    PauseOrResume();
  }

  /// Frames run while the page shows and the context is there, and take up again without a jump.
  void PauseOrResume() {
    const bool pause = pageHidden || contextLost;
    if (pause == paused) return;
    paused = pause;
    if (pause) {
      emscripten_pause_main_loop();
    } else {
      lastFrame = -1;
      emscripten_resume_main_loop();
    }
  }

  std::string backendUrl;
  StoredSettings settings;
  Device device;
  Input input;
  WebCanvas canvas;  // destroyed after the renderer and the world
  WebShareSheet share;
  std::unique_ptr<GlRenderer> renderer;
  std::unique_ptr<GameWorld> world;
  std::unique_ptr<WebTextEntry> textEntry;  // the phone's keyboard for the world's text fields
  bool ready = false;
  bool firstFrameShown = false;
  bool pageHidden = false, contextLost = false, paused = false;
  double lastFrame = -1;
};

// The page calls into the game between frames, and the frame loop outlives main(): the one
// application lives from main() to the page's end.
WebApplication* application = nullptr;
std::string lastState;

void RunFrame() { application->Frame(); }
}  // namespace

/// The game's state JSON for the page (its tests); valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* longshot_dump_state() {
  lastState = application && application->IsReady() ? application->State() : "{}";
  return lastState.c_str();
}

int main() {
  MarkStage("main");
  application = new WebApplication();
  if (!application->IsReady()) {
    Debug::LogError("The game cannot start in this browser");
    TellPageProblem();
    return 1;
  }
  emscripten_set_main_loop(RunFrame, 0, true);
  return 0;
}

#endif  // __EMSCRIPTEN__
