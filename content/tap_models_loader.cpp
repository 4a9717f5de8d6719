/*
 * Turns the tap bar's JSON into a TapContent. LoadTapContent opens the file and hands it to
 * ParseTapContent, which walks "zones" and then "models" through ForEach, with a lambda that
 * checks an entry and appends it in file order. Problems are reported through the ContentFile and
 * parsing goes on, so the caller may get short or empty lists.
 */
#include "content/tap_models_loader.h"

#include <optional>
#include <utility>

#include "content/content_file.h"

using namespace Code::Game::TimedTap;

namespace {

// The match is exact and case-sensitive: "Red" gives nullopt, on which the callers skip the entry.
std::optional<ETapColor> ColorFromName(const std::string& name) {
  if (name == "RED") return ETapColor::RED;
  if (name == "YELLOW") return ETapColor::YELLOW;
  if (name == "ORANGE") return ETapColor::ORANGE;
  if (name == "ORANGEYELLOW") return ETapColor::ORANGEYELLOW;
  return std::nullopt;
}

std::optional<ETapTiming> TimingFromName(const std::string& name) {
  if (name == "PERFECT") return ETapTiming::PERFECT;
  if (name == "WELLDONE") return ETapTiming::WELLDONE;
  if (name == "OKAY") return ETapTiming::OKAY;
  if (name == "BAD") return ETapTiming::BAD;
  return std::nullopt;
}

template <class Visit>
void ForEach(const ContentFile& file, const char* section, Visit visit) {
  const Json& document = file.Document();
  // A root that is not an object ends up at end() too, so it gets the same report as a missing
  // section.
  const auto it = document.is_object() ? document.find(section) : document.end();
  if (it == document.end() || !it->is_array()) {
    file.Report("tap models", section, "missing or not a list");
    return;
  }
  // The label counts from zero, so the third zone is reported as "zones[2]".
  for (std::size_t i = 0; i < it->size(); ++i)
    visit((*it)[i], std::string(section) + "[" + std::to_string(i) + "]");
}

}  // namespace

TapContent LoadTapContent(const std::filesystem::path& path) {
  const std::optional<ContentFile> loaded = ContentFile::Load(path);
  // A file that does not load gives empty lists, not an error to the caller.
  return loaded ? ParseTapContent(*loaded) : TapContent{};
}

TapContent ParseTapContent(const ContentFile& source) {
  TapContent content;
  const ContentFile* file = &source;
  ForEach(*file, "zones", [&](const Json& e, const std::string& where) {
    const std::string colorName = file->String(e, where, "color", "", "", true);
    const auto color = ColorFromName(colorName);
    if (!color) {
      file->Report(where, "color", "\"" + colorName + "\" is no tap colour; zone skipped");
      // Leaves only this lambda call; ForEach goes on with the next zone.
      return;
    }
    TapZone zone;
    zone.Color = *color;
    zone.Tag = file->String(e, where, "tag", "", "", true);
    zone.From = file->Float(e, where, "from", 0, "");
    zone.To = file->Float(e, where, "to", 0, "");
    // Equal ends are refused too, so a kept zone has a width above zero.
    if (zone.To <= zone.From) {
      file->Report(where, "to", "must be greater than \"from\"; zone skipped");
      return;
    }
    content.Zones.push_back(zone);
  });
  ForEach(*file, "models", [&](const Json& e, const std::string& where) {
    const std::string colorName = file->String(e, where, "color", "", "", true);
    const std::string timingName = file->String(e, where, "timing", "", "", true);
    const auto color = ColorFromName(colorName);
    const auto timing = TimingFromName(timingName);
    if (!color || !timing) {
      // Names one key only: when both values are unknown, the report is about "color".
      file->Report(where, color ? "timing" : "color", "unknown value; model skipped");
      return;
    }
    TimedTapModel model;
    model.Color = *color;
    model.Timing = *timing;
    model.Multiplier = file->Float(e, where, "multiplier", 1, "");
    model.StartCameraZDamping = file->Float(e, where, "startCameraZDamping", 0, "");
    model.ZDampTime = file->Float(e, where, "zDampTime", 0, "");
    const auto words = e.find("words");
    if (words != e.end() && words->is_array())
      for (const Json& line : *words)
        if (line.is_string()) model.Words.push_back(line.get<std::string>());
    if (model.Words.empty()) file->Report(where, "words", "needs at least one line");
    // Both optional lists share one loop through pointers into the local model, so it must run
    // before push_back copies the model. A missing key is passed over silently, and a bad one does
    // not stop the other from being read.
    for (auto [key, lines] :
         {std::pair{"earlyWords", &model.EarlyWords}, std::pair{"lateWords", &model.LateWords}}) {
      const auto side = e.find(key);
      if (side == e.end()) continue;
      if (!side->is_array()) {
        file->Report(where, key, "must be a list of lines; left out");
        continue;
      }
      for (const Json& line : *side)
        if (line.is_string()) lines->push_back(line.get<std::string>());
    }
    content.Models.push_back(model);
  });
  return content;
}
