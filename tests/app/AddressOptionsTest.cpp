/*
 * Checks how a page address's query string becomes program options. Two tests compare the result
 * of optionsFromAddress with expected or default options, and one feeds it bad queries and expects
 * an error plus untouched defaults. The last calls addressArguments directly to see the argument
 * list, where each pair becomes a "--name" and its value.
 */
#include <gtest/gtest.h>

#include "app/AddressOptions.h"

using namespace glasspunch;

TEST(AddressOptions, MapsTheDriversOptionsOntoTheCommandLineParser) {
    // Covers each form of a pair: a switch with 1 or 0, a bare switch (worse-bot), and a value
    // whose own "=" and "," arrive as %3D and %2C.
    const AddressOptions a =
        optionsFromAddress("?seed=18446744073709551615&autoplay=1&levels=3&taps=0&choice=reward&ads=fill%3D1%2Clatency%3D0.5"
                           "&store=fail-launch&fps=30&seconds=2.5&worse-bot&verbose=0");
    ASSERT_EQ(a.error, "");
    // 2^64 - 1, the largest 64-bit seed, would not survive a signed or floating-point conversion.
    EXPECT_EQ(a.options.seed, 18446744073709551615ULL);
    EXPECT_TRUE(a.options.autoplay);
    EXPECT_TRUE(a.options.worseBot);
    EXPECT_FALSE(a.options.verbose);
    EXPECT_EQ(a.options.levels, 3);
    EXPECT_EQ(a.options.taps, 0);
    EXPECT_EQ(a.options.choice, "reward");
    EXPECT_EQ(a.options.ads, "fill=1,latency=0.5");
    EXPECT_EQ(a.options.store, "fail-launch");
    EXPECT_EQ(a.options.fps, 30);
    EXPECT_DOUBLE_EQ(a.options.seconds, 2.5);
}

TEST(AddressOptions, AnEmptyAddressOrEmptyPairsGiveTheDefaults) {
    // What the parser makes of a command line without options, which such an address
    // takes without asking the parser.
    char name[] = "glasspunch";
    char* argv[] = {name, nullptr};
    const ParseOutcome parsed = parseOptions(1, argv, true);
    // Stops here on failure, since the loop dereferences parsed.options.
    ASSERT_TRUE(parsed.options.has_value());
    for (const char* query : {"", "?", "&&", "?&"}) {
        const AddressOptions a = optionsFromAddress(query);
        EXPECT_EQ(a.error, "") << query;
        EXPECT_TRUE(a.options == *parsed.options) << query;
        EXPECT_FALSE(a.options.autoplay) << query;
        EXPECT_FALSE(a.options.seed.has_value()) << query;
    }
}

// Every bad address gives one line and the default options, never half of what it asked.
TEST(AddressOptions, ABadAddressGivesOneLineAndTheDefaults) {
    const struct {
        const char* query;
        // A fragment the error must contain, so the message points at the offending name or value.
        const char* says;
    } cases[] = {
        {"seed=3&taps=abc", "taps"},
        {"seed=-1", "seed"},
        {"levels=0", "levels"},
        {"choice=gold", "gold"},
        {"ads=fill=2", "fill"},
        {"store=maybe", "maybe"},
        {"autoplay=maybe", "autoplay"},
        {"seed", "needs a value"},
        {"data-dir=/tmp", "data-dir"},
        {"script=x", "script"},
        {"%ZZ=1", "%ZZ"},
        {"seed=1&seed=2", "seed"},
    };
    for (const auto& c : cases) {
        const AddressOptions a = optionsFromAddress(c.query);
        EXPECT_NE(a.error.find(c.says), std::string::npos) << c.query << ": " << a.error;
        EXPECT_EQ(a.error.find('\n'), std::string::npos) << c.query;
        // rfind from position 0 matches only at the start: the message must not open with a
        // command-line "--" prefix.
        EXPECT_EQ(a.error.rfind("--", 0), std::string::npos) << c.query << ": " << a.error;
        // In the first row seed=3 is valid, yet the bad taps must discard it too.
        EXPECT_FALSE(a.options.seed.has_value()) << c.query;
        EXPECT_FALSE(a.options.autoplay) << c.query;
        EXPECT_EQ(a.options.taps, Options{}.taps) << c.query;
    }
}

TEST(AddressOptions, EscapesAreReadAsTheBrowserWritesThem) {
    std::vector<std::string> args;
    std::string error;
    ASSERT_TRUE(addressArguments("ads=watch%3dclose+&seed=%31%32", args, error)) << error;
    EXPECT_EQ(args, (std::vector<std::string>{"--ads", "watch=close ", "--seed", "12"}));
    // A broken escape is kept as written (and then refused by the option's own check).
    ASSERT_TRUE(addressArguments("seed=%3", args, error));
    // The same vector is reused, so equality also shows that the earlier call's arguments were
    // cleared.
    EXPECT_EQ(args, (std::vector<std::string>{"--seed", "%3"}));
}
