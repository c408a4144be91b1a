// Gate rolls: the order of the random draws, the ranges of the operands, the colours,
// and the label texts that the punch arithmetic reads.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextLabel.h"
#include "world/ObstacleRandom.h"

namespace {

// The divide sign takes two bytes here, while the other three operators take one. Code that splits
// a label into operator and number therefore has to match it as a prefix, since cutting off one
// character would leave half of it in front of the number.
const std::string kDivide = "\xC3\xB7";

// Answers the integer draws from a list, in the order they are asked, and records the
// range of each; runs out to the smallest value.
class SequenceRandom : public engine::RandomSource {
public:
    explicit SequenceRandom(std::vector<int> answers) : answers_(answers.begin(), answers.end()) {}
    // The range is recorded before the list is looked at, so a draw past the end of the list shows
    // up in asked as well. A scripted answer is returned without comparing it with the range,
    // which lets a test hand out a value that no real draw could give.
    int range(int min, int maxExclusive) override {
        asked.emplace_back(min, maxExclusive);
        if (answers_.empty()) return min;
        const int v = answers_.front();
        answers_.pop_front();
        return v;
    }
    // Float draws neither use up an answer nor appear in asked, so the scripted lists count
    // integer draws only.
    float range(float min, float) override { return min; }
    // Each pair is the smallest value and the exclusive upper bound: {0, 4} stands for a draw of 0
    // to 3.
    std::vector<std::pair<int, int>> asked;

private:
    std::deque<int> answers_;
};

// A gate on its own: two panels and a single one, each a label and a surface.
class ObstacleRandomTest : public ::testing::Test {
protected:
    // The gate comes back inactive, so a test can still call script() before roll() makes it draw.
    // Each call adds another gate to the same scene, and the earlier ones stay there.
    ObstacleRandom& makeGate(int obstacleId) {
        engine::GameObject& gate = scene.createObject("Gate");
        gate.setActive(false);  // wired before it comes alive, as in the scene
        auto& roll = gate.addComponent<ObstacleRandom>();
        roll.obstacleId = obstacleId;
        roll.blueM = blue;
        roll.redM = red;
        // The panels are children of the gate and come alive with it. Their labels start as
        // "untouched" and their surfaces get no material, which is how the tests recognise a panel
        // that the roll left alone.
        auto panel = [&](const char* name, engine::Ref<engine::TextLabel>& label,
                         engine::Ref<engine::MeshRenderer>& mesh) {
            engine::GameObject& p = scene.createObject(name, &gate);
            label = scene.createObject("Label", &p).addComponent<engine::TextLabel>("untouched");
            mesh = scene.createObject("Surface", &p).addComponent<engine::MeshRenderer>();
        };
        panel("Left", roll.leftTMP, roll.leftMesh);
        panel("Right", roll.rightTMP, roll.rightMesh);
        panel("Solo", roll.TMP, roll.meshSolo);
        return roll;
    }
    // The reference is taken before the move because owned is null afterwards. The scene then owns
    // the source, so the reference is only good while the scene keeps it.
    SequenceRandom& script(std::vector<int> answers) {
        auto owned = std::make_unique<SequenceRandom>(std::move(answers));
        SequenceRandom& ref = *owned;
        scene.setRandom(std::move(owned));
        return ref;
    }
    // The gate comes alive and rolls before its first frame.
    void roll(ObstacleRandom& gate) {
        gate.gameObject().setActive(true);
        scene.frame(1.0f / 60);
    }

