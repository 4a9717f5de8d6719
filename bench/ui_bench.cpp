// Cost of the interface toolkit's frame work on a menu-like tree: a layout pass, the render stage
// (layout and draw list) when nothing changed, when one fitted text changes every frame (a live
// read-out) and when the whole screen fades (its group's alpha), and a hit test (which lays out
// first, as the queries do). Trees of about 100 and 200 nodes: a screen with a header, currency
// rows, a grid of buttons, a carousel of item cards and toggles. Prints time per call, node, quad
// and command counts, the nodes placed and draw blocks made in the last call, and heap allocations
// per call in the steady state (the budget is none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui.h"

// Every heap allocation of the program is counted, so a benchmark can report those of its loop.
namespace {
// Only ever rises, so a measurement is the difference between two readings; atomic because
// operator new may run on any thread.
std::atomic<long long> allocations{0};
// malloc(0) may return null, which operator new below would take for exhaustion and throw, so an
// empty request asks for one byte.
[[gnu::noinline]] void* Allocate(std::size_t size) {
  ++allocations;
  return std::malloc(size ? size : 1);
}
[[gnu::noinline]] void Release(void* p) { std::free(p); }
}  // namespace

// The default array and nothrow forms of new end up here as well, so they are counted; direct
// calls to malloc are not.
void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }

namespace {

// The tree the benchmarks below share. Members are built in declaration order, so scene and input
// must stay above ui, which is constructed from both.
struct Menu {
  Scene scene;
  Input input;
  UISystem ui{scene, input};

  RectTransform& Node(RectTransform& parent, const std::string& name, Vector2 size,
                      Vector2 at = {}) {
    RectTransform& r = CreateUIObject(scene, name, &parent);
    r.SetSizeDelta(size);
    r.SetAnchoredPosition(at);
    return r;
  }
  Text& Label(RectTransform& parent, const std::string& text, float size, Vector2 box) {
    Text& t = Node(parent, "Label", box).gameObject().AddComponent<Text>(text, size);
    t.OutlineWidth = 2;
    return t;
  }
  void ButtonWithLabel(RectTransform& parent, const std::string& name, Vector2 at) {
    RectTransform& r = Node(parent, name, {300, 120}, at);
    r.gameObject().AddComponent<Image>(ui.Sprites().RoundedRect(28), Color::FromHex(0x2FB344));
    r.gameObject().AddComponent<Button>();
    Label(r, name, 44, {280, 100});
    Node(r, "Icon", {64, 64}, {-110, 0})
        .gameObject()
        .AddComponent<Image>(ui.Sprites().Icon(EIcon::PLAY));
  }

