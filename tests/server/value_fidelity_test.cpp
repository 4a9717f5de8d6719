// What a player stores reads back byte for byte on both databases (a fresh SQLite file, and a
// fresh database on the throwaway PostgreSQL cluster): quotes, backslashes, control characters,
// characters of four UTF-8 bytes, 64 characters at the limit; and a value holding U+0000, which
// PostgreSQL's text cannot keep, is refused on both alike.
#include <gtest/gtest.h>

#include <memory>

#include "tests/server/each_database.h"

namespace {

class ValueFidelityTest : public EachDatabaseTest {
 protected:
  void SetUp() override {
    EachDatabaseTest::SetUp();
    if (Lacking()) return;
    server = std::make_unique<ServerProcess>(std::vector<std::string>{}, Target());
    ASSERT_EQ(server->Failure(), "");
    const auto session = LoginDevice(server->Url(), "device-a");
    ASSERT_TRUE(session);
    player = *session;
  }
  HttpAnswer Put(const Json& data) {
    return Call(server->Url(), "PUT", "/v1/players/" + player.playerId + "/data",
                Json{{"data", data}}.dump(), player.token);
  }
  Json Held() {
    return Call(server->Url(), "GET", "/v1/players/" + player.playerId + "/data", "", player.token)
        .body["data"];
  }

  std::unique_ptr<ServerProcess> server;
  Session player;
};

TEST_P(ValueFidelityTest, ValuesReadBackAsWrittenAndNulIsRefusedAlike) {
  std::string sixtyFour;
  for (int i = 0; i < 16; ++i) sixtyFour += "\xF0\x9F\x8F\x88";  // a football, four bytes
  sixtyFour += std::string(48, 'x');
  const Json exact = {
      {"currency_soft", "it's \"quoted\" \\ and ; DROP TABLE user_data; --"},
      {"currency_hard", "\x01\x02\t\r\n\x1F\x7F"},
      {"unlocked_faces", sixtyFour},
      {"unlocked_clothing", ""},
  };
  ASSERT_EQ(Put(exact).status, 200);
  const Json held = Held();
  for (const auto& [key, value] : exact.items()) EXPECT_EQ(held[key]["value"], value) << key;

  const HttpAnswer nul = Put({{"currency_soft", std::string("abc\0def", 7)}});
  EXPECT_EQ(nul.status, 400);
  EXPECT_NE(nul.body["error"].get<std::string>().find("U+0000"), std::string::npos);
  EXPECT_EQ(Held()["currency_soft"]["value"], exact["currency_soft"]) << "nothing of it stored";
}

LONGSHOT_ON_EACH_DATABASE(ValueFidelityTest);

}  // namespace
