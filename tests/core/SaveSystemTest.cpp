// The progress file: what a first launch writes, what a later launch reads back, a save
// per change, and what happens with files that are damaged or cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/PlayerData.h"
#include "core/SaveSystem.h"
#include "platform/device/PersistentData.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/serialize/Nrbf.h"
#include "ui/UIManager.h"
#include "support/TempDir.h"
#include "support/CapturedLog.h"

namespace {

namespace fs = std::filesystem;
namespace nrbf = engine::nrbf;
using Bytes = std::vector<std::uint8_t>;
using engine::Log;
using engine::LogLevel;

// A scene holding only the interface manager (the owner of the record), with the data
// directory in a fresh temporary folder and the log captured. No frame is run.
class SaveSystemTest : public ::testing::Test {
protected:
    // The data path is set before the interface manager is added, so anything that component or a
    // test saves lands in the temporary folder and not in a real player's data. The pointer kept
    // in ui belongs to the scene, which frees the component; tests must not use it once they have
    // destroyed its object.
    void SetUp() override {
        dir = tempDir.str();
        engine::setPersistentDataPath(dir);
        ui = &scene.createObject("UIManager").addComponent<UIManager>();
    }
    // The data path is shared by the whole process, so it is cleared for the tests that follow.
    // This runs before the members are destroyed, while the temporary folder still exists.
    void TearDown() override { engine::setPersistentDataPath(""); }
    testsupport::TempDir tempDir{"gp-save"};
    testsupport::CapturedLog capturedLog;

    std::string file() const { return dir + "/player.fun"; }
    // Gives no bytes for a file that cannot be opened, just as for an empty one, so tests that
    // care whether the file is there ask fs::exists as well.
    static Bytes read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Puts raw bytes in place without going through SaveSystem, replacing what was there. The
    // stream is a temporary that closes at the end of the statement, so the bytes are in the file
    // before the next line of a test reads it.
    static void write(const std::string& path, const Bytes& bytes) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    // The record held by the file now.
    PlayerData onDisk() const {
        // EXPECT is used here because ASSERT cannot stand in a function that returns a value. When
        // decoding fails the test is marked failed but goes on with whatever the record then
        // holds.
        PlayerData record;
        std::string error;
        EXPECT_TRUE(SaveSystem::decode(read(file()), record, error)) << error;
        return record;
    }
    // The capture grows until Log::clearCapture is called, so this gives every warning and error
    // since then, not just those of the last call. Information lines are left out, and a test that
    // expects one looks at Log::captured itself.
    static std::vector<engine::LogLine> warningsAndErrors() {
        std::vector<engine::LogLine> out;
        for (auto& line : Log::captured())
            if (line.level != LogLevel::Info) out.push_back(line);
        return out;
    }

    // Members are destroyed in reverse order, so the scene goes first, while the log is still
    // captured and the folder still exists. Keep it declared below both of them.
    engine::Scene scene{7};
    UIManager* ui = nullptr;
    std::string dir;
};

// Each field differs from its default, so a member that is lost and falls back shows up in a
// comparison. The numbers also differ from one another, which reveals two swapped members. All
// values lie in range: the prices 850 and 1500 are in the price list used below, the episodes are
// under 15 and the sky is under 6, so loading this record must give no warning.
PlayerData everythingChanged() {
    PlayerData p;
    p.soundValue = false;
    p.musicValue = false;
    p.punchValuePref = 12.75f;
    p.goldValuePref = 18;
    p.goldInfo = 123456;
    p.levelInfo = 41;
    p.boxLevelInfo = 6;
    p.goldLevelInfo = 4;
    p.goldLevelUpInfo = 850;
    p.boxLevelUpInfo = 1500;
    p.lastEpisode = 9;
    p.lastEpisodePref = 3;
    p.skyboxInfo = 2;
    p.vibrate = false;
    p.animationIndex = 7;
    return p;
}

// Builds the stored form by hand, member by member, without SaveSystem::encode. That gives the
// tests a second source for the layout to compare encode against, and a record they can bend
// before it is written.
nrbf::ClassObject recordOf(const PlayerData& p, const char* library, bool backingFields) {
    nrbf::ClassObject o;
    o.libraryName = library;
    o.className = "PlayerData";
    auto add = [&](const char* name, nrbf::PrimitiveType t, nrbf::Value v) {
        // With backingFields set, goldInfo is stored as "<goldInfo>k__BackingField"; without it
        // the plain name is used. Loading must understand both.
        o.members.push_back({backingFields ? std::string("<") + name + ">k__BackingField" : name, t, v});
    };
    using T = nrbf::PrimitiveType;
    // The order of these calls is the order of the members in the file. The first-launch test
    // compares the bytes with it, and the "boolean byte 7" case counts its way back over these
    // values, so a member added or moved here changes both.
    add("soundValue", T::Boolean, p.soundValue);
    add("musicValue", T::Boolean, p.musicValue);
    add("punchValuePref", T::Single, p.punchValuePref);
    add("goldValuePref", T::Int32, p.goldValuePref);
    add("goldInfo", T::Int32, p.goldInfo);
    add("levelInfo", T::Int32, p.levelInfo);
    add("boxLevelInfo", T::Int32, p.boxLevelInfo);
    add("goldLevelInfo", T::Int32, p.goldLevelInfo);
    add("goldLevelUpInfo", T::Int32, p.goldLevelUpInfo);
    add("boxLevelUpInfo", T::Int32, p.boxLevelUpInfo);
    add("lastEpisode", T::Int32, p.lastEpisode);
    add("lastEpisodePref", T::Int32, p.lastEpisodePref);
    add("skyboxInfo", T::Int32, p.skyboxInfo);
    add("vibrate", T::Boolean, p.vibrate);
    add("animationIndex", T::Int32, p.animationIndex);
    return o;
}

// Part of the bytes a first launch must write. Reading does not depend on it: a record naming
// another library loads without a warning.
constexpr const char* kLibrary = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

TEST_F(SaveSystemTest, FirstLaunchWritesTheDefaultRecordAndWarnsWithTheFullPath) {
    SaveSystem::LoadPlayer();

    // The file holds exactly the default record in the stable layout.
    const Bytes bytes = read(file());
    // The bytes are compared with the hand-built record, so a changed name, type, order or library
    // text fails here even when encode and decode still agree with each other.
    EXPECT_EQ(bytes, nrbf::write(recordOf(PlayerData{}, kLibrary, true)));
    // Parsed once more without SaveSystem, to pin down the names that lie in the file rather than
    // what decode makes of them.
    const auto parsed = nrbf::read(bytes);
    ASSERT_TRUE(parsed.object) << parsed.error;
    EXPECT_EQ(parsed.object->libraryName, kLibrary);
    EXPECT_EQ(parsed.object->className, "PlayerData");
    ASSERT_EQ(parsed.object->members.size(), 15u);
    EXPECT_EQ(parsed.object->members.front().name, "<soundValue>k__BackingField");
    EXPECT_EQ(parsed.object->members.back().name, "<animationIndex>k__BackingField");

    EXPECT_EQ(onDisk(), PlayerData{});
    EXPECT_EQ(ui->playerPreferences, PlayerData{});
    const auto lines = warningsAndErrors();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Warning);
    // The message is compared whole, with no space between "in" and the path.
    EXPECT_EQ(lines[0].text, "Save file not found in" + dir + "/player.fun");
}

