// Singletons: lookup, lazy creation, re-lookup after destruction, last-created-wins, and the
// controller's warning when a screen is initialised without it.
#include "core/singleton.h"

#include <gtest/gtest.h>

#include "core/game_behaviour.h"
#include "game/game_controller.h"

namespace {

// Keeps the inherited OnCreate, so it registers itself when it is created in play mode; Hub below
// replaces that step.
struct Service : Code::Game::Util::Singleton<Service> {};

/// Never registers at creation, like the GameController: found by search on first use.
struct Hub : Code::Game::Util::Singleton<Hub> {
  void OnCreate() override {}
};

// Looks up the Hub during its own creation step, the moment at which a lookup could wrongly make a
// second one.
struct Reader : Behaviour {
  void OnCreate() override { found = &Hub::Instance(); }
  Hub* found = nullptr;
};

TEST(SingletonTest, InstanceCreatesOneObjectWhenNoneExists) {
  Scene scene;
  Service& first = Service::Instance();
  // The second lookup must return the same object, not create another; the single root below
  // confirms it.
  EXPECT_EQ(&Service::Instance(), &first);
  EXPECT_EQ(scene.Roots().size(), 1u);
  EXPECT_EQ(first.Name(), "New Game Object");
}

TEST(SingletonTest, ADestroyedInstanceIsReplacedBySearchThenByCreation) {
  Scene scene;
  Service& a = scene.CreateObject("a").AddComponent<Service>();
  Service& b = scene.CreateObject("b").AddComponent<Service>();
  EXPECT_EQ(&Service::Instance(), &b) << "the last created wins";
  EXPECT_TRUE(a.IsAlive()) << "and the first is left alone";

  scene.Destroy(b.gameObject());
  // A frame is run after Destroy so that the removal has been carried out before the next lookup.
  scene.RunFrame(0.016f);
  EXPECT_EQ(&Service::Instance(), &a) << "found by searching the scene";

  scene.Destroy(a.gameObject());
  scene.RunFrame(0.016f);
  Service& made = Service::Instance();
  // The name shows that the object is new, as the test named its own two "a" and "b".
  EXPECT_EQ(made.Name(), "New Game Object");
}

// Hub never registers, so Instance must fall back to searching the scene, and that search has to
// find a component added in the same load.
TEST(SingletonTest, AnUnregisteredSingletonIsFoundFromAnotherCreationStep) {
  Scene scene;
  scene.BeginLoad();
  Hub& hub = scene.CreateObject("hub").AddComponent<Hub>();
  Reader& reader = scene.CreateObject("reader").AddComponent<Reader>();
  scene.EndLoad();
  EXPECT_EQ(reader.found, &hub);
  EXPECT_EQ(scene.Roots().size(), 2u) << "no extra object was made";
}

TEST(SingletonTest, NoRegistrationOutsidePlayMode) {
  Scene scene;
  scene.SetPlaying(false);
  scene.CreateObject("s").AddComponent<Service>();
  // Registered only reports what is there. Instance would create an object when it finds none and
  // so could not show that nothing was registered.
  EXPECT_EQ(Service::Registered(), nullptr);
}

// Counts the calls, so the test can tell one initialization from none or two.
struct Screen : Code::Game::Base::GameBehaviour {
  void OnInitialize() override { ++initialized; }
  int initialized = 0;
};

TEST(GameBehaviourTest, InitializeWithoutAControllerWarnsAndStillInitializes) {
  Scene scene;
  Screen& screen = scene.CreateObject("Panel").AddComponent<Screen>();
  LogCapture log;
  Debug::SetEcho(false);
  screen.Initialize(nullptr);
  Debug::SetEcho(true);
  // The whole message is compared, with the object's name joined directly to the word after it, so
  // a change in its spacing fails here.
  EXPECT_TRUE(log.Contains("Initializing: Panelbut GameController == null", ELogLevel::WARNING));
  EXPECT_EQ(screen.initialized, 1);
}

}  // namespace
