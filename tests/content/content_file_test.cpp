// Content files that are not readable JSON: each is reported with the file's name and read as
// nothing, never an exception or a crash.
#include "content/content_file.h"

#include <gtest/gtest.h>

#include "platform/log.h"

namespace {

TEST(ContentFileTest, TextThatIsNotReadableJsonIsReportedAndReadAsNothing) {
  const std::string cases[] = {
      "{\"gravity\": 1e999}",                    // a number past a double's range
      "{\"x\": " + std::string(100, '[') + "}",  // nested too deep
      "{\"x\": [1, 2",                           // cut short
  };
  for (const std::string& text : cases) {
    LogCapture log;
    EXPECT_FALSE(ContentFile::FromText("tuning.json", text)) << text;
    EXPECT_TRUE(log.ContainsFragment("tuning.json")) << text;
  }
  EXPECT_TRUE(ContentFile::FromText("tuning.json", "{\"gravity\": 1e300}"));
}

}  // namespace
