/*
 * Maps countries to their codes by position and keeps item ownership as text, one character per
 * item index, where '1' means owned. Reading accepts any index; writing grows the string when
 * needed.
 */
#include "core/catalogue.h"

#include <array>

#include "platform/log.h"

namespace Code::Game {

namespace {
// Entry i belongs to the ECountry with value i, so this list and the enum must keep the same
// order.
constexpr std::array<std::string_view, CountryCount> CountryCodes = {
    "NL",  "AU", "BE",  "CR", "CZ", "DEN", "EN", "FIN", "FR",  "GE", "HU",  "IT",
    "MAC", "PL", "POR", "RU", "SC", "SL",  "SP", "SWE", "SWI", "TU", "UKR", "WA"};
}  // namespace

std::string_view CountryCodeName(ECountry country) {
  // A negative value becomes a huge unsigned one, so the single upper check rejects it too.
  const auto index = static_cast<std::size_t>(country);
  return index < CountryCodes.size() ? CountryCodes[index] : std::string_view();
}

std::optional<ECountry> CountryFromCode(std::string_view code) {
  for (std::size_t i = 0; i < CountryCodes.size(); ++i)
    if (CountryCodes[i] == code) return static_cast<ECountry>(i);
  return std::nullopt;
}

bool IsUnlockedAt(const std::string& unlockString, int index) {
  return index >= 0 && index < static_cast<int>(unlockString.size()) && unlockString[index] == '1';
}

void UnlockAt(std::string& unlockString, int index) {
  if (index < 0) {
    Debug::LogError("Unlock index " + std::to_string(index) +
                    " is negative; check the catalogue's UnlockedDataIndex");
    return;
  }
  // Index 3 on "1" gives "1000" here and "1001" after the next line.
  if (index >= static_cast<int>(unlockString.size())) unlockString.resize(index + 1, '0');
  unlockString[index] = '1';
}

bool OwnDefaultItem(std::string& unlockString) {
  if (IsUnlockedAt(unlockString, 0)) return false;
  UnlockAt(unlockString, 0);
  return true;
}

}  // namespace Code::Game
