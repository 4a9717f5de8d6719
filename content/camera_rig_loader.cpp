/*
 * Turns a JSON document into the camera rig's shots and timelines. Each of the two lists is walked
 * by one helper that labels its entries, and a visitor checks an entry completely before moving it
 * into the result, so a rejected one leaves nothing behind. Timelines name their views by text,
 * and those names are not checked against the cameras here.
 */
#include "content/camera_rig_loader.h"

#include <optional>
#include <utility>

#include "content/content_file.h"

namespace {

// The match is exact, capitals included, so "in_quad" finds nothing. A new easing can be authored
// only once it has a row here.
std::optional<EEase> EaseFromName(const std::string& name) {
  static const std::pair<const char*, EEase> names[] = {{"LINEAR", EEase::LINEAR},
                                                        {"IN_QUAD", EEase::IN_QUAD},
                                                        {"OUT_QUAD", EEase::OUT_QUAD},
                                                        {"IN_OUT_QUAD", EEase::IN_OUT_QUAD},
                                                        {"IN_CUBIC", EEase::IN_CUBIC},
                                                        {"OUT_CUBIC", EEase::OUT_CUBIC},
                                                        {"IN_OUT_CUBIC", EEase::IN_OUT_CUBIC},
                                                        {"IN_SINE", EEase::IN_SINE},
                                                        {"OUT_SINE", EEase::OUT_SINE},
                                                        {"IN_OUT_SINE", EEase::IN_OUT_SINE}};
  for (const auto& [text, ease] : names)
    if (name == text) return ease;
  return std::nullopt;
}

// Whole numbers are accepted as well as fractions. The type and size tests must come before the
// indexing, because reading past the end of a const JSON array is undefined. A missing key is
// reported like a malformed one.
std::optional<Vector3> Point(const ContentFile& file, const Json& entry, const std::string& where,
                             const char* key, const std::string& anchor) {
  const auto it = entry.find(key);
  if (it == entry.end() || !it->is_array() || it->size() != 3 || !(*it)[0].is_number() ||
      !(*it)[1].is_number() || !(*it)[2].is_number()) {
    file.Report(where, key, "must be a list of three numbers; entry skipped", anchor);
    return std::nullopt;
  }
  return Vector3{(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

// A document that is no object takes the same path as one without the section: one report and no
// visits. Labels count from zero, so the third camera is "cameras[2]".
template <class Visit>
void ForEach(const ContentFile& file, const char* section, Visit visit) {
  const Json& document = file.Document();
  const auto it = document.is_object() ? document.find(section) : document.end();
  if (it == document.end() || !it->is_array()) {
    file.Report("camera rig", section, "missing or not a list");
    return;
  }
  for (std::size_t i = 0; i < it->size(); ++i)
    if ((*it)[i].is_object())
      visit((*it)[i], std::string(section) + "[" + std::to_string(i) + "]");
    else
      file.Report(std::string(section) + "[" + std::to_string(i) + "]", section,
                  "is not an object; skipped");
}

}  // namespace

CameraRigContent ParseCameraRig(const ContentFile& file) {
  CameraRigContent rig;
  ForEach(file, "cameras", [&](const Json& e, const std::string& where) {
    CameraShotDef shot;
    // Returning here leaves only the visitor, so the walk goes on with the next entry. The name is
    // read first because the anchor for all later reports is built from it.
    shot.Name = file.String(e, where, "name", "", "", true);
    if (shot.Name.empty()) return;
    const std::string anchor = "\"" + shot.Name + "\"";
    const auto position = Point(file, e, where, "position", anchor);
    const auto target = Point(file, e, where, "target", anchor);
    if (!position || !target) return;
    // The limit is on the squared distance, so 1e-6 means closer than 0.001 units. Points that
    // close give no dependable viewing direction.
    if ((*target - *position).SqrLength() < 1e-6f) {
      file.Report(where, "target", "is where the camera stands; entry skipped", anchor);
      return;
    }
    shot.Position = *position;
    shot.Target = *target;
    shot.FieldOfView = file.Float(e, where, "fieldOfView", shot.FieldOfView, anchor);
    // Both bounds are excluded: exactly 1 or 170 is replaced too. Unlike a bad point, a bad angle
    // does not cost the entry.
    if (shot.FieldOfView <= 1 || shot.FieldOfView >= 170) {
      file.Report(where, "fieldOfView", "must lie between 1 and 170 degrees; using 45", anchor);
      shot.FieldOfView = 45;
    }
    rig.Cameras.push_back(std::move(shot));
  });
  ForEach(file, "timelines", [&](const Json& e, const std::string& where) {
    CameraTimelineDef timeline;
    timeline.Name = file.String(e, where, "name", "", "", true);
    if (timeline.Name.empty()) return;
    const std::string anchor = "\"" + timeline.Name + "\"";
    timeline.From = file.String(e, where, "from", "", anchor, true);
    timeline.To = file.String(e, where, "to", "", anchor, true);
    timeline.Via = file.String(e, where, "via", "", anchor);
    // An empty destination drops the timeline, while an empty From or Via is kept.
    if (timeline.To.empty()) return;
    timeline.Length = file.Float(e, where, "length", timeline.Length, anchor);
    // Zero is accepted; only a length below it is replaced.
    if (timeline.Length < 0) {
      file.Report(where, "length", "must not be negative; using 1 s", anchor);
      timeline.Length = 1;
    }
    // An unknown name leaves the struct's own default in place, which has to stay IN_OUT_SINE for
    // the message to be true.
    const std::string easing = file.String(e, where, "easing", "IN_OUT_SINE", anchor);
    if (const auto ease = EaseFromName(easing))
      timeline.Easing = *ease;
    else
      file.Report(where, "easing", "\"" + easing + "\" is no easing; using IN_OUT_SINE", anchor);
    rig.Timelines.push_back(std::move(timeline));
  });
  return rig;
}

// A file that cannot be loaded gives an empty rig, so callers must cope with no cameras and no
// timelines.
CameraRigContent LoadCameraRig(const std::filesystem::path& path) {
  const std::optional<ContentFile> file = ContentFile::Load(path);
  return file ? ParseCameraRig(*file) : CameraRigContent{};
}