    engine::Scene scene{7};
    engine::MaterialPtr blue = engine::Material::make({0, 0, 1, 0.5f}, "blue");
    engine::MaterialPtr red = engine::Material::make({1, 0, 0, 0.5f}, "red");
};

using Draws = std::vector<std::pair<int, int>>;

// The answers stand in draw order: left operator, right operator, left operand, right operand.
// With {2, 1, 3, 42}, index 2 picks "X", index 1 picks "-", index 3 picks the fourth factor, 5,
// and 42 is used as it is, giving "X5" and "-42".
TEST_F(ObstacleRandomTest, TwoPanelsDrawBothOperatorsFirstThenTheLeftAndTheRightOperand) {
    const struct {
        std::vector<int> answers;
        std::string left, right;
        bool leftBlue, rightBlue;
        // The operand's range follows from the operator already drawn: four choices for "X" and
        // divide, 80 for an additive left panel and 100 for an additive right one.
        Draws draws;
    } cases[] = {
        {{2, 1, 3, 42}, "X5", "-42", true, false, {{0, 4}, {0, 4}, {0, 4}, {0, 100}}},
        {{0, 3, 79, 0}, "+79", kDivide + "2", true, false, {{0, 4}, {0, 4}, {0, 80}, {0, 4}}},
        {{1, 0, 0, 99}, "-0", "+99", false, true, {{0, 4}, {0, 4}, {0, 80}, {0, 100}}},
        {{3, 3, 1, 1}, kDivide + "3", kDivide + "3", false, false, {{0, 4}, {0, 4}, {0, 4}, {0, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left + " " + c.right);
        ObstacleRandom& gate = makeGate(0);
        SequenceRandom& random = script(c.answers);
        roll(gate);
        // The whole list has to match, so a gate from an earlier case that rolled again in this
        // frame would fail the comparison.
        EXPECT_EQ(random.asked, c.draws);
        EXPECT_EQ(gate.leftTMP->text, c.left);
        EXPECT_EQ(gate.rightTMP->text, c.right);
        EXPECT_EQ(gate.leftMesh->material, c.leftBlue ? blue : red);
        EXPECT_EQ(gate.rightMesh->material, c.rightBlue ? blue : red);
        EXPECT_EQ(gate.TMP->text, "untouched");
        EXPECT_EQ(gate.meshSolo->material, nullptr);
    }
}

// Id 0 selects the two panels, while 1, 7 and -1 all roll the single one. Its additive operands go
// up to 99, as on the right panel.
TEST_F(ObstacleRandomTest, ASinglePanelDrawsOneOperatorAndOneOperand) {
    const struct {
        int id;
        std::vector<int> answers;
        std::string text;
        bool blue;
        Draws draws;
    } cases[] = {
        {1, {1, 99}, "-99", false, {{0, 4}, {0, 100}}},
        {7, {2, 0}, "X2", true, {{0, 4}, {0, 4}}},
        {-1, {0, 0}, "+0", true, {{0, 4}, {0, 100}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ObstacleRandom& gate = makeGate(c.id);
        SequenceRandom& random = script(c.answers);
        roll(gate);
        EXPECT_EQ(random.asked, c.draws);
        EXPECT_EQ(gate.TMP->text, c.text);
        EXPECT_EQ(gate.meshSolo->material, c.blue ? blue : red);
        EXPECT_EQ(gate.leftTMP->text, "untouched");
        EXPECT_EQ(gate.rightTMP->text, "untouched");
        EXPECT_EQ(gate.leftMesh->material, nullptr);
    }
}

// The drawn numbers are indices into these lists, so their order decides which label comes out.
// After three rolls, a pool filled again without being emptied would hold twelve entries instead
// of four.
TEST_F(ObstacleRandomTest, EveryRollRefillsThePoolsInTheirOrder) {
    ObstacleRandom& gate = makeGate(0);
    roll(gate);
    gate.RandomOperation();
    gate.RandomOperation();
    EXPECT_EQ(gate.markingList, (std::vector<std::string>{"+", "-", "X", kDivide}));
    EXPECT_EQ(gate.multiplicationDivideList, (std::vector<float>{2, 3, 4, 5}));
}

TEST_F(ObstacleRandomTest, ARandomSourceAnsweringOutOfRangeIsAnErrorNotACrash) {
    ObstacleRandom& gate = makeGate(0);
    // The operator pool has four entries, so index 9 must be caught by a checked lookup. The gate
    // stays inactive and is rolled directly, which lets the exception come straight out of the
    // call.
    script({9});
    EXPECT_THROW(gate.RandomOperation(), std::out_of_range);
}

// Many rolls of a seeded generator: what each panel can and cannot show.
TEST_F(ObstacleRandomTest, SeededRollsStayInTheirRangesAndReachTheirEnds) {
    ObstacleRandom& two = makeGate(0);
    ObstacleRandom& one = makeGate(1);
    roll(two);
    roll(one);
    std::map<std::string, std::set<int>> additive;  // panel -> additive numbers seen
    std::map<std::string, std::map<std::string, int>> ops;  // panel -> operator -> count
    std::set<std::string> multiplicative;
    int samePanels = 0;
    // About half the rolls are additive, so each of the left panel's 80 numbers is expected some
    // 25 times and each of the other panels' 100 numbers some 20 times. Far fewer rolls could miss
    // an end of the range by chance.
    constexpr int kRolls = 4000;
    for (int i = 0; i < kRolls; ++i) {
        two.RandomOperation();
        one.RandomOperation();
        samePanels += two.leftTMP->text == two.rightTMP->text;
        for (auto [name, label, mesh] : {std::tuple{"left", two.leftTMP, two.leftMesh},
                                         std::tuple{"right", two.rightTMP, two.rightMesh},
                                         std::tuple{"solo", one.TMP, one.meshSolo}}) {
            const std::string& text = label->text;
            // Searching backwards from position 0 can only match at the start, which makes this a
            // prefix test.
            const std::string op = text.rfind(kDivide, 0) == 0 ? kDivide : text.substr(0, 1);
            const std::string number = text.substr(op.size());
            ++ops[name][op];
            EXPECT_EQ(mesh->material, (op == "+" || op == "X") ? blue : red) << text;
            ASSERT_FALSE(number.empty()) << text;
            // Digits only: a second sign or a fraction such as "2.0" fails here, although the
            // factors are kept as floats. Stopping at this point also keeps std::stoi from
            // throwing on text it cannot read.
            ASSERT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << text;
            if (op == "+" || op == "-")
                additive[name].insert(std::stoi(number));
            else
                multiplicative.insert(number);
        }
    }
    EXPECT_EQ(*additive["left"].begin(), 0);
    EXPECT_EQ(*additive["left"].rbegin(), 79) << "the left panel never shows more than 79";
    // Together with the ends 0 and 79, a size of 80 means that every whole number between them was
    // seen.
    EXPECT_EQ(additive["left"].size(), 80u);
    for (const char* name : {"right", "solo"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(*additive[name].begin(), 0);
        EXPECT_EQ(*additive[name].rbegin(), 99);
        EXPECT_EQ(ops[name].size(), 4u);
        // Each operator is expected 1000 times, give or take 400. The size check before it is
        // needed because an operator that never came up has no entry to compare.
        for (const auto& [op, n] : ops[name]) EXPECT_NEAR(n, kRolls / 4, kRolls / 10) << op;
    }
    EXPECT_EQ(multiplicative, (std::set<std::string>{"2", "3", "4", "5"})) << "never 0 or 1";
    EXPECT_GT(samePanels, 0) << "both panels may show the same text";
}

}  // namespace