TEST_F(SaveSystemTest, DefaultsOfAFreshRecord) {
    // These values matter beyond the first launch: a member that cannot be read from a damaged
    // file falls back to its default here, and most of the clamps below bring a field back to the
    // same number.
    const PlayerData p;
    EXPECT_TRUE(p.soundValue && p.musicValue && p.vibrate);
    EXPECT_EQ(p.punchValuePref, 1.0f);
    EXPECT_EQ(p.goldValuePref, 3);
    EXPECT_EQ(p.goldInfo, 0);
    EXPECT_EQ(p.levelInfo, 0);
    EXPECT_EQ(p.boxLevelInfo, 1);
    EXPECT_EQ(p.goldLevelInfo, 1);
    EXPECT_EQ(p.goldLevelUpInfo, 100);
    EXPECT_EQ(p.boxLevelUpInfo, 100);
    EXPECT_EQ(p.lastEpisode, -1);
    EXPECT_EQ(p.lastEpisodePref, -1);
    EXPECT_EQ(p.skyboxInfo, 5);
    EXPECT_EQ(p.animationIndex, -1);
}

TEST_F(SaveSystemTest, AStoredRecordReadsBackExactly) {
    PlayerData randomLevel = everythingChanged();
    randomLevel.lastEpisode = -1;
    randomLevel.lastEpisodePref = -1;
    // 7/3 has no exact binary form, so a float that passed through rounded text or a narrower type
    // would come back changed. 12.75 in the other record is exact and would hide that.
    randomLevel.punchValuePref = 7.0f / 3.0f;
    for (const PlayerData& stored : {everythingChanged(), randomLevel}) {
        write(file(), SaveSystem::encode(stored));
        // The live record is put back to the defaults first; otherwise the second round could pass
        // on values left by the first without anything having been loaded.
        ui->playerPreferences = PlayerData{};
        Log::clearCapture();
        SaveSystem::LoadPlayer();
        EXPECT_EQ(ui->playerPreferences, stored);
        EXPECT_EQ(ui->playerPreferences.punchValuePref, stored.punchValuePref);  // bit for bit
        EXPECT_TRUE(warningsAndErrors().empty());
        EXPECT_EQ(read(file()), SaveSystem::encode(stored)) << "loading never rewrites the file";
    }
}

TEST_F(SaveSystemTest, ReadsRecordsWrittenByOtherBuilds) {
    const PlayerData stored = everythingChanged();
    // Plain member names, another library, unknown members in between.
    nrbf::ClassObject foreign = recordOf(stored, "Game, Version=2.1.0.0, Culture=neutral, PublicKeyToken=null", false);
    foreign.members.push_back({"comboRecord", nrbf::PrimitiveType::Int64, std::int64_t{99}});
    // Inserted at index 3, between punchValuePref and goldValuePref. Its eight bytes shift
    // everything behind it, so the load only succeeds when members are found by name and not by
    // position.
    foreign.members.insert(foreign.members.begin() + 3, {"<legacyFlag>k__BackingField", nrbf::PrimitiveType::Double, 2.5});
    write(file(), nrbf::write(foreign));

    SaveSystem::LoadPlayer();
    EXPECT_EQ(ui->playerPreferences, stored);
    EXPECT_TRUE(warningsAndErrors().empty());
}

