// The scene model and the frame order: life-cycle steps, activation, search, deferred destruction.
#include "platform/scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// Records every step it receives into a shared journal, tagged with its object's name.
struct Recorder : Behaviour {
  // Holds a reference, so the vector must outlive the behaviour: OnDestroy still appends to it
  // when the scene is torn down.
  explicit Recorder(std::vector<std::string>& j) : journal(j) {}
  // Joins the object's name and the step, so the Update of "a" becomes "a.update". The tests
  // compare whole journals, which checks the order of steps and the absence of others at once.
  void Note(const char* step) { journal.push_back(Name() + "." + step); }
  void OnCreate() override { Note("create"); }
  void OnEnable() override { Note("enable"); }
  void OnDisable() override { Note("disable"); }
  void Start() override { Note("start"); }
  void Update() override { Note("update"); }
  void FixedUpdate() override { Note("fixed"); }
  void LateUpdate() override { Note("late"); }
  void OnDestroy() override { Note("destroy"); }
  std::vector<std::string>& journal;
};

// Overrides no step, so it adds nothing to a journal and serves as a plain type to search for.
struct Marker : Behaviour {};

class SceneTest : public ::testing::Test {
 protected:
  std::vector<std::string> journal;  // outlives the scene, whose teardown still reports
  // Members are destroyed in reverse order of declaration, so this has to stay below the journal.
  Scene scene;
};

TEST_F(SceneTest, StepsRunInTheDocumentedOrder) {
  GameObject& a = scene.CreateObject("a");
  a.AddComponent<Recorder>(journal);
  EXPECT_EQ(journal, (std::vector<std::string>{"a.create", "a.enable"}));  // inside AddComponent

  journal.clear();
  scene.RunFrame(0.02f);  // exactly one fixed step
  // The frame is long enough for a fixed step, yet "a.fixed" is missing because the behaviour had
  // not started when the fixed steps ran.
  EXPECT_EQ(journal, (std::vector<std::string>{"a.start", "a.update", "a.late"}))
      << "no step of a behaviour comes before its start, not even the fixed step of its first "
         "frame";
  journal.clear();
  scene.RunFrame(0.02f);
  EXPECT_EQ(journal, (std::vector<std::string>{"a.fixed", "a.update", "a.late"}));
}

TEST_F(SceneTest, FixedStepsFollowTheAccumulatorAndTheClamp) {
  GameObject& a = scene.CreateObject("a");
  a.AddComponent<Recorder>(journal);
  // Counts since the last clear(), because it reads the journal by reference at each call.
  const auto fixedCount = [&] { return std::count(journal.begin(), journal.end(), "a.fixed"); };

  // With a fixed step of 0.02 s the sums are 0.001, 0.011 and 0.021, so the third frame brings the
  // first step and leaves 0.001 over. The odd start keeps the sums off the exact multiples, where
  // float rounding could tip the count.
  scene.RunFrame(0.001f);  // starts it; the accumulator holds 0.001 s
  scene.RunFrame(0.01f);
  EXPECT_EQ(fixedCount(), 0);
  scene.RunFrame(0.01f);
  EXPECT_EQ(fixedCount(), 1);
  journal.clear();
  // The clamped 0.1 s and the 0.001 s left over make 0.101 s, which holds five steps of 0.02 s.
  scene.RunFrame(5.0f);  // a stall: clamped to 0.1 s, so five steps and not 250
  EXPECT_EQ(fixedCount(), 5);
  EXPECT_FLOAT_EQ(scene.Time().DeltaTime, 0.1f);
}

TEST_F(SceneTest, TimeScaleScalesGameTime) {
  scene.Time().TimeScale = 0.5f;
  scene.RunFrame(0.1f);
  EXPECT_FLOAT_EQ(scene.Time().DeltaTime, 0.05f);
  // One frame has run, so the total equals its scaled delta. As a float that is about
  // 0.0500000007, some 7e-10 off, which the tolerance of 1e-9 still accepts.
  EXPECT_NEAR(scene.Time().Time, 0.05, 1e-9);
}

