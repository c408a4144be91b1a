// The progress file: what a first launch writes, what a later launch reads back, a save
// per change, and what happens with files that are damaged or cannot be written.
#include <gtest/gtest.h>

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
    void SetUp() override {
        std::string pattern = (fs::path(::testing::TempDir()) / "gp-save-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        engine::setPersistentDataPath(dir);
        Log::setStderr(false);
        Log::setCapture(true);
        Log::clearCapture();
        ui = &scene.createObject("UIManager").addComponent<UIManager>();
    }
    void TearDown() override {
        Log::setCapture(false);
        Log::clearCapture();
        Log::setStderr(true);
        engine::setPersistentDataPath("");
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    std::string file() const { return dir + "/player.fun"; }
    static Bytes read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void write(const std::string& path, const Bytes& bytes) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    // The record held by the file now.
    PlayerData onDisk() const {
        PlayerData record;
        std::string error;
        EXPECT_TRUE(SaveSystem::decode(read(file()), record, error)) << error;
        return record;
    }
    static std::vector<engine::LogLine> warningsAndErrors() {
        std::vector<engine::LogLine> out;
        for (auto& line : Log::captured())
            if (line.level != LogLevel::Info) out.push_back(line);
        return out;
    }

    engine::Scene scene{7};
    UIManager* ui = nullptr;
    std::string dir;
};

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
    p.goldLevelUpInfo = 950;
    p.boxLevelUpInfo = 1400;
    p.lastEpisode = 9;
    p.lastEpisodePref = 3;
    p.skyboxInfo = 2;
    p.vibrate = false;
    p.animationIndex = 7;
    return p;
}

