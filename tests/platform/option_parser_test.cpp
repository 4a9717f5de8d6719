// The command-line option table: options are read in order (a switch alone, any other with the
// next argument), the first fault stops the read and names the option, and the usage is laid out
// from the same rows. The readers of values take whole texts of finite numbers only.
#include "platform/option_parser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Each field is the target of one row in the table below. The tests look here to see which values
// were stored and which were left alone.
struct Taken {
  bool quiet = false;
  // Empty until a speed is accepted, so an option that was not given differs from a given 0.
  std::optional<double> speed;
  // 7 is a valid count that no test passes in, so finding it afterwards proves nothing was stored.
  long long count = 7;
  std::string name;
};

// The rows write into `taken` while the options are read, so it must outlive the table. The empty
// description of --name keeps it out of the usage, yet it is still read like the others.
std::vector<CommandOption> Table(Taken& taken) {
  return {
      {"--quiet", "", "say nothing", "", SwitchOn(taken.quiet)},
      {"--speed", "S", "how fast, in units/s;\nat most 10", "a number from 0 to 10",
       StoreInto(taken.speed, DecimalIn(0, 10))},
      {"--count", "N", "how many", "a whole number from 1 to 100",
       StoreInto(taken.count, WholeNumberIn(1, 100))},
      {"--name", "TEXT", "", "a name", StoreInto(taken.name, NonEmptyText())},
  };
}

TEST(OptionParserTest, OptionsAreTakenInOrderAndTheFirstFaultNamesItsOption) {
  struct Case {
    std::vector<std::string> args;
    const char* error;  // empty: read
  };
  // In the second case 3e1 is accepted as the whole number 30, and the final --quiet is the name,
  // not a switch. In the case with 1.5 the read stops there, so --loud is never reported.
  const Case cases[] = {
      {{}, ""},
      {{"--quiet", "--speed", "2.5", "--count", "3e1", "--name", "--quiet"}, ""},
      {{"--count", "1", "--count", "2"}, ""},  // the last one counts
      {{"--loud"}, "unknown option --loud"},
      {{"--quiet", "extra"}, "unknown option extra"},
      {{"--speed"}, "--speed needs a number from 0 to 10"},
      {{"--speed", "11"}, "--speed needs a number from 0 to 10 (got \"11\")"},
      {{"--count", "1.5", "--loud"}, "--count needs a whole number from 1 to 100 (got \"1.5\")"},
      {{"--name", ""}, "--name needs a name (got \"\")"},
  };
  for (const Case& c : cases) {
    Taken taken;
    std::string error;
    const bool read = ReadCommandOptions(c.args, Table(taken), error);
    EXPECT_EQ(read, std::string(c.error).empty()) << testing::PrintToString(c.args);
    // After a successful read the text in `error` is ignored; only a failed read must set it.
    EXPECT_EQ(read ? "" : error, c.error) << testing::PrintToString(c.args);
  }

  Taken taken;
  std::string error;
  // --count is stored twice here, first 30 and then 4.
  ASSERT_TRUE(ReadCommandOptions(
      {"--quiet", "--speed", "2.5", "--count", "3e1", "--name", "--quiet", "--count", "4"},
      Table(taken), error));
  EXPECT_TRUE(taken.quiet);
  EXPECT_EQ(taken.speed, 2.5);
  EXPECT_EQ(taken.count, 4);
  EXPECT_EQ(taken.name, "--quiet") << "an option's value is the next argument, whatever it is";

  Taken refused;
  EXPECT_FALSE(ReadCommandOptions({"--count", "0"}, Table(refused), error));
  EXPECT_EQ(refused.count, 7) << "a refused value leaves the default";
}

TEST(OptionParserTest, TheUsageListsTheDescribedOptionsInOneColumn) {
  Taken taken;
  // Descriptions start after 15 characters: 2 of indent, 9 for "--speed S" and 4 spaces. A line
  // break inside a description continues at that same column.
  EXPECT_EQ(CommandOptionsUsage(Table(taken)),
            "  --quiet      say nothing\n"
            "  --speed S    how fast, in units/s;\n"
            "               at most 10\n"
            "  --count N    how many\n");
}

TEST(OptionParserTest, NumbersAreWholeFiniteTexts) {
  struct Case {
    const char* text;
    std::optional<double> decimal;
    std::optional<long long> whole;  // from -1000 to 1000
  };
  // A text can be a decimal but no whole number, because of a fraction (-0.5) or the range (1e4 is
  // above 1000). 1e400 is too large for a double and is refused, not turned into infinity.
  const Case cases[] = {
      {"2", 2.0, 2},
      {"-0.5", -0.5, std::nullopt},
      {"1e3", 1000.0, 1000},
      {"2e0", 2.0, 2},
      {"1e4", 1e4, std::nullopt},
      {"+3", 3.0, 3},
      {"", {}, {}},
      {" 1", {}, {}},
      {"1 ", {}, {}},
      {"1x", {}, {}},
      {"0x10", {}, {}},
      {"nan", {}, {}},
      {"inf", {}, {}},
      {"-infinity", {}, {}},
      {"1e400", {}, {}},
      {"1,5", {}, {}},
      {"--1", {}, {}},
  };
  for (const Case& c : cases) {
    // An empty optional equals only another empty one, so a refused text cannot pass as 0.
    EXPECT_EQ(ParseDecimal(c.text), c.decimal) << '"' << c.text << '"';
    EXPECT_EQ(ParseWholeNumberIn(c.text, -1000, 1000), c.whole) << '"' << c.text << '"';
  }
  EXPECT_EQ(ParseDecimalIn("10", 0, 10), 10.0) << "both ends are in the range";
  EXPECT_EQ(ParseDecimalIn("10.001", 0, 10), std::nullopt);
}

}  // namespace