TEST_F(SceneTest, ObjectsMadeDuringAFrameActFromTheNext) {
  // Adds an object from inside Update, while the scene is busy running that very step.
  struct Spawner : Behaviour {
    explicit Spawner(std::vector<std::string>& j) : journal(j) {}
    void Update() override {
      // Creation and enabling run inside AddComponent even in mid-frame, but start and update
      // wait. The flag keeps later frames from adding another "b".
      if (!spawned) scene().CreateObject("b").AddComponent<Recorder>(journal);
      spawned = true;
    }
    std::vector<std::string>& journal;
    bool spawned = false;
  };
  scene.CreateObject("a").AddComponent<Spawner>(journal);
  scene.RunFrame(0.016f);
  EXPECT_EQ(journal, (std::vector<std::string>{"b.create", "b.enable"}));
  journal.clear();
  // The two frames add up to 0.032 s, so a fixed step falls in this one. "b" does not get it,
  // since it starts later in the same frame.
  scene.RunFrame(0.016f);
  EXPECT_EQ(journal, (std::vector<std::string>{"b.start", "b.update", "b.late"}));
}

TEST_F(SceneTest, InactiveObjectsWaitForCreationAndSkipSteps) {
  GameObject& parent = scene.CreateObject("p");
  GameObject& child = scene.CreateObject("c", &parent.transform());
  // Must come before AddComponent: on an active object OnCreate and OnEnable would run at once.
  parent.SetActive(false);
  child.AddComponent<Recorder>(journal);
  scene.RunFrame(0.02f);
  EXPECT_TRUE(journal.empty());

  // Switching the parent on makes up the child's held-back creation immediately, with no frame in
  // between.
  parent.SetActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"c.create", "c.enable"}));
  journal.clear();
  // This is where the one "c.disable" comes from. Disabling follows the state in the hierarchy,
  // which goes from active to inactive here and does not change again when the parent follows.
  child.SetActive(false);
  parent.SetActive(false);  // the child is inactive itself: no second disable
  EXPECT_EQ(journal, (std::vector<std::string>{"c.disable"}));
}

// An object is active in the hierarchy when it and all its ancestors are switched on. The test
// changes each part of that rule in turn: the parent by a move, the object's own switch, and an
// ancestor's switch.
TEST_F(SceneTest, ActivationFollowsTheParentsThroughMovesAndNesting) {
  GameObject& off = scene.CreateObject("off");
  off.SetActive(false);
  GameObject& on = scene.CreateObject("on");
  GameObject& child = scene.CreateObject("child", &on.transform());
  GameObject& grandchild = scene.CreateObject("grandchild", &child.transform());
  GameObject& late = scene.CreateObject("late", &off.transform());  // made under an inactive one
  EXPECT_FALSE(late.ActiveInHierarchy());
  EXPECT_TRUE(grandchild.ActiveInHierarchy());

  // The grandchild is not touched itself, so the new state has to travel down the whole moved
  // subtree.
  child.transform().SetParent(&off.transform());
  EXPECT_FALSE(grandchild.ActiveInHierarchy()) << "moved under an inactive parent";
  grandchild.SetActive(false);
  // The child's own switch was on all along, so it comes back with its parent, while the
  // grandchild stays off by its own switch.
  off.SetActive(true);
  EXPECT_TRUE(child.ActiveInHierarchy());
  EXPECT_FALSE(grandchild.ActiveInHierarchy()) << "inactive itself";
  grandchild.SetActive(true);
  EXPECT_TRUE(grandchild.ActiveInHierarchy());
  on.SetActive(false);
  EXPECT_TRUE(grandchild.ActiveInHierarchy()) << "no longer under the one switched off";
  // Moves straight from an active parent to an inactive one, which must take effect without any
  // SetActive call.
  grandchild.transform().SetParent(&on.transform());
  EXPECT_FALSE(grandchild.ActiveInHierarchy());
}

