// Stored JSON: the depth and size limits, and writing text that is not valid UTF-8.
#include "platform/stored_json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Wraps the inner text in depth pairs of brackets: Nested(2) gives "[[1]]".
std::string Nested(int depth, const std::string& inner = "1") {
  return std::string(static_cast<std::size_t>(depth), '[') + inner +
         std::string(static_cast<std::size_t>(depth), ']');
}

TEST(StoredJsonTest, DeepOrLargeDocumentsAreRefusedWithoutParsing) {
  std::string error;
  // The limit itself is still allowed, and one level more is refused.
  EXPECT_TRUE(StoredJson::Parse(Nested(StoredJson::MaxDepth)));
  EXPECT_FALSE(StoredJson::Parse(Nested(StoredJson::MaxDepth + 1), &error));
  EXPECT_NE(error.find("deeper"), std::string::npos) << error;
  // Deep enough to overflow the stack of a recursive copy or destructor.
  const std::string name = std::string(100'000, '{') + std::string(100'000, '}');
  EXPECT_FALSE(StoredJson::Parse("{\"Name\": " + Nested(100'000) + "}", &error));
  EXPECT_FALSE(StoredJson::Parse(name, &error));

  // The two quotes put the document just over MaxBytes.
  const std::string large = "\"" + std::string(StoredJson::MaxBytes, 'x') + "\"";
  EXPECT_FALSE(StoredJson::Parse(large, &error));
  EXPECT_NE(error.find("MB"), std::string::npos) << error;
  EXPECT_FALSE(StoredJson::Parse("{ not json", &error));
  EXPECT_EQ(error, "not valid JSON");
}

TEST(StoredJsonTest, BracketsInsideStringsAreNotNesting) {
  const std::string text = R"({"a": "[[[[{{{{\"[[[", "b": [[1]]})";
  // The object, the outer array and the inner array make 3. The escaped quote does not end the
  // string, so the brackets after it stay text.
  EXPECT_EQ(StoredJson::NestingDepth(text), 3);
  const std::string deepText = "[\"" + std::string(1000, '[') + "\"]";
  EXPECT_TRUE(StoredJson::Parse(deepText));
}

TEST(StoredJsonTest, InvalidUtf8IsWrittenAsReplacementCharacters) {
  // C3 opens a two-byte sequence that never continues. The second literal is split so that the 0
  // is not read as part of the hex escape.
  const Json document = {{"Name", std::string("Ana\xC3", 4)},
                         {"Unlocks",
                          "1\xFF\xFE"
                          "0"}};
  std::string text;
  ASSERT_NO_THROW(text = StoredJson::Dump(document, 4));
  const std::optional<Json> back = StoredJson::Parse(text);
  ASSERT_TRUE(back);
  // Each bad byte becomes one U+FFFD, written EF BF BD: one for C3, two for FF FE.
  EXPECT_EQ((*back)["Name"], "Ana\xEF\xBF\xBD");
  EXPECT_EQ((*back)["Unlocks"],
            "1\xEF\xBF\xBD\xEF\xBF\xBD"
            "0");
}

}  // namespace
