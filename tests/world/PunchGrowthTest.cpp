// The punch power through gates and enemy hits: the arithmetic, the label, the punch
// size, the loss, the sounds and the gold.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "core/Tags.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/TextLabel.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScreenText.h"
#include "support/RunFixture.h"

namespace {

namespace P = AnimatorParameters;

constexpr const char* kEnemy = nullptr;  // a step that is an enemy hit, not a gate

class PunchGrowthTest : public RunFixture {
protected:
    // A hit is recognised by its null pointer, not by its text, so an empty string would still go
    // through as a gate.
    void step(const char* gate) {
        if (gate == kEnemy)
            game().PunchGrowth("", true);
        else
            game().PunchGrowth(gate, false);
    }
    std::string label() { return game().punchText->text; }
    float punchScale() { return game().punch->localScale().x; }
};

// The power is kept as a float while the label shows it cut to a whole number: 7 / 2 gives 3.5 and
// "3", and times 3 gives 10.5 and "10". Only a result below zero loses, and the power is then held
// at 0: 10 - 10 goes on, 10 - 11 does not. An enemy hit takes 3, so at 2 it loses.
TEST_F(PunchGrowthTest, GatesAndHitsChangeThePowerTheLabelAndThePunch) {
    const struct {
        const char* name;
        float start;
        std::vector<const char*> steps;
        float power;
        std::string label;
        bool lost;
        // "+" and "X" play the blue sound, "-" and divide the red one, even when the operand is 0
        // and the power stays the same. An enemy hit plays neither.
        int blue, red;  // gate sounds played
    } cases[] = {
        {"10 - 10 is no loss", 10, {"-10"}, 0, "0", false, 0, 1},
        {"10 - 11 loses", 10, {"-11"}, 0, "0", true, 0, 1},
        {"an enemy hit at 2 loses", 2, {kEnemy}, 0, "0", true, 0, 0},
        {"an enemy hit costs 3", 10, {kEnemy}, 7, "7", false, 0, 0},
        {"7 / 2 keeps its fraction", 7, {"\xC3\xB7" "2"}, 3.5f, "3", false, 0, 1},
        {"the fraction carries on", 7, {"\xC3\xB7" "2", "X3"}, 10.5f, "10", false, 1, 1},
        {"1 x 0 is no loss", 1, {"X0"}, 0, "0", false, 1, 0},
        {"1000 caps the punch", 500, {"X2"}, 1000, "1000", false, 1, 0},
        {"+0 still plays", 10, {"+0"}, 10, "10", false, 1, 0},
        {"two gates in a row", 10, {"+5", "-20"}, 0, "0", true, 1, 1},
        {"operators trimmed at both ends", 24, {"\xC3\xB7" "12" "\xC3\xB7"}, 2, "2", false, 0, 1},
        {"-0 changes nothing but sounds", 4, {"-0"}, 4, "4", false, 0, 1},
        {"beyond the int range: held at its end", 2e9f, {"X5"}, 1e10f, "2147483647", false, 1, 0},
        {"dividing by zero: held at its end", 7, {"\xC3\xB7" "0"}, std::numeric_limits<float>::infinity(),
         "2147483647", false, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startRun(c.start);
        // Read after the start of the run and before the first step, so that only the sounds of
        // this case's steps are counted.
        const int blue = sounds().blueSound->playCount(), red = sounds().redSound->playCount();
        for (const char* s : c.steps) step(s);

        // An exact comparison works because 3.5, 10.5 and 1e10 have exact float values and
        // infinity equals itself.
        EXPECT_EQ(game().punchValue, c.power);
        EXPECT_EQ(label(), c.label);
        EXPECT_EQ(game().gameOver, c.lost);
        EXPECT_EQ(sounds().blueSound->playCount() - blue, c.blue);
        EXPECT_EQ(sounds().redSound->playCount() - red, c.red);
        if (c.lost) {
            EXPECT_FALSE(game().characterAnimator->getBool(P::Run));
            EXPECT_TRUE(game().characterAnimator->getBool(P::Blow));
            EXPECT_EQ(runner().followSpeed, 0);
            ASSERT_TRUE(ui().failedCanvas);
            EXPECT_TRUE(ui().failedCanvas->shown()) << "the fail screen opens";
        }
        // A hundredth of the power, held between 0 and 9: 10.5 gives 0.105, while 1000 would give
        // 10 and is cut to 9, as is an infinite power.
        const float range = std::min(std::max(game().punchValue / 100.0f, 0.0f), 9.0f);
        EXPECT_FLOAT_EQ(game().punchRange, range);
        // The size is tweened, so the scale can only be compared once the tween has had time to
        // end.
        seconds(1.3f);
        EXPECT_NEAR(punchScale(), game().scalePunch + range, 1e-4f) << "the punch settles at its new size";
    }
}

TEST_F(PunchGrowthTest, SevenDividedByTwoGrowsThePunchByAHundredthOfThePower) {
    startRun(7);
    // Changed after the start of the run, so the growth has to read the base size at the time of
    // the call: 7 / 2 = 3.5, a hundredth of it is 0.035, and 1.5 + 0.035 = 1.535.
    game().scalePunch = 1.5f;
    game().PunchGrowth("\xC3\xB7" "2", false);
    seconds(1.3f);
    EXPECT_NEAR(punchScale(), 1.535f, 1e-4f);
}

TEST_F(PunchGrowthTest, EachChangeRestartsTheScaleTweenFromWhereThePunchIs) {
    startRun(10);
    // Lets earlier scale tweens finish, so the one found after "+0" must come from that gate.
    seconds(1.3f);
    game().PunchGrowth("+0", false);
    EXPECT_TRUE(engine::Tween::isTweening(*game().punch)) << "+0 restarts the tween";
    game().PunchGrowth("+500", false);
    // Counted with the "+500" tween already running. The "-500" gate must leave the number
    // unchanged, because a second tween on the same scale would compete with the first.
    const int running = engine::Tween::runningCount();
    seconds(0.3f);
    const float midway = punchScale();
    EXPECT_GT(midway, 2.0f);
    game().PunchGrowth("-500", false);
    EXPECT_EQ(engine::Tween::runningCount(), running) << "the running scale tween was cancelled";
    frames(1);
    // The punch started near 1.1 and midway is above 2, so a fall back to the start lies outside
    // this tolerance: at a midway of 3 the allowed gap is 1, but the fall would be 1.9.
    EXPECT_NEAR(punchScale(), midway, 0.5f * (midway - 1.0f)) << "it goes on from the current size";
    seconds(1.3f);
    EXPECT_NEAR(punchScale(), 1.1f, 1e-4f);
}

// The number is logged before the operator, and exactly these two lines are allowed. The gate
// itself still counts: 10 / 5 = 2.
TEST_F(PunchGrowthTest, AGateLogsItsNumberThenItsOperator) {
    startRun(10);
    game().PunchGrowth("\xC3\xB7" "5", false);
    std::vector<std::string> lines;
    for (const auto& line : engine::Log::captured()) lines.push_back(line.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"5", "\xC3\xB7"}));
    EXPECT_EQ(game().punchValue, 2);
}