TEST_F(SceneTest, EachStepReachesEveryKindThatHasItInCreationOrder) {
  struct LateOnly : Behaviour {
    explicit LateOnly(std::vector<std::string>& j) : journal(j) {}
    void LateUpdate() override { journal.push_back(Name() + ".late"); }
    std::vector<std::string>& journal;
  };
  class OutOfReach : public Behaviour {  // its step is private: it still runs
   public:
    explicit OutOfReach(std::vector<std::string>& j) : journal(j) {}

   private:
    // Access is checked against the type a call is made through, so a call through the base still
    // reaches this private override.
    void Update() override { journal.push_back(Name() + ".update"); }
    std::vector<std::string>& journal;
  };
  // Declares no step itself, so a check that looked just at members declared in the class would
  // miss what it has from its base.
  struct Inherited : Recorder {  // takes its steps from its base
    using Recorder::Recorder;
  };
  scene.CreateObject("a").AddComponent<Recorder>(journal);
  scene.CreateObject("b").AddComponent<LateOnly>(journal);
  scene.CreateObject("c").AddComponent<OutOfReach>(journal);
  scene.CreateObject("d").AddComponent<Inherited>(journal);
  scene.CreateObject("e").AddComponent<Marker>();
  // Starts everything and leaves 0.01 s in the accumulator. The next frame fills it up to one step
  // of 0.02 s.
  scene.RunFrame(0.01f);
  journal.clear();
  scene.RunFrame(0.01f);  // two fixed steps in all: the first in this frame
  // The list is ordered by step first and by creation within a step, so "a.late" comes after
  // "d.update". "b" appears just once, and "e" with its Marker not at all.
  EXPECT_EQ(journal, (std::vector<std::string>{"a.fixed", "d.fixed", "a.update", "c.update",
                                               "d.update", "a.late", "b.late", "d.late"}));
}

TEST_F(SceneTest, DestructionIsDeferredToTheEndOfTheFrame) {
  GameObject& a = scene.CreateObject("a");
  GameObject& child = scene.CreateObject("child", &a.transform());
  Recorder& r = child.AddComponent<Recorder>(journal);
  // Both handles are taken before the destruction, one on the object destroyed and one on a
  // behaviour of its child, to show that the whole subtree goes.
  Handle<GameObject> handle(a);
  Handle<Recorder> childBehaviour(r);
  scene.RunFrame(0.016f);
  journal.clear();

  // Called between frames, so the objects live until the end of the next RunFrame.
  scene.Destroy(a);
  EXPECT_TRUE(handle) << "still alive until the end of the frame";
  EXPECT_EQ(scene.Find("a"), nullptr) << "but no longer found";
  scene.RunFrame(0.016f);
  EXPECT_FALSE(handle);
  EXPECT_FALSE(childBehaviour);
  // Disable comes before destroy. The frame reaches 0.032 s in all and would hold a fixed step,
  // which the queued behaviour does not get either.
  EXPECT_EQ(journal, (std::vector<std::string>{"child.disable", "child.destroy"}))
      << "a queued behaviour takes no more frame steps";
  EXPECT_TRUE(scene.Roots().empty());
}

TEST_F(SceneTest, HandlesStaySafeAfterTheSceneIsGone) {
  Handle<GameObject> handle;
  {
    // A new scene takes over as the active one, and its end gives the role back to the fixture's
    // scene.
    Scene inner;
    handle = &inner.CreateObject("x");
    EXPECT_EQ(Scene::Active(), &inner);
  }
  // The object and its scene are both gone here, so the handle must learn of that without touching
  // either.
  EXPECT_FALSE(handle);
  EXPECT_EQ(Scene::Active(), &scene);
}

