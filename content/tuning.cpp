/*
 * Turns the tuning JSON into a ShotTuning that starts from the defaults in its structs, so
 * whatever the file leaves out keeps its value. LoadShotTuning opens the file and hands it to
 * ParseShotTuning, which goes through the document section by section. Section supplies an object
 * to read from even when the file has none, and ReadVector checks the triples.
 */
#include "content/tuning.h"

#include <optional>

#include "content/content_file.h"

namespace {

// A missing key returns none silently, while a value of the wrong shape is reported first; callers
// treat both alike and keep what they had. [1, 2] and [1, 2, "3"] are refused whole, so a vector
// is not half read.
std::optional<Vector3> ReadVector(const ContentFile& file, const Json& object,
                                  const std::string& where, const char* key) {
  const auto it = object.find(key);
  if (it == object.end()) return std::nullopt;
  if (!it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() ||
      !(*it)[2].is_number()) {
    file.Report(where, key, "must be [x, y, z]");
    return std::nullopt;
  }
  return Vector3{(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

// The result refers into the file's document, so the file must outlive it. A missing or malformed
// section gives the shared empty object, where lookups find nothing; it is static so that it can
// be returned by reference.
const Json& Section(const ContentFile& file, const char* name) {
  static const Json empty = Json::object();
  const Json& document = file.Document();
  const auto it = document.is_object() ? document.find(name) : document.end();
  if (it == document.end()) return empty;
  if (!it->is_object()) {
    file.Report("tuning", name, "must be an object");
    return empty;
  }
  return *it;
}

// The surface arrives by value with the caller's defaults, which differ for ground and dune, and
// each field is its own fallback: a section with only friction keeps the bounciness passed in.
SurfaceTuning ReadSurface(const ContentFile& file, const char* name, SurfaceTuning surface) {
  const Json& s = Section(file, name);
  surface.Bounciness = file.Float(s, name, "bounciness", surface.Bounciness, "");
  surface.Friction = file.Float(s, name, "friction", surface.Friction, "");
  return surface;
}

}  // namespace

ShotTuning LoadShotTuning(const std::filesystem::path& path) {
  const std::optional<ContentFile> loaded = ContentFile::Load(path);
  return loaded ? ParseShotTuning(*loaded) : ShotTuning{};
}

ShotTuning ParseShotTuning(const ContentFile& source) {
  ShotTuning tuning;
  const ContentFile* file = &source;

  if (auto g = ReadVector(*file, Section(*file, "physics"), "physics", "gravity"))
    tuning.Gravity = *g;

  const Json& ball = Section(*file, "ball");
  BallTuning& b = tuning.Ball;
  b.Radius = file->Float(ball, "ball", "radius", b.Radius, "");
  b.Mass = file->Float(ball, "ball", "mass", b.Mass, "");
  b.Drag = file->Float(ball, "ball", "drag", b.Drag, "");
  b.AngularDrag = file->Float(ball, "ball", "angularDrag", b.AngularDrag, "");
  b.Bounciness = file->Float(ball, "ball", "bounciness", b.Bounciness, "");
  b.Friction = file->Float(ball, "ball", "friction", b.Friction, "");
  b.RotationsPerMinute = file->Float(ball, "ball", "rotationsPerMinute", b.RotationsPerMinute, "");
  if (auto start = ReadVector(*file, ball, "ball", "start")) b.Start = *start;

  const Json& parabola = Section(*file, "parabola");
  tuning.ParabolaSpeed = file->Float(parabola, "parabola", "speed", tuning.ParabolaSpeed, "");
  if (const auto points = parabola.find("points"); points != parabola.end() && points->is_array()) {
    // Points are collected apart from the defaults and replace them as a set. Malformed ones drop
    // out before the count: four points with one bad leave three and are accepted, while two, or
    // an empty list, leave the default three in place.
    std::vector<Vector3> read;
    for (std::size_t i = 0; i < points->size(); ++i)
      if (auto p = ReadVector(*file, Json{{"p", (*points)[i]}},
                              "parabola.points[" + std::to_string(i) + "]", "p"))
        read.push_back(*p);
    if (read.size() % 2 == 1)
      tuning.ParabolaPoints = read;
    else
      file->Report("parabola", "points", "needs an odd number of points; using the defaults");
  }

  const Json& steering = Section(*file, "steering");
  // Taken only as exactly two numbers; otherwise -12 to 12 stays.
  if (const auto range = steering.find("minMaxPos");
      range != steering.end() && range->is_array() && range->size() == 2 &&
      (*range)[0].is_number() && (*range)[1].is_number())
    tuning.MinMaxPos = {(*range)[0].get<float>(), (*range)[1].get<float>()};

  tuning.Ground = ReadSurface(*file, "ground", tuning.Ground);
  tuning.Dune = ReadSurface(*file, "dune", tuning.Dune);

  const Json& road = Section(*file, "road");
  tuning.Road.Length = file->Float(road, "road", "length", tuning.Road.Length, "");
  // The fallback is the length read just above, so the order matters: length 300 without
  // firstSpawnZ gives 300.
  tuning.Road.FirstSpawnZ = file->Float(road, "road", "firstSpawnZ", tuning.Road.Length, "");
  if (const auto dunes = road.find("dunes"); dunes != road.end() && dunes->is_array())
    for (std::size_t i = 0; i < dunes->size(); ++i) {
      const Json& d = (*dunes)[i];
      const std::string where = "road.dunes[" + std::to_string(i) + "]";
      DuneTuning dune;
      dune.X = file->Float(d, where, "x", 0, "");
      dune.Z = file->Float(d, where, "z", 0, "");
      dune.Width = file->Float(d, where, "width", dune.Width, "");
      dune.Length = file->Float(d, where, "length", dune.Length, "");
      dune.Height = file->Float(d, where, "height", dune.Height, "");
      tuning.Road.Dunes.push_back(dune);
    }
  if (const auto groups = road.find("goalGroups"); groups != road.end() && groups->is_array())
    for (std::size_t i = 0; i < groups->size(); ++i) {
      std::vector<GoalTuning> goals;
      const Json& group = (*groups)[i];
      if (const auto list = group.find("goals");
          group.is_object() && list != group.end() && list->is_array())
        for (std::size_t j = 0; j < list->size(); ++j) {
          const std::string where =
              "road.goalGroups[" + std::to_string(i) + "].goals[" + std::to_string(j) + "]";
          goals.push_back({file->Float((*list)[j], where, "x", 0, ""),
                           file->Float((*list)[j], where, "z", 0, "")});
        }
      // A group without goals is still pushed, which keeps group i here equal to goalGroups[i] in
      // the file.
      tuning.Road.GoalGroups.push_back(goals);
    }
  return tuning;
}
