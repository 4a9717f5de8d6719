/*
 * Turns the catalogue's JSON into lists of shared items, one list for each section. ParseCatalogue
 * runs ForEachEntry over a section, which hands each object entry to a visitor along with a label
 * and an anchor for error messages. The visitor reads its fields through ContentFile, whose
 * readers report a bad value and return the fallback, and appends the item as its last step. An
 * entry given up halfway therefore never reaches a list, and the rest keep the order of the file.
 * Duplicates are not looked for.
 */
#include "content/catalogue_loader.h"

#include <array>
#include <string>

#include "content/content_file.h"
#include "platform/log.h"

using namespace Code::Game;

namespace {

/// Walks one top-level array, handing each object entry with its "<section>[i]" label and anchor.
template <class Visit>
void ForEachEntry(const ContentFile& file, const char* section, Visit visit) {
  // A missing section costs one report and leaves its list empty; the other sections are still
  // read. A root that is not an object ends the same way, since `it` is then set to end().
  const Json& document = file.Document();
  const auto it = document.is_object() ? document.find(section) : document.end();
  if (it == document.end() || !it->is_array()) {
    file.Report("catalogue", section, "missing or not a list");
    return;
  }
  for (std::size_t i = 0; i < it->size(); ++i) {
    const Json& entry = (*it)[i];
    // The index counts skipped entries too, so "coaches[2]" is the third element as it stands in
    // the file.
    const std::string where = std::string(section) + "[" + std::to_string(i) + "]";
    if (!entry.is_object()) {
      file.Report(where, "", "must be an object");
      continue;
    }
    // The entry's identity, quoted as written, finds its line in the file.
    std::string anchor;
    // The first of these keys that holds a string wins, so a country with a name is found by its
    // name and not by its code. With the quotes, an id of cap does not match inside a longer word.
    for (const char* key : {"id", "name", "code"})
      if (entry.contains(key) && entry[key].is_string()) {
        anchor = "\"" + entry[key].get<std::string>() + "\"";
        break;
      }
    // A plain return in the visitor drops just this entry, and the loop goes on with the next.
    visit(entry, where, anchor);
  }
}

// The look is optional: without one the item silently keeps ItemLook's defaults. Each key falls
// back by itself, so one bad colour does not lose the others.
ItemLook ReadLook(const ContentFile& file, const Json& entry, const std::string& where,
                  const std::string& anchor) {
  ItemLook look;
  const auto it = entry.find("look");
  if (it == entry.end()) return look;
  if (!it->is_object()) {
    file.Report(where, "look", "must be an object", anchor);
    return look;
  }
  // Nested keys get a longer label, so a bad colour is reported as, say,
  // "coaches[2].look.primary".
  const std::string at = where + ".look";
  look.Primary = file.ColorValue(*it, at, "primary", look.Primary, anchor);
  look.Secondary = file.ColorValue(*it, at, "secondary", look.Secondary, anchor);
  look.Tertiary = file.ColorValue(*it, at, "tertiary", look.Tertiary, anchor);
  look.Pattern = file.String(*it, at, "pattern", look.Pattern, anchor);
  return look;
}

/// An unlock index must fit the 16-character unlock strings of a new profile.
bool ValidIndex(const ContentFile& file, const std::string& where, int index,
                const std::string& anchor) {
  // Callers read a missing index as -1, which fails here, so such an entry is reported twice, as
  // missing and as out of range, and is then skipped.
  if (index >= 0 && index < 16) return true;
  file.Report(where, "index", "must be 0..15 to fit the unlock strings; entry skipped", anchor);
  return false;
}

/// Clothing and faces: an identifier matching a model's child, a display name and an unlock index.
template <class Item>
void ReadIdentifiedItems(const ContentFile& file, const char* section,
                         std::vector<std::shared_ptr<Item>>& items) {
  // Item can be any type with these fields, so clothing and faces share the same rules.
  ForEachEntry(file, section,
               [&](const Json& e, const std::string& where, const std::string& anchor) {
                 auto item = std::make_shared<Item>();
                 item->ID = file.String(e, where, "id", "", anchor, true);
                 item->UnlockedDataIndex = file.Int(e, where, "index", -1, anchor, true);
                 // The empty id is tested first, so an entry without one gets no range report as
                 // well.
                 if (item->ID.empty() || !ValidIndex(file, where, item->UnlockedDataIndex, anchor))
                   return;
                 // The id stands in for a missing name, without a report, so the name is optional
                 // here.
                 item->Name = file.String(e, where, "name", item->ID, anchor);
                 item->UseSoftCurrency = file.Bool(e, where, "useSoftCurrency", true, anchor);
                 item->Cost = file.Int(e, where, "cost", 0, anchor);
                 item->Look = ReadLook(file, e, where, anchor);
                 items.push_back(item);
               });
}

}  // namespace