TEST_F(SaveSystemTest, EveryChangeOperationSavesTheWholeRecordOnce) {
    // A punch upgrade bought with gold: four change operations, four files in a row, each
    // holding every change made so far.
    ui->playerPreferences.goldInfo = 500;
    // A reference to the live record, so each step below reads what the steps before it have
    // stored.
    PlayerData& p = ui->playerPreferences;
    // The order counts: the first step pays the price still in force, 500 - 100 = 400, and the
    // last one raises that price to 250. With the price raised first, the gold would come out as
    // 250.
    const std::vector<std::function<void()>> purchase = {
        [&] { p.SetGold(p.goldInfo - p.boxLevelUpInfo); },
        [&] { p.PunchValueData(p.punchValuePref + 3); },
        [&] { p.SetBoxLevelInfo(p.boxLevelInfo + 1); },
        [&] { p.SetBoxLevelUpInfo(250); },
    };
    // The file is read after each single step, so a change whose save were put off or merged with
    // the next would be caught.
    for (const auto& change : purchase) {
        change();
        EXPECT_EQ(onDisk(), p);
    }
    // Starts from the defaults, so the comparison also proves that the purchase touched no other
    // field.
    PlayerData expected;
    expected.goldInfo = 400;
    expected.punchValuePref = 4.0f;
    expected.boxLevelInfo = 2;
    expected.boxLevelUpInfo = 250;
    EXPECT_EQ(onDisk(), expected);
}

TEST_F(SaveSystemTest, EachOfTheFifteenOperationsStoresItsValue) {
    PlayerData& p = ui->playerPreferences;
    const PlayerData target = everythingChanged();
    // The record starts at the defaults and the target differs from them in each field, so an
    // operation that stored nothing would leave its default behind and fail the comparison below.
    p.musicControlsToggle(target.musicValue);
    p.soundControlsToggle(target.soundValue);
    p.PunchValueData(target.punchValuePref);
    p.GoldValueData(target.goldValuePref);
    p.SetGold(target.goldInfo);
    p.SetLevel(target.levelInfo);
    p.SetBoxLevelUpInfo(target.boxLevelUpInfo);
    p.SetGoldLevelUpInfo(target.goldLevelUpInfo);
    p.SetBoxLevelInfo(target.boxLevelInfo);
    p.SetGoldLevelInfo(target.goldLevelInfo);
    p.SetLastEpisode(target.lastEpisode);
    p.SetLastEpisodePref(target.lastEpisodePref);
    p.SetSkyBox(target.skyboxInfo);
    p.SetVibrate(target.vibrate);
    p.SetAnimationIndex(target.animationIndex);
    EXPECT_EQ(p, target);
    EXPECT_EQ(onDisk(), target);
}

TEST_F(SaveSystemTest, AssigningAFieldSavesNothingUntilTheNextChange) {
    PlayerData& p = ui->playerPreferences;
    p.SetGold(10);
    // A plain assignment changes memory only. The file still holds the level 0 that the save of
    // gold 10 wrote, until the next operation writes the whole record and takes the 8 along.
    p.levelInfo = 8;
    EXPECT_EQ(onDisk().levelInfo, 0);
    p.SetGold(11);
    EXPECT_EQ(onDisk().levelInfo, 8);
    EXPECT_EQ(onDisk().goldInfo, 11);
}

TEST_F(SaveSystemTest, DeleteData) {
    SaveSystem::DeleteData();  // no file: nothing happens
    EXPECT_TRUE(warningsAndErrors().empty());
    // Any change operation would do here; it is called for the file it writes.
    ui->playerPreferences.SetGold(5);
    ASSERT_TRUE(fs::exists(file()));
    SaveSystem::DeleteData();
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_TRUE(warningsAndErrors().empty());
}

