#include "app/layout_report.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/base_ui_controller.h"
#include "platform/game_object.h"
#include "platform/ui.h"
#include "platform/ui/input_field.h"

namespace {

/// Nodes fainter than this are not what a player sees.
constexpr float Visible = 0.3f;

struct Walk {
  float alpha = 1;
  bool interactable = true;
  bool clipped = false;
  UIRect clip;
  std::string panel;
  std::string owner;  // the button the node lies on (its nearest button above it)
};

UIRect Intersect(const UIRect& a, const UIRect& b) {
  const float x0 = std::max(a.X, b.X), y0 = std::max(a.Y, b.Y);
  const float x1 = std::min(a.X + a.Width, b.X + b.Width);
  const float y1 = std::min(a.Y + a.Height, b.Y + b.Height);
  return {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
}

/// The screen box (pixels from the bottom left) of `local` in `rect`'s node space.
UIRect ScreenBox(const RectTransform& rect, const UIRect& local) {
  const Matrix4 world = rect.WorldMatrix();
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const Vector2 corner : {Vector2{local.X, local.Y}, Vector2{local.X + local.Width, local.Y},
                               Vector2{local.X, local.Y + local.Height},
                               Vector2{local.X + local.Width, local.Y + local.Height}}) {
    const Vector3 p = world.MultiplyPoint({corner.x, corner.y, 0});
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

class Reporter {
 public:
  Reporter(Vector2 screen, Json& nodes) : width(screen.x), height(screen.y), out(nodes) {}

  void Visit(Transform& node, Walk walk) {
    GameObject& object = node.gameObject();
    if (!object.ActiveSelf()) return;
    const RectTransform* rect = object.GetComponent<RectTransform>();
    if (!rect) return;
    if (const auto* screen = object.GetComponent<Code::Game::Base::BaseUIController>())
      walk.panel = screen->Name();
    if (const CanvasGroup* group = object.GetComponent<CanvasGroup>();
        group && group->IsEnabled()) {
      walk.alpha *= group->Alpha();
      walk.interactable = walk.interactable && group->IsInteractable();
    }
    if (walk.alpha < Visible) return;

    // A backdrop over the whole screen (a popup's dimming, the advert) hides what lies beneath.
    const UIRect box = ScreenBox(*rect, rect->Rect());
    const bool wholeScreen = box.X <= 0.5f && box.Y <= 0.5f && box.X + box.Width >= width - 0.5f &&
                             box.Y + box.Height >= height - 0.5f;
    const Graphic* graphic = object.GetComponent<Graphic>();
    const float graphicAlpha =
        graphic && graphic->IsEnabled() ? graphic->Alpha() * walk.alpha : 0.0f;
    if (wholeScreen && graphicAlpha >= 0.5f) {
      out.clear();
      owners.clear();
    } else if (graphicAlpha >= 0.9f && !dynamic_cast<const Text*>(graphic)) {
      // A picture in a scroll view covers only what shows of it: a list's row scrolled out of
      // view hides nothing above the list.
      const UIRect shown = walk.clipped ? Intersect(box, walk.clip) : box;
      if (shown.Width > 0 && shown.Height > 0) Occlude(node, shown);
    }

    if (const Button* button = object.GetComponent<Button>(); button && button->IsEnabled()) {
      const Graphic* face = button->TargetGraphic.Get();
      if (!face) face = object.GetComponent<Graphic>();
      // A button over the whole screen is a backdrop that takes the taps around a panel.
      const bool shown =
          face && face->IsEnabled() && face->Alpha() * walk.alpha >= Visible && !wholeScreen;
      Add(*rect, rect->Rect(), walk, shown ? "button" : "area")["interactable"] =
          walk.interactable && button->Interactable;
      walk.owner = object.Name();
    }
    if (const InputField* field = object.GetComponent<InputField>(); field && field->IsEnabled()) {
      Add(*rect, rect->Rect(), walk, "field")["interactable"] =
          walk.interactable && field->Interactable;
      walk.owner = object.Name();
    }
    if (Text* text = object.GetComponent<Text>(); text && text->IsEnabled() &&
                                                  !text->GetText().empty() &&
                                                  text->Alpha() * walk.alpha >= Visible) {
      const UIRect own = rect->Rect();
      const UIRect drawn = text->DrawnRect();
      const float overflow =
          std::max({own.X - drawn.X, drawn.X + drawn.Width - own.X - own.Width, 0.0f});
      Json& label = Add(*rect, drawn, walk, "label");
      label["text"] = text->GetText();
      label["overflow"] = overflow;
    }

    if (const ScrollRect* scroll = object.GetComponent<ScrollRect>();
        scroll && scroll->IsEnabled() && scroll->ClipsContent) {
      Add(*rect, rect->Rect(), walk, "view");
      walk.clip = walk.clipped ? Intersect(walk.clip, box) : box;
      walk.clipped = true;
    }
    for (Transform* child : node.Children()) Visit(*child, walk);
  }

 private:
  Json& Add(const RectTransform& rect, const UIRect& local, const Walk& walk, const char* kind) {
    const UIRect whole = ScreenBox(rect, local);
    const UIRect box = walk.clipped ? Intersect(whole, walk.clip) : whole;
    Json node = {{"name", rect.gameObject().Name()},
                 {"kind", kind},
                 {"panel", walk.panel},
                 {"alpha", std::round(walk.alpha * 100) / 100},
                 {"rect", {box.X, height - box.Y - box.Height, box.Width, box.Height}}};
    // Cut by the scroll view it scrolls in: what is beyond the view's edge is scrolled to.
    if (!walk.owner.empty()) node["owner"] = walk.owner;
    if (walk.clipped && (box.Width < whole.Width - 0.5f || box.Height < whole.Height - 0.5f))
      node["clipped"] = true;
    // Wholly off the screen: parked there (a panel slid away), not cut by its edge.
    if (box.X >= width || box.Y >= height || box.X + box.Width <= 0 || box.Y + box.Height <= 0)
      node["offscreen"] = true;
    if (walk.clipped && (box.Width <= 0 || box.Height <= 0)) node["hidden"] = true;
    out.push_back(std::move(node));
    owners.push_back(&rect.transform());
    return out.back();
  }

  /// Leaves out what an opaque picture drawn later covers wholly (not the nodes it is part of).
  void Occlude(const Transform& cover, const UIRect& box) {
    for (std::size_t i = out.size(); i-- > 0;) {
      bool ancestor = false;
      for (const Transform* t = &cover; t && !ancestor; t = t->Parent()) ancestor = t == owners[i];
      if (ancestor) continue;
      const Json& r = out[i]["rect"];
      const float x = r[0].get<float>(), y = height - r[1].get<float>() - r[3].get<float>();
      if (x >= box.X - 0.5f && y >= box.Y - 0.5f &&
          x + r[2].get<float>() <= box.X + box.Width + 0.5f &&
          y + r[3].get<float>() <= box.Y + box.Height + 0.5f) {
        out.erase(i);
        owners.erase(owners.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }

  float width, height;
  Json& out;
  std::vector<const Transform*> owners;  // the node of each entry of `out`
};

}  // namespace

Json ReportLayout(Scene& scene) {
  Json nodes = Json::array();
  const UISystem* ui = scene.TryService<UISystem>();
  if (!ui) return {{"screen", {0, 0}}, {"nodes", nodes}};
  const Vector2 screen = ui->ScreenSize();
  std::vector<Canvas*> canvases = ui->Canvases().Canvases();
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->SortOrder < b->SortOrder; });
  Reporter reporter(screen, nodes);
  for (Canvas* canvas : canvases) {
    if (!canvas->gameObject().ActiveInHierarchy()) continue;
    Walk walk;
    walk.panel = canvas->gameObject().Name();
    reporter.Visit(canvas->transform(), walk);
  }
  return {{"screen", {screen.x, screen.y}}, {"nodes", nodes}};
}