// Each section has its own condition for keeping an entry: a name, a known country code, or a name
// or id together with an index in range. Every other key has a fallback.
CatalogueLists ParseCatalogue(const ContentFile& file) {
  CatalogueLists lists;
  ForEachEntry(file, "coaches",
               [&](const Json& e, const std::string& where, const std::string& anchor) {
                 auto coach = std::make_shared<Coach>();
                 coach->Name = file.String(e, where, "name", "", anchor, true);
                 if (coach->Name.empty()) return;
                 coach->BodyID = file.String(e, where, "bodyId", "", anchor);
                 coach->ClothingID = file.String(e, where, "clothingId", "", anchor);
                 // A coach is unlocked unless the file says otherwise; a player card background,
                 // further down, is locked unless the file says otherwise.
                 coach->Unlocked = file.Bool(e, where, "unlocked", true, anchor);
                 coach->UseSoftCurrency = file.Bool(e, where, "useSoftCurrency", true, anchor);
                 coach->Cost = file.Int(e, where, "cost", 0, anchor);
                 coach->Look = ReadLook(file, e, where, anchor);
                 lists.Coaches.push_back(coach);
               });
  ForEachEntry(file, "countries",
               [&](const Json& e, const std::string& where, const std::string& anchor) {
                 const std::string code = file.String(e, where, "code", "", anchor, true);
                 const std::optional<ECountry> country = Code::Game::CountryFromCode(code);
                 if (!country) {
                   file.Report(where, "code",
                               "\"" + code + "\" is no known country code; entry skipped", anchor);
                   return;
                 }
                 auto item = std::make_shared<Country>();
                 item->CountryCode = *country;
                 // Required, yet not a reason to skip: a missing name is reported and the country
                 // is kept with its code as the name.
                 item->Name = file.String(e, where, "name", code, anchor, true);
                 item->UseSoftCurrency = file.Bool(e, where, "useSoftCurrency", true, anchor);
                 item->Cost = file.Int(e, where, "cost", 0, anchor);
                 item->Look = ReadLook(file, e, where, anchor);
                 lists.Countries.push_back(item);
               });
  ForEachEntry(
      file, "footballs", [&](const Json& e, const std::string& where, const std::string& anchor) {
        auto ball = std::make_shared<Football>();
        ball->Name = file.String(e, where, "name", "", anchor, true);
        ball->UnlockedDataIndex = file.Int(e, where, "index", -1, anchor, true);
        // The same test as for clothing and faces, but a football is identified by its name, as it
        // has no id here.
        if (ball->Name.empty() || !ValidIndex(file, where, ball->UnlockedDataIndex, anchor)) return;
        ball->UseSoftCurrency = file.Bool(e, where, "useSoftCurrency", true, anchor);
        ball->Cost = file.Int(e, where, "cost", 0, anchor);
        ball->Look = ReadLook(file, e, where, anchor);
        lists.Footballs.push_back(ball);
      });
  ReadIdentifiedItems(file, "clothing", lists.Clothes);
  // The "faces" section fills the list called Bodies.
  ReadIdentifiedItems(file, "faces", lists.Bodies);
  ForEachEntry(file, "playercardBackgrounds",
               [&](const Json& e, const std::string& where, const std::string& anchor) {
                 auto item = std::make_shared<PlayercardBackground>();
                 item->Name = file.String(e, where, "name", "", anchor, true);
                 if (item->Name.empty()) return;
                 item->Unlocked = file.Bool(e, where, "unlocked", false, anchor);
                 item->UseSoftCurrency = file.Bool(e, where, "useSoftCurrency", true, anchor);
                 item->Cost = file.Int(e, where, "cost", 0, anchor);
                 item->Look = ReadLook(file, e, where, anchor);
                 lists.PlayercardBackgrounds.push_back(item);
               });
  return lists;
}

// Load has already logged why it failed, so nothing is added here and the caller gets empty lists,
// the same result as from a file whose sections are all empty.
CatalogueLists LoadCatalogue(const std::filesystem::path& path) {
  const std::optional<ContentFile> file = ContentFile::Load(path);
  return file ? ParseCatalogue(*file) : CatalogueLists{};
}