TEST_F(SceneTest, SearchWalksActiveObjectsInSceneOrder) {
  GameObject& first = scene.CreateObject("first");
  GameObject& nested = scene.CreateObject("nested", &first.transform());
  GameObject& second = scene.CreateObject("second");
  Marker& nestedMarker = nested.AddComponent<Marker>();
  Marker& secondMarker = second.AddComponent<Marker>();

  EXPECT_EQ(scene.FindObjectOfType<Marker>(), &nestedMarker)
      << "depth first: the nested one comes first";
  EXPECT_EQ(scene.FindObjectsOfType<Marker>(),
            (std::vector<Marker*>{&nestedMarker, &secondMarker}));
  // Switching off the first root also hides the marker on its child, so the search moves on to the
  // second root.
  first.SetActive(false);
  EXPECT_EQ(scene.FindObjectOfType<Marker>(), &secondMarker);
  second.SetActive(false);
  EXPECT_EQ(scene.FindObjectOfType<Marker>(), nullptr);
}

// A world position is the local one scaled, then rotated, then moved by the parent: (0, 0, 1)
// becomes (0, 0, 2), then (2, 0, 0), then (12, 0, 0).
TEST_F(SceneTest, TransformsComposeThroughParents) {
  GameObject& parent = scene.CreateObject("parent");
  GameObject& child = scene.CreateObject("child", &parent.transform());
  parent.transform().SetLocalPosition({10, 0, 0});
  parent.transform().SetLocalRotation(Quaternion::AngleAxis(90, Vector3::Up()));
  parent.transform().SetLocalScale({2, 2, 2});
  child.transform().SetLocalPosition({0, 0, 1});

  const Vector3 world = child.transform().Position();
  EXPECT_NEAR(world.x, 12, 1e-5);  // +z turned by 90 degrees about y is +x, doubled by the scale
  EXPECT_NEAR(world.z, 0, 1e-5);

  // Takes a world position and has to undo the parent's transform to store it: (0, 5, 0) less (10,
  // 0, 0), turned back and halved, is the local (0, 2.5, -5).
  child.transform().SetPosition({0, 5, 0});
  EXPECT_NEAR(child.transform().Position().y, 5, 1e-5);

  child.transform().SetParent(nullptr);  // keeps its world pose
  EXPECT_NEAR(child.transform().Position().y, 5, 1e-5);
  // Without a parent the factor of 2 has to sit in the child's own scale, or its size would jump
  // on detaching.
  EXPECT_NEAR(child.transform().LossyScale().x, 2, 1e-5);
  EXPECT_EQ(scene.Roots().size(), 2u);
}

TEST_F(SceneTest, ChildrenKeepTheirOrderAndLayersHaveNames) {
  GameObject& parent = scene.CreateObject("parent");
  // Children are appended, so "x", "y" and "z" get the sibling indices 0, 1 and 2.
  for (const char* name : {"x", "y", "z"}) scene.CreateObject(name, &parent.transform());
  EXPECT_EQ(parent.transform().GetChild(1).gameObject().Name(), "y");
  EXPECT_EQ(parent.transform().Find("z")->SiblingIndex(), 2);

  // Defining a name again gives the number it already has, so callers need not check first. An
  // unknown name gives -1.
  const int body = scene.DefineLayer("Body");
  EXPECT_EQ(scene.DefineLayer("Body"), body);
  EXPECT_EQ(scene.NameToLayer("Body"), body);
  EXPECT_EQ(scene.NameToLayer("Nope"), -1);
  EXPECT_EQ(scene.LayerToName(0), "Default");
}

TEST_F(SceneTest, TemplatesBuildFreshTrees) {
  // A template is a function that builds a tree in the scene it is given and returns the root,
  // which Instantiate then places.
  const SceneTemplate segment = [](Scene& s) -> GameObject& {
    GameObject& root = s.CreateObject("Segment");
    s.CreateObject("SpawnPoint", &root.transform()).transform().SetLocalPosition({0, 0, 100});
    return root;
  };
  GameObject& holder = scene.CreateObject("Holder");
  GameObject& a = scene.Instantiate(segment, {0, 0, 0}, {}, &holder.transform());
  GameObject& b = scene.Instantiate(segment, {0, 0, 100}, {}, &holder.transform());
  EXPECT_NE(&a, &b);
  EXPECT_EQ(holder.transform().ChildCount(), 2);
  // The root of "b" stands at z 100 and its spawn point 100 further on, which makes 200. The
  // search under "b" must not find the one in "a".
  EXPECT_NEAR(b.transform().Find("SpawnPoint")->Position().z, 200, 1e-4);
}

}  // namespace