// Every kind of odd file, with what the launch makes of it: damaged (the members that
// read correctly are kept, the file is kept aside, the salvaged record is written at
// once), accepted as it is, or brought back into range.
TEST_F(SaveSystemTest, DamagedUnusualAndOutOfRangeFiles) {
    enum class Outcome { Damaged, Accepted, Clamped };
    const PlayerData stored = everythingChanged();
    const Bytes good = SaveSystem::encode(stored);
    // Changes the record before it is serialized, so the result is still a well-formed stream and
    // only its content is odd. Compare flipped below, which damages the finished bytes.
    auto edited = [&](const std::function<void(nrbf::ClassObject&)>& edit) {
        nrbf::ClassObject o = recordOf(stored, kLibrary, true);
        edit(o);
        return nrbf::write(o);
    };
    // Replaces type and value but keeps the member's name and place. A name that matches no member
    // leaves the record as it was, so it must be one of the fifteen.
    auto withMember = [&](const char* name, nrbf::PrimitiveType type, nrbf::Value value) {
        return edited([&](nrbf::ClassObject& o) {
            for (auto& m : o.members)
                if (m.name == std::string("<") + name + ">k__BackingField") m = {m.name, type, value};
        });
    };
    // Serves both sides of the table: it makes the record that is stored and the record expected
    // after loading.
    auto with = [&](const std::function<void(PlayerData&)>& change) {
        PlayerData p = stored;
        change(p);
        return p;
    };
    // Overwrites the first match in place. Both texts must have the same length, or the bytes
    // after them would be overwritten too. "<goldInfo>" to "<GoldInfo>" changes a single bit,
    // since the ASCII codes of g and G differ by 0x20.
    auto flipped = [&](const std::string& from, const std::string& to) {
        Bytes b = good;
        const auto at = std::search(b.begin(), b.end(), from.begin(), from.end());
        EXPECT_NE(at, b.end());
        std::copy(to.begin(), to.end(), at);
        return b;
    };
    const PlayerData defaults;
    // Named in the warning when nothing at all could be read: the empty file, the foreign bytes,
    // and the file cut before its values begin.
    const std::vector<std::string> all = {"soundValue", "musicValue", "punchValuePref", "goldValuePref",
                                          "goldInfo", "levelInfo", "boxLevelInfo", "goldLevelInfo",
                                          "goldLevelUpInfo", "boxLevelUpInfo", "lastEpisode", "lastEpisodePref",
                                          "skyboxInfo", "vibrate", "animationIndex"};
    // A price passes when it is anywhere in this list, whatever the upgrade level: the stored 1500
    // is fine at level 6. A price outside it becomes the one for the level, counted from 1: level
    // 6 gives the sixth entry, 850. Past the end the last entry holds, so level 14 gives 2600.
    const std::vector<int> prices{100, 150, 250, 400, 600, 850, 1150, 1500, 2000, 2600};
    // The bytes are what the launch finds and expected is the live record after it. The cut of
    // three bytes in "cut in the last value" takes the end marker and half of animationIndex, so
    // the other fourteen members still read correctly and only that one falls back to -1.
    const struct Case {
        const char* what;
        Bytes bytes;
        Outcome outcome;
        PlayerData expected;
        std::vector<std::string> named;  // members the warning names (damaged), or warnings (clamped)
    } cases[] = {
        // Damaged: what read correctly is kept.
        {"empty", {}, Outcome::Damaged, defaults, all},
        {"not the format", {'h', 'e', 'l', 'l', 'o'}, Outcome::Damaged, defaults, all},
        {"cut in the member names", Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2)),
         Outcome::Damaged, defaults, all},
        {"cut in the last value", Bytes(good.begin(), good.end() - 3), Outcome::Damaged,
         with([](PlayerData& p) { p.animationIndex = -1; }), {"animationIndex"}},
        {"one flipped bit in a member name", flipped("<goldInfo>", "<GoldInfo>"), Outcome::Damaged,
         with([](PlayerData& p) { p.goldInfo = 0; }), {"goldInfo"}},
        {"two members missing",
         edited([](nrbf::ClassObject& o) {
             std::erase_if(o.members, [](const nrbf::Member& m) {
                 return m.name == "<skyboxInfo>k__BackingField" || m.name == "<vibrate>k__BackingField";
             });
         }),
         Outcome::Damaged, with([](PlayerData& p) { p.skyboxInfo = 5; p.vibrate = true; }), {"skyboxInfo", "vibrate"}},
        {"another class", edited([](nrbf::ClassObject& o) { o.className = "PlayerDatb"; }), Outcome::Damaged, stored, {}},
        {"int where a bool belongs", withMember("soundValue", nrbf::PrimitiveType::Int32, std::int32_t{1}),
         Outcome::Damaged, with([](PlayerData& p) { p.soundValue = true; }), {"soundValue"}},
        {"double where a float belongs", withMember("punchValuePref", nrbf::PrimitiveType::Double, 2.0),
         Outcome::Damaged, with([](PlayerData& p) { p.punchValuePref = 1.0f; }), {"punchValuePref"}},
        {"float where an int belongs", withMember("goldInfo", nrbf::PrimitiveType::Single, 3.0f), Outcome::Damaged,
         with([](PlayerData& p) { p.goldInfo = 0; }), {"goldInfo"}},
        {"punch that is not a number", withMember("punchValuePref", nrbf::PrimitiveType::Single, std::nanf("")),
         Outcome::Damaged, with([](PlayerData& p) { p.punchValuePref = 1.0f; }), {"punchValuePref"}},
        {"infinite punch", withMember("punchValuePref", nrbf::PrimitiveType::Single, HUGE_VALF), Outcome::Damaged,
         with([](PlayerData& p) { p.punchValuePref = 1.0f; }), {"punchValuePref"}},
        // Accepted as the platform's serializer reads them.
        {"bytes after the end", [&] { Bytes b = good; b.insert(b.end(), {0x00, 0x0B, 'x'}); return b; }(),
         Outcome::Accepted, stored, {}},
        {"boolean byte 7", [&] {
             // soundValue is set to true first, because the stored record has it false: any byte
             // but 0 has to read as true.
             Bytes b = SaveSystem::encode(with([](PlayerData& p) { p.soundValue = true; }));
             // Counted from the end: the end marker (1), animationIndex (4), vibrate (1), three
             // ints from skyboxInfo back to lastEpisode (12), seven from boxLevelUpInfo back to
             // goldValuePref (28), punchValuePref (4), musicValue (1) and soundValue itself (1).
             // That is 52 bytes, so the index is size - 52.
             b[b.size() - 1 - 4 - 1 - 4 * 3 - 4 * 7 - 4 - 1 - 1] = 7;  // soundValue, the first value
             return b;
         }(), Outcome::Accepted, with([](PlayerData& p) { p.soundValue = true; }), {}},
        // Out of range: brought back, one warning each.
        {"negative gold", SaveSystem::encode(with([](PlayerData& p) { p.goldInfo = -1000; })), Outcome::Clamped,
         with([](PlayerData& p) { p.goldInfo = 0; }), {"goldInfo -1000"}},
        {"negative level", SaveSystem::encode(with([](PlayerData& p) { p.levelInfo = -4; })), Outcome::Clamped,
         with([](PlayerData& p) { p.levelInfo = 0; }), {"levelInfo -4"}},
        {"the last int as level", SaveSystem::encode(with([](PlayerData& p) { p.levelInfo = INT_MAX; })),
         Outcome::Clamped, with([](PlayerData& p) { p.levelInfo = INT_MAX - 1; }), {"levelInfo 2147483647"}},
        {"episodes outside the list",
         SaveSystem::encode(with([](PlayerData& p) { p.lastEpisode = -7; p.lastEpisodePref = 15; })), Outcome::Clamped,
         with([](PlayerData& p) { p.lastEpisode = -1; p.lastEpisodePref = -1; }), {"lastEpisode -7", "lastEpisodePref 15"}},
        {"punch of -1",
         SaveSystem::encode(with([](PlayerData& p) { p.punchValuePref = -1.0f; })), Outcome::Clamped,
         with([](PlayerData& p) { p.punchValuePref = 1.0f; }), {"punchValuePref -1"}},
        {"punch of 3e38", SaveSystem::encode(with([](PlayerData& p) { p.punchValuePref = 3e38f; })), Outcome::Clamped,
         with([](PlayerData& p) { p.punchValuePref = 16777216.0f; }), {"punchValuePref 3E+38"}},
        {"negative gold per enemy", SaveSystem::encode(with([](PlayerData& p) { p.goldValuePref = INT_MIN; })),
         Outcome::Clamped, with([](PlayerData& p) { p.goldValuePref = 3; }), {"goldValuePref -2147483648"}},
        {"upgrade level 0", SaveSystem::encode(with([](PlayerData& p) { p.boxLevelInfo = 0; p.boxLevelUpInfo = 100; })),
         Outcome::Clamped, with([](PlayerData& p) { p.boxLevelInfo = 1; p.boxLevelUpInfo = 100; }), {"boxLevelInfo 0"}},
        {"prices in no price list",
         SaveSystem::encode(with([](PlayerData& p) { p.boxLevelUpInfo = 123; p.goldLevelUpInfo = -5; p.goldLevelInfo = 14; })),
         Outcome::Clamped,
         with([](PlayerData& p) { p.boxLevelUpInfo = 850; p.goldLevelUpInfo = 2600; p.goldLevelInfo = 14; }),
         {"boxLevelUpInfo 123", "goldLevelUpInfo -5"}},
        {"no dance below -1", SaveSystem::encode(with([](PlayerData& p) { p.animationIndex = -9; })), Outcome::Clamped,
         with([](PlayerData& p) { p.animationIndex = -1; }), {"animationIndex -9"}},
    };
    // The expected prices 850 and 2600 come from this list, so it has to be in place before the
    // first load.
    ui->LevelUpPriceList = prices;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is emptied for each case: a damaged copy left by an earlier one would hold
        // the name ".bad", and the new copy would go under a numbered name instead.
        fs::remove_all(dir);
        fs::create_directories(dir);
        write(file(), c.bytes);
        ui->playerPreferences = PlayerData{};
        Log::clearCapture();

        SaveSystem::LoadPlayer();

        EXPECT_EQ(ui->playerPreferences, c.expected);
        const auto lines = warningsAndErrors();
        // Whatever the outcome, a message is a warning, names the file it speaks of and stays on
        // one line.
        for (const auto& line : lines) {
            EXPECT_EQ(line.level, LogLevel::Warning);
            EXPECT_NE(line.text.find(file()), std::string::npos) << line.text;
            EXPECT_EQ(line.text.find('\n'), std::string::npos);
        }
        switch (c.outcome) {
            case Outcome::Damaged:
                // One line covers the whole file, however many members were lost, so each name is
                // looked for in that same line.
                ASSERT_EQ(lines.size(), 1u);
                for (const auto& name : c.named) EXPECT_NE(lines[0].text.find(name), std::string::npos) << name;
                EXPECT_EQ(read(file() + ".bad"), c.bytes) << "the damaged file is kept aside";
                EXPECT_EQ(onDisk(), c.expected) << "the salvaged record is written at once";
                break;
            case Outcome::Accepted:
                EXPECT_TRUE(lines.empty());
                EXPECT_EQ(read(file()), c.bytes);
                EXPECT_FALSE(fs::exists(file() + ".bad"));
                break;
            case Outcome::Clamped:
                // Must stop the test on a mismatch, since the loop below indexes both lists with
                // the same i. It also fixes the order of the warnings: lastEpisode before
                // lastEpisodePref, and the box price before the gold price.
                ASSERT_EQ(lines.size(), c.named.size());
                for (std::size_t i = 0; i < lines.size(); ++i)
                    EXPECT_NE(lines[i].text.find(c.named[i]), std::string::npos) << lines[i].text;
                // The values brought back live in memory only until the next change operation
                // saves them.
                EXPECT_EQ(read(file()), c.bytes) << "loading leaves the file as it is";
                EXPECT_FALSE(fs::exists(file() + ".bad"));
                break;
        }
    }
}

