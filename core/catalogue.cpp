#include "core/catalogue.h"

#include "platform/log.h"

namespace Code::Game {

bool IsUnlockedAt(const std::string& unlockString, int index) {
  return index >= 0 && index < static_cast<int>(unlockString.size()) && unlockString[index] == '1';
}

void UnlockAt(std::string& unlockString, int index) {
  if (index < 0) {
    Debug::LogError("Unlock index " + std::to_string(index) +
                    " is negative; check the catalogue's UnlockedDataIndex");
    return;
  }
  if (index >= static_cast<int>(unlockString.size())) unlockString.resize(index + 1, '0');
  unlockString[index] = '1';
}

bool OwnDefaultItem(std::string& unlockString) {
  if (IsUnlockedAt(unlockString, 0)) return false;
  UnlockAt(unlockString, 0);
  return true;
}

}  // namespace Code::Game