  /// One screen of about 100 nodes.
  void Screen(RectTransform& canvas, const std::string& name) {
    // With the panel itself, a screen comes to 96 nodes: 1 title, 2 currency rows of 3, 6 buttons
    // of 3, the carousel's view and content, 20 cards of 3 and 4 toggles of 2.
    RectTransform& panel = Node(canvas, name, {0, 0});
    panel.Stretch();
    // BM_RenderStageFading finds this group by its type and changes its alpha.
    panel.gameObject().AddComponent<CanvasGroup>();
    panel.gameObject().AddComponent<GraphicRaycaster>();
    panel.gameObject().AddComponent<Image>(ui.Sprites().RoundedRect(40),
                                           Color(0.1f, 0.14f, 0.25f, 0.85f));
    panel.gameObject().AddComponent<BlurEffect>().BlurFactor = 0.6f;
    Label(panel, "LONGSHOT", 96, {900, 140})
        .gameObject()
        .GetComponent<RectTransform>()
        ->SetAnchoredPosition({0, 800});
    for (int i = 0; i < 2; ++i) {
      RectTransform& row = Node(panel, "Currency", {10, 90}, {-300 + 600.0f * i, 680});
      row.gameObject().AddComponent<HorizontalLayoutGroup>().Spacing = 12;
      row.gameObject().AddComponent<ContentSizeFitter>();
      Node(row, "Coin", {72, 72}).gameObject().AddComponent<Image>(ui.Sprites().Icon(EIcon::COIN));
      RectTransform& amount = Node(row, "Amount", {10, 90});
      // BM_RenderStageTextChanging searches for exactly this string; if the two differ, its
      // pointer stays null and is then dereferenced. Change both together.
      amount.gameObject().AddComponent<Text>("12,345", 56);
      amount.gameObject().AddComponent<ContentSizeFitter>();
    }
    // Two columns, three rows: i % 2 picks x (-170 or 170) and the integer division i / 2 picks
    // the row, so button 3 sits at (170, 250).
    for (int i = 0; i < 6; ++i)
      ButtonWithLabel(panel, "Button" + std::to_string(i),
                      {-170 + 340.0f * (i % 2), 400 - 150.0f * (i / 2)});
    RectTransform& view = Node(panel, "Carousel", {1000, 320}, {0, -150});
    auto& scroll = view.gameObject().AddComponent<ScrollRect>();
    RectTransform& content = Node(view, "Content", {10, 300});
    // Anchors and pivot share the left edge, so the content extends to the right as it widens.
    // Twenty cards of 240 with 19 gaps of 20 need 5180 units against a view of 1000, so most cards
    // lie outside it.
    content.SetAnchors({0, 0.5f}, {0, 0.5f});
    content.SetPivot({0, 0.5f});
    content.gameObject().AddComponent<HorizontalLayoutGroup>().Spacing = 20;
    content.gameObject().AddComponent<ContentSizeFitter>();
    scroll.Content = &content;
    for (int i = 0; i < 20; ++i) {
      RectTransform& card = Node(content, "Item" + std::to_string(i), {240, 300});
      card.gameObject().AddComponent<Image>(ui.Sprites().RoundedRect(24), Color::FromHex(0xF4F4F8));
      card.gameObject().AddComponent<Button>();
      Node(card, "Picture", {160, 160}, {0, 40})
          .gameObject()
          .AddComponent<Image>(ui.Sprites().Icon(EIcon::STAR));
      Label(card, "ITEM " + std::to_string(i), 36, {220, 60})
          .gameObject()
          .GetComponent<RectTransform>()
          ->SetAnchoredPosition({0, -100});
    }
    // Stacked downwards in steps of 110, from y = -450 to -780.
    for (int i = 0; i < 4; ++i) {
      RectTransform& toggle =
          Node(panel, "Toggle" + std::to_string(i), {420, 90}, {0, -450 - 110.0f * i});
      toggle.gameObject().AddComponent<Image>(ui.Sprites().Circle(90), Color::FromHex(0x3A7BD5));
      toggle.gameObject().AddComponent<Button>();
      Label(toggle, "SOUND ON", 40, {400, 80});
    }
  }