// Every clamp exactly at its edges: the last value inside is kept without a word, the
// first one outside is brought back with one line.
TEST_F(SaveSystemTest, EachClampHoldsExactlyAtItsEdges) {
    using Set = void (*)(PlayerData&, double);
    using Get = double (*)(const PlayerData&);
    // The neighbouring floats, so no value lies between the edge and the one tried. Above 16777216
    // floats are two apart, which makes aboveMost 16777218; adding 1 to the edge would give no new
    // float.
    const float belowOne = std::nextafter(1.0f, 0.0f), aboveMost = std::nextafter(16777216.0f, 1e30f);
    // Values travel as double, which holds every int and every float exactly, so the comparisons
    // below need no tolerance. A field outside its range does not always go to the nearest edge:
    // levelInfo INT_MAX becomes INT_MAX - 1, but lastEpisode 15 goes to -1 and skyboxInfo -1 goes
    // to 5.
    const struct {
        const char* name;
        Set set;
        Get get;
        double inside, outside, brought;  // the last value kept, the first one clamped, and to what
    } cases[] = {
        {"goldInfo", [](PlayerData& p, double v) { p.goldInfo = static_cast<int>(v); },
         [](const PlayerData& p) { return double(p.goldInfo); }, 0, -1, 0},
        {"levelInfo", [](PlayerData& p, double v) { p.levelInfo = static_cast<int>(v); },
         [](const PlayerData& p) { return double(p.levelInfo); }, 0, -1, 0},
        {"levelInfo", [](PlayerData& p, double v) { p.levelInfo = static_cast<int>(v); },
         [](const PlayerData& p) { return double(p.levelInfo); }, INT_MAX - 1, INT_MAX, INT_MAX - 1},
        {"goldValuePref", [](PlayerData& p, double v) { p.goldValuePref = static_cast<int>(v); },
         [](const PlayerData& p) { return double(p.goldValuePref); }, 3, 2, 3},
        {"punchValuePref", [](PlayerData& p, double v) { p.punchValuePref = static_cast<float>(v); },
         [](const PlayerData& p) { return double(p.punchValuePref); }, 1, belowOne, 1},
        {"punchValuePref", [](PlayerData& p, double v) { p.punchValuePref = static_cast<float>(v); },
         [](const PlayerData& p) { return double(p.punchValuePref); }, 16777216, aboveMost, 16777216},
        {"boxLevelInfo", [](PlayerData& p, double v) { p.boxLevelInfo = static_cast<int>(v); },
         [](const PlayerData& p) { return double(p.boxLevelInfo); }, 1, 0, 1},
        {"goldLevelInfo", [](PlayerData& p, double v) { p.goldLevelInfo = static_cast<int>(v); },
         [](const PlayerData& p) { return double(p.goldLevelInfo); }, 1, 0, 1},
        {"lastEpisode", [](PlayerData& p, double v) { p.lastEpisode = static_cast<int>(v); },
         [](const PlayerData& p) { return double(p.lastEpisode); }, -1, -2, -1},
        {"lastEpisode", [](PlayerData& p, double v) { p.lastEpisode = static_cast<int>(v); },
         [](const PlayerData& p) { return double(p.lastEpisode); }, 14, 15, -1},
        {"lastEpisodePref", [](PlayerData& p, double v) { p.lastEpisodePref = static_cast<int>(v); },
         [](const PlayerData& p) { return double(p.lastEpisodePref); }, -1, -2, -1},
        {"lastEpisodePref", [](PlayerData& p, double v) { p.lastEpisodePref = static_cast<int>(v); },
         [](const PlayerData& p) { return double(p.lastEpisodePref); }, 14, 15, -1},
        {"skyboxInfo", [](PlayerData& p, double v) { p.skyboxInfo = static_cast<int>(v); },
         [](const PlayerData& p) { return double(p.skyboxInfo); }, 0, -1, 5},
        {"skyboxInfo", [](PlayerData& p, double v) { p.skyboxInfo = static_cast<int>(v); },
         [](const PlayerData& p) { return double(p.skyboxInfo); }, 5, 6, 5},
        {"animationIndex", [](PlayerData& p, double v) { p.animationIndex = static_cast<int>(v); },
         [](const PlayerData& p) { return double(p.animationIndex); }, -1, -2, -1},
        {"animationIndex", [](PlayerData& p, double v) { p.animationIndex = static_cast<int>(v); },
         [](const PlayerData& p) { return double(p.animationIndex); }, INT_MAX - 1, INT_MAX, INT_MAX - 1},
    };
    // With 15 episodes and 6 skies the last valid indexes are 14 and 5, the edges used in the
    // table.
    SaveSystem::Limits limits;
    limits.episodes = 15;
    limits.skies = 6;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.inside << " / " << c.outside);
        // Both records start from the defaults, which are in range, so any line returned can only
        // come from the one field that was set.
        PlayerData kept;
        c.set(kept, c.inside);
        EXPECT_TRUE(SaveSystem::clampToRange(kept, limits).empty());
        EXPECT_EQ(c.get(kept), c.inside);
        PlayerData clamped;
        c.set(clamped, c.outside);
        const auto lines = SaveSystem::clampToRange(clamped, limits);
        ASSERT_EQ(lines.size(), 1u);
        // rfind with position 0 looks at the start of the text only: the line must begin with the
        // field's name.
        EXPECT_EQ(lines[0].rfind(c.name, 0), 0u) << lines[0];
        EXPECT_EQ(c.get(clamped), c.brought);
    }
}