// Operators are trimmed from both ends, and what remains must be a plain whole number that fits an
// int, so spaces, fractions, exponents and 2147483648 are refused. "7-" passes that step as 7 and
// is logged, but its first character is a digit, so no arithmetic follows.
TEST_F(PunchGrowthTest, TextsThatAreNotAGateChangeNothing) {
    const struct {
        const char* text;
        bool logged;  // the number was read, but the first character is no operator
    } cases[] = {
        {"", false},          {"+", false},       {"\xC3\xB7", false},  {"+abc", false},
        {"+5 ", false},       {" +5", false},     {"+5.0", false},      {"+1e3", false},
        {"X99999999999", false}, {"+2147483648", false}, {"\xC3\xB7\xC3", false}, {"+5\xC3\xB7x", false},
        {"x5", false},        {"*5", false},      {"\xC3\x97" "5", false},  // not trimmed: no number
        {"5", true},          {"7-", true},       {"0\xC3\xB7", true},  // a digit is no operator
    };
    startRun(10);
    // A marker that no power would produce: rewriting the unchanged 10 would otherwise go
    // unnoticed.
    game().punchText->text = "before";
    // The opening tween has to be over, or the check for a running tween below would find it
    // instead of one started by a case.
    seconds(1.3f);
    const int blue = sounds().blueSound->playCount(), red = sounds().redSound->playCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        engine::Log::clearCapture();
        game().PunchGrowth(c.text, false);
        EXPECT_EQ(game().punchValue, 10);
        EXPECT_EQ(label(), "before");
        EXPECT_FALSE(game().gameOver);
        EXPECT_FALSE(engine::Tween::isTweening(*game().punch));
        // Two lines are the number and the first character; a text without a readable number logs
        // nothing. The capture is cleared for each case to make this count hold.
        EXPECT_EQ(engine::Log::captured().size(), c.logged ? 2u : 0u);
    }
    EXPECT_EQ(sounds().blueSound->playCount(), blue);
    EXPECT_EQ(sounds().redSound->playCount(), red);
}

TEST_F(PunchGrowthTest, AnEnemyHitPaysItsGoldAndShowsTheBalanceGrouped) {
    startRun(10);
    prefs().goldInfo = 1234;
    game().extraGoldValue = 8;
    // Reading the text would give 60, but the hit takes its fixed 3 and leaves 7. The gold grows
    // by extraGoldValue: 1234 + 8 = 1242.
    game().PunchGrowth("+50", true);  // the text of a hit is never read
    EXPECT_EQ(game().punchValue, 7);
    EXPECT_EQ(prefs().goldInfo, 1242);
    EXPECT_EQ(storedRecord().goldInfo, 1242) << "saved at once";
    ASSERT_TRUE(ui().goldTMP);
    EXPECT_EQ(ui().goldTMP->text, "1,242");

    // Three below the largest int, the 8 gold of the next hit would overflow, so the sum has to be
    // held at the limit. The power only drops from 7 to 4, so this second hit does not end the
    // run.
    prefs().goldInfo = std::numeric_limits<int>::max() - 3;
    game().PunchGrowth("", true);
    EXPECT_EQ(prefs().goldInfo, std::numeric_limits<int>::max()) << "the balance stops at its largest value";
}

}  // namespace
