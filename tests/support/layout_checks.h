// Checks of the layout report (app/layout_report.h) that a player's eye makes: every button and
// label lies wholly on the screen, no two labels and no two buttons overlap, a label lies on a
// button wholly or not at all, and no text runs past its own box. Shared by the headless screen
// tests and the window tests, which read the report from the state dump.
#pragma once

#include <string>
#include <vector>

#include "platform/json.h"

/// Two buttons (with what lies on them) that overlap by design, such as stacked cards.
struct Stacked {
  std::string first, second;
};

/// One line per fault found in `layout` (the report's JSON), each naming the nodes. What is parked
/// wholly off the screen is not looked at: `required` names nodes that must be there and on it.
std::vector<std::string> LayoutFaults(const Json& layout,
                                      const std::vector<std::string>& required = {},
                                      const std::vector<Stacked>& stacked = {});

/// The report's node called `name` (null when there is none).
const Json* FindNode(const Json& layout, const std::string& name);