  explicit Menu(int screens) {
    Debug::SetEcho(false);
    input.SetScreenSize(1080, 2340);
    RectTransform& canvas = *Canvas::Create(scene, "Canvas", 0, 0.4f).GetComponent<RectTransform>();
    // All screens go on the same canvas, each stretched over it, so a second one doubles the tree
    // and overlaps the first.
    for (int s = 0; s < screens; ++s) Screen(canvas, "Screen" + std::to_string(s));
    ui.RenderStage().RunStage(scene, 1.0f / 60);  // rasterises the glyphs once
  }
};

// Call it straight after the timed loop: the stats describe the last pass only, while
// allocationsBefore must be read just before the loop. kAvgIterations divides the difference by
// the iteration count, so 600 allocations in 300 iterations show as 2.
void Report(benchmark::State& state, Menu& menu, long long allocationsBefore) {
  const UISystem::FrameStats& stats = menu.ui.Stats();
  state.counters["nodes"] = stats.Nodes;
  state.counters["quads"] = static_cast<double>(stats.Quads);
  state.counters["commands"] = static_cast<double>(stats.Commands);
  state.counters["placed"] = stats.Placed;
  state.counters["remade"] = stats.Remade;
  state.counters["allocs/call"] =
      benchmark::Counter(static_cast<double>(allocations.load() - allocationsBefore),
                         benchmark::Counter::kAvgIterations);
}

void BM_LayoutPass(benchmark::State& state) {
  Menu menu(static_cast<int>(state.range(0)));
  // One pass before the count starts, so that first-time work is left out and the loop measures an
  // unchanged tree.
  menu.ui.Layout();
  const long long before = allocations.load();
  for (auto _ : state) menu.ui.Layout();
  Report(state, menu, before);
}

void BM_LayoutAndDrawList(benchmark::State& state) {
  Menu menu(static_cast<int>(state.range(0)));
  menu.ui.RenderStage().RunStage(menu.scene, 1.0f / 60);
  const long long before = allocations.load();
  for (auto _ : state) menu.ui.RenderStage().RunStage(menu.scene, 1.0f / 60);
  Report(state, menu, before);
}

void BM_RenderStageTextChanging(benchmark::State& state) {
  Menu menu(static_cast<int>(state.range(0)));
  Text* amount = nullptr;
  // Each screen holds two such texts; the last match wins, so a single text changes per frame
  // however many screens there are.
  for (Text* text : menu.scene.FindObjectsOfType<Text>())
    if (text->GetText() == "12,345") amount = text;
  const std::string values[] = {"12,345", "12,346"};  // glyphs cached, the width changes
  std::size_t i = 0;
  // i becomes 1 here and sets "12,346"; the loop then starts with "12,345" and alternates, so
  // every iteration really changes the text.
  amount->SetText(values[++i % 2]);
  menu.ui.RenderStage().RunStage(menu.scene, 1.0f / 60);
  const long long before = allocations.load();
  for (auto _ : state) {
    amount->SetText(values[++i % 2]);
    menu.ui.RenderStage().RunStage(menu.scene, 1.0f / 60);
  }
  Report(state, menu, before);
}

void BM_RenderStageFading(benchmark::State& state) {
  Menu menu(static_cast<int>(state.range(0)));
  CanvasGroup* group = menu.scene.FindObjectsOfType<CanvasGroup>().front();
  float alpha = 1;
  menu.ui.RenderStage().RunStage(menu.scene, 1.0f / 60);
  const long long before = allocations.load();
  for (auto _ : state) {
    // Falls by 0.01 per frame from 1 to about 0.5, then jumps back to 1, so no two successive
    // frames have the same alpha and none can count as unchanged.
    alpha = alpha > 0.5f ? alpha - 0.01f : 1.0f;
    group->SetAlpha(alpha);
    menu.ui.RenderStage().RunStage(menu.scene, 1.0f / 60);
  }
  Report(state, menu, before);
}

void BM_HitTest(benchmark::State& state) {
  Menu menu(static_cast<int>(state.range(0)));
  // Four places inside the 1080 x 2340 screen, taken in turn, so the figure averages over
  // different hits instead of one spot.
  const Vector2 points[] = {{540, 1170}, {200, 2000}, {900, 600}, {540, 300}};
  GameObject* hit = nullptr;
  menu.ui.HitTest(points[0], &hit);
  std::size_t i = 0;
  const long long before = allocations.load();
  for (auto _ : state) {
    benchmark::DoNotOptimize(menu.ui.HitTest(points[i++ % 4], &hit));
  }
  Report(state, menu, before);
}

// The argument is the number of screens: with the canvas, 97 nodes for 1 and 193 for 2, which
// shows how cost grows with the tree.
BENCHMARK(BM_LayoutPass)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayoutAndDrawList)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderStageTextChanging)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderStageFading)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HitTest)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