nrbf::ClassObject recordOf(const PlayerData& p, const char* library, bool backingFields) {
    nrbf::ClassObject o;
    o.libraryName = library;
    o.className = "PlayerData";
    auto add = [&](const char* name, nrbf::PrimitiveType t, nrbf::Value v) {
        o.members.push_back({backingFields ? std::string("<") + name + ">k__BackingField" : name, t, v});
    };
    using T = nrbf::PrimitiveType;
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

constexpr const char* kLibrary = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

TEST_F(SaveSystemTest, FirstLaunchWritesTheDefaultRecordAndWarnsWithTheFullPath) {
    SaveSystem::LoadPlayer();

    // The file holds exactly the default record in the stable layout.
    const Bytes bytes = read(file());
    EXPECT_EQ(bytes, nrbf::write(recordOf(PlayerData{}, kLibrary, true)));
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
    EXPECT_EQ(lines[0].text, "Save file not found in" + dir + "/player.fun");
}

TEST_F(SaveSystemTest, DefaultsOfAFreshRecord) {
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
    randomLevel.punchValuePref = 7.0f / 3.0f;
    for (const PlayerData& stored : {everythingChanged(), randomLevel}) {
        write(file(), SaveSystem::encode(stored));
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
    // Plain member names, another library, unknown members, missing members.
    nrbf::ClassObject foreign = recordOf(stored, "Game, Version=2.1.0.0, Culture=neutral, PublicKeyToken=null", false);
    foreign.members.push_back({"comboRecord", nrbf::PrimitiveType::Int64, std::int64_t{99}});
    foreign.members.insert(foreign.members.begin() + 3, {"<legacyFlag>k__BackingField", nrbf::PrimitiveType::Double, 2.5});
    std::erase_if(foreign.members, [](const nrbf::Member& m) { return m.name == "skyboxInfo" || m.name == "vibrate"; });
    write(file(), nrbf::write(foreign));

    SaveSystem::LoadPlayer();
    PlayerData expected = stored;
    expected.skyboxInfo = PlayerData{}.skyboxInfo;
    expected.vibrate = PlayerData{}.vibrate;
    EXPECT_EQ(ui->playerPreferences, expected);
    EXPECT_TRUE(warningsAndErrors().empty());
}

TEST_F(SaveSystemTest, EveryChangeOperationSavesTheWholeRecordOnce) {
    // A punch upgrade bought with gold: four change operations, four files in a row, each
    // holding every change made so far.
    ui->playerPreferences.goldInfo = 500;
    PlayerData& p = ui->playerPreferences;
    const std::vector<std::function<void()>> purchase = {
        [&] { p.SetGold(p.goldInfo - p.boxLevelUpInfo); },
        [&] { p.PunchValueData(p.punchValuePref + 3); },
        [&] { p.SetBoxLevelInfo(p.boxLevelInfo + 1); },
        [&] { p.SetBoxLevelUpInfo(250); },
    };
    for (const auto& change : purchase) {
        change();
        EXPECT_EQ(onDisk(), p);
    }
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
    p.levelInfo = 8;
    EXPECT_EQ(onDisk().levelInfo, 0);
    p.SetGold(11);
    EXPECT_EQ(onDisk().levelInfo, 8);
    EXPECT_EQ(onDisk().goldInfo, 11);
}

TEST_F(SaveSystemTest, DeleteData) {
    SaveSystem::DeleteData();  // no file: nothing happens
    EXPECT_TRUE(warningsAndErrors().empty());
    ui->playerPreferences.SetGold(5);
    ASSERT_TRUE(fs::exists(file()));
    SaveSystem::DeleteData();
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_TRUE(warningsAndErrors().empty());
}

TEST_F(SaveSystemTest, ADamagedFileKeepsTheDefaultsAndIsMovedAside) {
    const Bytes good = SaveSystem::encode(everythingChanged());
    auto withMember = [&](const char* name, nrbf::PrimitiveType type, nrbf::Value value) {
        nrbf::ClassObject o = recordOf(everythingChanged(), kLibrary, true);
        for (auto& m : o.members)
            if (m.name == std::string("<") + name + ">k__BackingField") m = {m.name, type, value};
        return nrbf::write(o);
    };
    nrbf::ClassObject otherClass = recordOf(everythingChanged(), kLibrary, true);
    otherClass.className = "EnemyData";
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"not the format", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"cut short", Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
        {"another class", nrbf::write(otherClass)},
        {"int where a bool belongs", withMember("soundValue", nrbf::PrimitiveType::Int32, std::int32_t{1})},
        {"double where a float belongs", withMember("punchValuePref", nrbf::PrimitiveType::Double, 2.0)},
        {"float where an int belongs", withMember("goldInfo", nrbf::PrimitiveType::Single, 3.0f)},
        {"punch that is not a number", withMember("punchValuePref", nrbf::PrimitiveType::Single, std::nanf(""))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write(file(), c.bytes);
        write(file() + ".bad", {'o', 'l', 'd'});
        ui->playerPreferences = PlayerData{};
        Log::clearCapture();

        SaveSystem::LoadPlayer();

        EXPECT_EQ(ui->playerPreferences, PlayerData{});
        EXPECT_FALSE(fs::exists(file()));
        EXPECT_EQ(read(file() + ".bad"), c.bytes) << "the damaged file replaces the older copy";
        const auto lines = warningsAndErrors();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, LogLevel::Warning);
        EXPECT_NE(lines[0].text.find(file()), std::string::npos) << lines[0].text;
        EXPECT_EQ(lines[0].text.find('\n'), std::string::npos);

        // The next change writes a fresh, readable file.
        ui->playerPreferences.SetGold(3);
        EXPECT_EQ(onDisk().goldInfo, 3);
    }
}

TEST_F(SaveSystemTest, AFailedWriteLogsOneLineAndKeepsTheRecordInMemory) {
    // The temporary file of the crash-safe write cannot be created.
    fs::create_directory(file() + ".tmp");
    ui->playerPreferences.SetGold(77);
    EXPECT_EQ(ui->playerPreferences.goldInfo, 77);
    EXPECT_FALSE(fs::exists(file()));
    const auto lines = warningsAndErrors();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Error);

    // A failed write never damages the file already there.
    fs::remove(file() + ".tmp");
    ui->playerPreferences.SetGold(78);
    fs::create_directory(file() + ".tmp");
    ui->playerPreferences.SetGold(79);
    EXPECT_EQ(onDisk().goldInfo, 78);
}

TEST_F(SaveSystemTest, WithoutTheInterfaceManagerNothingIsSavedOrLoaded) {
    ui->setEnabled(false);  // its start step never runs
    scene.destroy(ui->gameObject());
    scene.frame(0);
    ASSERT_FALSE(UIManager::Instance());
    PlayerData loose;
    loose.SetGold(4);  // logs, writes nothing
    SaveSystem::LoadPlayer();
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_EQ(warningsAndErrors().size(), 2u);
}

}  // namespace