TEST_F(SaveSystemTest, SkiesOutsideTheListGoBackToTheDefaultSky) {
    SaveSystem::Limits limits;
    limits.skies = 6;
    // Just below the list, just past its end, and far outside it.
    for (int sky : {-1, 6, INT_MAX}) {
        PlayerData p;
        p.skyboxInfo = sky;
        EXPECT_EQ(SaveSystem::clampToRange(p, limits).size(), 1u);
        EXPECT_EQ(p.skyboxInfo, 5);
    }
    limits.skies = 3;  // a shorter list than the default sky needs
    PlayerData p;
    // The untouched default 5 is itself outside a list of three, whose indexes are 0 to 2. Going
    // back to the default would not help here, so the first sky is taken.
    SaveSystem::clampToRange(p, limits);
    EXPECT_EQ(p.skyboxInfo, 0);
    limits.skies = 6;
    PlayerData fine = everythingChanged();
    // A record within its limits gives no lines and is not altered in any field.
    EXPECT_TRUE(SaveSystem::clampToRange(fine, limits).empty());
    EXPECT_EQ(fine, everythingChanged());
}

TEST_F(SaveSystemTest, EarlierDamagedCopiesAreKept) {
    // Two launches more than there are names for copies, so the last name has to be reused.
    const int launches = SaveSystem::kKeptCopies + 2;
    for (int i = 0; i < launches; ++i) {
        // The last letter tells the launches apart: 'a' for the first, 'b' for the second and so
        // on. The file is damaged anew each time because the load before has replaced it with a
        // salvaged record.
        write(file(), {'d', 'a', 'm', 'a', 'g', 'e', static_cast<std::uint8_t>('a' + i)});
        SaveSystem::LoadPlayer();
    }
    for (int i = 0; i < SaveSystem::kKeptCopies; ++i) {
        const std::string copy = file() + ".bad" + (i == 0 ? "" : "." + std::to_string(i));
        // The earliest copies stay; the last name holds the latest damaged file.
        const int launch = i < SaveSystem::kKeptCopies - 1 ? i : launches - 1;
        // The first kKeptCopies - 1 launches each keep a name of their own. The three that remain
        // all go to the last name, each replacing the one before, so only the final launch is
        // found there.
        EXPECT_EQ(read(copy), (Bytes{'d', 'a', 'm', 'a', 'g', 'e', static_cast<std::uint8_t>('a' + launch)})) << copy;
    }
    EXPECT_FALSE(fs::exists(file() + ".bad." + std::to_string(SaveSystem::kKeptCopies)));
}

