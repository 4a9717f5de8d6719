#include "screens/currency_container.h"

namespace Code::Game::UI {

void CurrencyContainer::SetText() {}

}  // namespace Code::Game::UI