namespace {
TEST(SceneLoadTest, CreationStepsWaitUntilTheWholeSceneIsLoaded) {
  std::vector<std::string> journal;
  Scene scene;
  // Holds back the creation steps until EndLoad, so that no OnCreate runs while part of the scene
  // is still to be made.
  scene.BeginLoad();
  scene.CreateObject("a").AddComponent<Recorder>(journal);
  scene.CreateObject("b").AddComponent<Recorder>(journal);
  EXPECT_TRUE(journal.empty());
  scene.EndLoad();
  // Each object is created and enabled before the next one is created, not all creations first and
  // then all enables.
  EXPECT_EQ(journal, (std::vector<std::string>{"a.create", "a.enable", "b.create", "b.enable"}));
}

TEST(SceneLoadTest, ServicesAreFoundByType) {
  Scene scene;
  int counter = 0;
  EXPECT_EQ(scene.TryService<int>(), nullptr);
  // The type of the pointer is the key, and the scene hands back the same address, so the object
  // stays with the caller.
  scene.SetService(&counter);
  EXPECT_EQ(scene.TryService<int>(), &counter);
}

// RequireService puts this text into its message when the type has one. Unhinted has none and gets
// a general sentence.
struct Wanted {
  static constexpr const char* MissingServiceHint = "make a Wanted for the scene first";
};
struct Unhinted {};

TEST(SceneLoadTest, ARequiredServiceThatIsMissingStopsWithWhatToAdd) {
  Scene scene;
  EXPECT_EQ(scene.TryService<Wanted>(), nullptr);
  // The statement runs in a child process, so the scene here goes on unharmed. The ".*" leaves
  // room for whatever stands before the bare type name.
  EXPECT_DEATH(scene.RequireService<Wanted>(), "No .*Wanted service on this scene: make a Wanted");
  EXPECT_DEATH(scene.RequireService<Unhinted>(), "No .*Unhinted service.*construct one");
  Wanted wanted;
  scene.SetService(&wanted);
  EXPECT_EQ(&scene.RequireService<Wanted>(), &wanted);
  EXPECT_EQ(scene.TryService<Wanted>(), &wanted);
}

/// Appends its tag to a shared list each time its stage runs.
struct TaggedStage : FrameStage {
  // Holds a reference to the log, so stages that share one string record their order relative to
  // each other.
  TaggedStage(std::string& l, char t) : log(l), tag(t) {}
  void RunStage(Scene&, float) override { log += tag; }
  std::string& log;
  char tag;
};

TEST(SceneStageTest, StagesRunByTheirOrderThenAsAddedAndOnceEach) {
  Scene scene;
  std::string log;
  TaggedStage last{log, 'z'}, first{log, 'a'}, normal1{log, '1'}, normal2{log, '2'};
  // The stages are added out of order on purpose: "a" before "z" comes from StageOrder, and "1"
  // before "2" from the order of adding.
  scene.AddStage(EFrameStage::INPUT, last, StageOrder::Last);
  scene.AddStage(EFrameStage::INPUT, normal1);
  scene.AddStage(EFrameStage::INPUT, first, StageOrder::First);
  scene.AddStage(EFrameStage::INPUT, normal2);
  // If this second call were obeyed, "1" would run twice or move up among the first ones, and the
  // log would differ from "a12z".
  scene.AddStage(EFrameStage::INPUT, normal1, StageOrder::First);  // already there: keeps its place
  scene.RunFrame(0.01f);
  EXPECT_EQ(log, "a12z");
  scene.RemoveStage(normal1);
  log.clear();
  scene.RunFrame(0.01f);
  EXPECT_EQ(log, "a2z");
}
}  // namespace
