#pragma once
// The ranges in which the values of the progress record mean something, and the
// arithmetic that keeps them there. A loaded record is brought back into these ranges
// (SaveSystem::clampToRange), and every increment of a stored value saturates.
#include <climits>

namespace StoredValues {

// levelInfo: from level 0; the level label shows levelInfo + 1, which must stay an int.
inline constexpr int kMinLevel = 0;
inline constexpr int kMaxLevel = INT_MAX - 1;
// boxLevelInfo, goldLevelInfo: a new record's upgrades are at level 1 and only rise.
inline constexpr int kMinUpgradeLevel = 1;
// goldValuePref: 3 gold per enemy on a new record, raised by 5 per gold upgrade.
inline constexpr int kMinGoldPerEnemy = 3;
// punchValuePref: 1 on a new record, raised by 3 per punch upgrade. Up to 2^24 a float
// still holds every whole number, so upgrades add exactly.
inline constexpr float kMinPunch = 1.0f;
inline constexpr float kMaxPunch = 16777216.0f;
// animationIndex: -1 before the first dance, then a clip index that is counted up.
inline constexpr int kMaxAnimationIndex = INT_MAX - 1;

// a + b held at the ends of the int range.
constexpr int add(int a, int b) {
    const long long sum = static_cast<long long>(a) + b;
    if (sum > INT_MAX) return INT_MAX;
    if (sum < INT_MIN) return INT_MIN;
    return static_cast<int>(sum);
}

// The next level, held at kMaxLevel.
constexpr int nextLevel(int level) { return level >= kMaxLevel ? kMaxLevel : add(level, 1); }

// A punch power raised by an upgrade, held at kMaxPunch.
constexpr float raisedPunch(float punch, float by) {
    const float raised = punch + by;
    return raised > kMaxPunch ? kMaxPunch : raised;
}

}  // namespace StoredValues
