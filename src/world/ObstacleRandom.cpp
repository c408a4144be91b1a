/*
 * Rolls operators and operands at random and writes them as label text, which is also how the
 * result reaches the runner: PlayerTrigger passes that text on to the punch arithmetic. The colour
 * is derived from the same operator, so the two agree.
 */
#include "world/ObstacleRandom.h"

#include "core/NumberFormat.h"
#include "platform/engine/Random.h"

namespace {

constexpr int kLeftBound = 80;    // left panel of a two-panel gate: +0 .. +79
constexpr int kRightBound = 100;  // right panel and single panels: +0 .. +99

template <class List>
int count(const List& list) {
    return static_cast<int>(list.size());
}

}  // namespace

void ObstacleRandom::start() { RandomOperation(); }

void ObstacleRandom::RandomOperation() {
    markingList.clear();
    multiplicationDivideList.clear();
    markingList.insert(markingList.end(), {"+", "-", "X", "\xC3\xB7"});
    multiplicationDivideList.insert(multiplicationDivideList.end(), {2.0f, 3.0f, 4.0f, 5.0f});

    // (at(): a random source answering outside the range asked for is an error, not a crash.)
    const std::string first = markingList.at(static_cast<std::size_t>(engine::Random::range(0, count(markingList))));
    if (obstacleId != 0) {
        // Uses only the single panel's references, which must be set here; the left and right ones
        // may stay empty.
        Apply(first, *meshSolo, *TMP, kRightBound);
        return;
    }
    // Drawn before the first Apply, which draws an operand; swapping them would change the gate
    // that a given random sequence yields.
    const std::string second = markingList.at(static_cast<std::size_t>(engine::Random::range(0, count(markingList))));
    Apply(first, *leftMesh, *leftTMP, kLeftBound);
    Apply(second, *rightMesh, *rightTMP, kRightBound);
}

void ObstacleRandom::Apply(const std::string& op, engine::MeshRenderer& mesh, engine::TextLabel& label,
                           int additiveBound) {
    const bool blue = op == "+" || op == "X";
    mesh.material = blue ? blueM : redM;
    if (op == "+" || op == "-") {
        // The upper bound is excluded: 80 gives 0 to 79, so "+0" can come up.
        label.text = op + std::to_string(engine::Random::range(0, additiveBound));
    } else {
        // Picks an index, not the operand: index 1 is 3, giving "X3".
        const int pick = engine::Random::range(0, count(multiplicationDivideList));
        label.text = op + NumberFormat::general(multiplicationDivideList.at(static_cast<std::size_t>(pick)));
    }
}