// A file that is there but cannot be read is no damaged file: it stays as it is, and
// this launch plays with the defaults without ever writing over it.
TEST_F(SaveSystemTest, AFileThatCannotBeReadIsLeftAlone) {
    // Neither obstacle relies on file permissions, so the cases also hold for a user whom
    // permissions do not stop. The link is examined without being followed, since following it
    // would only lead back to itself.
    struct Case {
        const char* what;
        std::function<void()> make;
        std::function<bool()> unchanged;
    } cases[] = {
        {"a folder in its place", [&] { fs::create_directory(file()); }, [&] { return fs::is_directory(file()); }},
        {"a link that loops", [&] { fs::create_symlink(file(), file()); },
         [&] { return fs::is_symlink(file()) && fs::read_symlink(file()) == file(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.make();
        ui->playerPreferences = everythingChanged();
        Log::clearCapture();

        SaveSystem::LoadPlayer();
        // Both operations would normally save. A save that moved a finished temporary file onto
        // this name would replace the link, so saving has to stay off after the failed load.
        ui->playerPreferences.SetGold(5);
        ui->playerPreferences.SetLevel(2);

        EXPECT_TRUE(c.unchanged());
        // The change still counts in memory for the rest of the session.
        EXPECT_EQ(ui->playerPreferences.goldInfo, 5);
        const auto lines = warningsAndErrors();
        // A single line for the load, and none for the two changes that were not saved.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].text.find("cannot be read"), std::string::npos) << lines[0].text;
        EXPECT_FALSE(fs::exists(file() + ".bad"));
    }
}

TEST_F(SaveSystemTest, AFailingSaveSaysSoOnceAndOnceWhenItWorksAgain) {
    // The data folder cannot be created: a file stands where it should be.
    const std::string folder = dir + "/data";
    // The folder does not exist yet; a save is expected to create it, which the plain file put in
    // its place prevents.
    engine::setPersistentDataPath(folder);
    write(folder, {'x'});
    // Three saves fail in a row, yet only the first may report it; otherwise a full disk would
    // fill the log with one line per change.
    for (int gold = 1; gold <= 3; ++gold) ui->playerPreferences.SetGold(gold);
    auto lines = warningsAndErrors();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Error);
    EXPECT_NE(lines[0].text.find(folder + "/player.fun"), std::string::npos) << lines[0].text;
    EXPECT_EQ(ui->playerPreferences.goldInfo, 3);

    fs::remove(folder);
    // The obstacle is gone, so the first of these saves creates the folder and reports the
    // recovery.
    for (int gold = 4; gold <= 6; ++gold) ui->playerPreferences.SetGold(gold);
    lines = warningsAndErrors();
    // Still the one error from before, as the capture has not been cleared. The recovery is an
    // information line, which this list leaves out. That line is also the last one captured, so
    // the two saves after it logged nothing.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Log::captured().back().level, LogLevel::Info);
    EXPECT_NE(Log::captured().back().text.find("works again"), std::string::npos);
    PlayerData saved;
    std::string error;
    ASSERT_TRUE(SaveSystem::decode(read(folder + "/player.fun"), saved, error)) << error;
    EXPECT_EQ(saved.goldInfo, 6);

    // A failed write never damages the file already there.
    Log::clearCapture();
    // The good folder, holding gold 6, is moved aside while a plain file blocks its place. The
    // save of gold 7 fails, and the folder is then moved back to show that its file still holds 6.
    fs::rename(folder, dir + "/aside");
    write(folder, {'x'});
    ui->playerPreferences.SetGold(7);
    fs::remove(folder);
    fs::rename(dir + "/aside", folder);
    ASSERT_TRUE(SaveSystem::decode(read(folder + "/player.fun"), saved, error)) << error;
    EXPECT_EQ(saved.goldInfo, 6);
    // After a recovery a new failure is reported again, once.
    EXPECT_EQ(warningsAndErrors().size(), 1u);
    for (const auto& entry : fs::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

TEST_F(SaveSystemTest, WithoutTheInterfaceManagerNothingIsSavedOrLoaded) {
    ui->setEnabled(false);  // its start step never runs
    scene.destroy(ui->gameObject());
    // The frame lets the destruction take effect, which the next line confirms. The ui pointer
    // must not be used from here on.
    scene.frame(0);
    ASSERT_FALSE(UIManager::Instance());
    // A record of its own, not the one held by an interface manager.
    PlayerData loose;
    loose.SetGold(4);  // logs, writes nothing
    SaveSystem::LoadPlayer();
    EXPECT_FALSE(fs::exists(file()));
    // One line from the change operation and one from the load.
    EXPECT_EQ(warningsAndErrors().size(), 2u);
}

}  // namespace

// The fuzz corpus of the tree (fuzz/corpus) read the way a launch reads a file: nothing
// it holds may crash the reader, and every lost member is reported.
TEST(ProgressFuzzCorpus, EveryFileReadsWithoutHarm) {
    // The path is built from the source folder, so the test finds the corpus whatever folder it is
    // started in.
    const char* source = GP_SOURCE_DIR;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(source) / "fuzz" / "corpus")) {
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes bytes{std::istreambuf_iterator<char>(in), {}};
        SaveSystem::Salvage read = SaveSystem::salvage(bytes);
        // Reads as an implication: if any member is missing, the damage text must not be empty.
        EXPECT_TRUE(read.missing.empty() || !read.damage.empty());
        // Salvage itself has to reject NaN and infinity. A NaN would also spoil the comparison
        // below, because it is not equal even to itself.
        EXPECT_TRUE(std::isfinite(read.record.punchValuePref));
        // Default limits are enough here; what counts is that the result can be stored and read
        // back unchanged, whatever the bytes held at first.
        SaveSystem::clampToRange(read.record, {});
        PlayerData again;
        std::string error;
        EXPECT_TRUE(SaveSystem::decode(SaveSystem::encode(read.record), again, error)) << error;
        EXPECT_EQ(again, read.record);
        ++files;
    }
    // Without this, an emptied corpus folder would let the test pass with nothing checked.
    EXPECT_GE(files, 5);
}
