/*
 * Tests the rectangles of a layout report against the screen and against each other, and returns
 * the faults as text. LayoutFaults looks up the required names first, then gathers the nodes that
 * are shown, sets the views apart, checks positions against the screen and last compares the
 * remaining nodes pair by pair. The geometry helpers share one slack, and Group decides which
 * button a node counts under when a declared stack excuses an overlap.
 */
#include "tests/support/layout_checks.h"

#include <algorithm>
#include <cstdio>

namespace {

// Turns a rect of x, y, width and height into two corners: [10, 20, 100, 50] becomes (10, 20) to
// (110, 70). x1 and y1 are computed from x0 and y0, so those must stay declared first.
struct Box {
  float x0, y0, x1, y1;
  explicit Box(const Json& rect)
      : x0(rect[0].get<float>()),
        y0(rect[1].get<float>()),
        x1(x0 + rect[2].get<float>()),
        y1(y0 + rect[3].get<float>()) {}
};

/// Pixels of slack: anti-aliased edges and rounding.
constexpr float Slack = 1.5f;

// The shared part must exceed the slack on both axes: a box ending at 100 and one starting at 99
// share one pixel and do not overlap.
bool Overlap(const Box& a, const Box& b) {
  return std::min(a.x1, b.x1) - std::max(a.x0, b.x0) > Slack &&
         std::min(a.y1, b.y1) - std::max(a.y0, b.y0) > Slack;
}
bool Inside(const Box& inner, const Box& outer) {
  return inner.x0 >= outer.x0 - Slack && inner.x1 <= outer.x1 + Slack &&
         inner.y0 >= outer.y0 - Slack && inner.y1 <= outer.y1 + Slack;
}

std::string Describe(const Json& node) {
  const Json& r = node["rect"];
  char box[96];
  std::snprintf(box, sizeof box, " [%.0f, %.0f, %.0f x %.0f]", r[0].get<float>(), r[1].get<float>(),
                r[2].get<float>(), r[3].get<float>());
  std::string text = node["kind"].get<std::string>() + " " + node["name"].get<std::string>();
  if (node.contains("text")) text += " \"" + node["text"].get<std::string>() + "\"";
  return text + box + " on " + node["panel"].get<std::string>();
}

/// The button a node belongs to: itself, or the one it lies on.
std::string Group(const Json& node) {
  if (node["kind"] != "label") return node["name"].get<std::string>();
  return node.value("owner", std::string());
}

}  // namespace

std::vector<std::string> LayoutFaults(const Json& layout, const std::vector<std::string>& required,
                                      const std::vector<Stacked>& stacked) {
  std::vector<std::string> faults;
  for (const std::string& name : required) {
    bool found = false;
    for (const Json& node : layout["nodes"])
      found = found || (node["name"] == name && !node.value("offscreen", false));
    if (!found) faults.push_back(name + " is not on the screen");
  }
  // The order within a stacked pair does not matter, and labels count under their owner.
  const auto byDesign = [&](const Json& a, const Json& b) {
    const std::string ga = Group(a), gb = Group(b);
    for (const Stacked& pair : stacked)
      if ((ga == pair.first && gb == pair.second) || (ga == pair.second && gb == pair.first))
        return true;
    return false;
  };
  const float width = layout["screen"][0].get<float>(), height = layout["screen"][1].get<float>();
  const Box screen(Json::array({0, 0, width, height}));
  // These point into `layout` and copy nothing.
  std::vector<const Json*> shown;
  for (const Json& node : layout["nodes"])
    if (!node.value("hidden", false) && !node.value("offscreen", false) && node["kind"] != "area")
      shown.push_back(&node);
  std::vector<const Json*> views;
  for (const Json* node : shown)
    if ((*node)["kind"] == "view") views.push_back(node);
  // Views leave the list before the pair check, or each would be compared with the items lying on
  // it.
  std::erase_if(shown, [](const Json* node) { return (*node)["kind"] == "view"; });
  for (const Json* view : views)
    if (!Inside(Box((*view)["rect"]), screen))
      faults.push_back(Describe(*view) + " is not wholly on the screen");

  for (const Json* node : shown) {
    // A carousel's item cut by its view is scrolled to; the view itself must be on the screen.
    if (!node->value("clipped", false) && !Inside(Box((*node)["rect"]), screen))
      faults.push_back(Describe(*node) + " is not wholly on the screen");
    if (node->value("overflow", 0.0f) > 2) faults.push_back(Describe(*node) + " runs past its box");
  }
  for (std::size_t i = 0; i < shown.size(); ++i)
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      const Json &a = *shown[i], &b = *shown[j];
      const Box boxA(a["rect"]), boxB(b["rect"]);
      if (!Overlap(boxA, boxB) || byDesign(a, b)) continue;
      const bool labelA = a["kind"] == "label", labelB = b["kind"] == "label";
      // Two labels may share up to a fifth of the lower one's height: at 40 pixels each, 8 pass
      // and 10 are a fault. A label must lie inside a button it touches, while of two buttons
      // either may hold the other.
      bool fault = false;
      if (labelA && labelB)  // line boxes include leading: a sliver of it may touch
        fault = std::min(boxA.y1, boxB.y1) - std::max(boxA.y0, boxB.y0) >
                0.2f * std::min(boxA.y1 - boxA.y0, boxB.y1 - boxB.y0);
      else if (labelA != labelB)
        fault = labelA ? !Inside(boxA, boxB) : !Inside(boxB, boxA);
      else
        fault = !Inside(boxA, boxB) && !Inside(boxB, boxA);
      if (fault) faults.push_back(Describe(a) + " overlaps " + Describe(b));
    }
  return faults;
}

// The first match wins, and the pointer lives only as long as `layout`.
const Json* FindNode(const Json& layout, const std::string& name) {
  for (const Json& node : layout["nodes"])
    if (node["name"] == name) return &node;
  return nullptr;
}
