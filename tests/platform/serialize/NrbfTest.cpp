/*
 * Checks the reader and writer of a binary format holding one object with named primitive members:
 * write() turns a ClassObject into bytes, and read() gives back an object or an error. One
 * progress record exists both as an object from playerData() and as hand-built bytes from
 * goldenPlayerData(), and the two are compared in both directions. The damage tests alter copies
 * of those bytes at fixed offsets, so a change to the record has to be made in the object, the
 * bytes and the offsets together. Smaller streams built with ByteBuilder cover what the record
 * does not contain.
 */
#include "platform/serialize/Nrbf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>

namespace {

using namespace engine::nrbf;
using Bytes = std::vector<std::uint8_t>;

// Its 70 characters are counted in the golden stream's length byte 0x46 and in the offset of the
// class record, so another text needs both changed.
const char* const kLibrary = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// Wraps a property name the way the C# compiler names the hidden field behind an automatic
// property. This adds 17 characters, so soundValue grows from 10 to 27.
std::string field(const char* name) { return std::string("<") + name + ">k__BackingField"; }

// The progress record with its first-launch values.
ClassObject playerData() {
    ClassObject o;
    o.libraryName = kLibrary;
    o.className = "PlayerData";
    // Both helpers append, so the order of the calls below is the order of names, types and values
    // in the stream.
    auto b = [&](const char* n, bool v) { o.members.push_back({field(n), PrimitiveType::Boolean, v}); };
    auto i = [&](const char* n, std::int32_t v) { o.members.push_back({field(n), PrimitiveType::Int32, v}); };
    b("soundValue", true);
    b("musicValue", true);
    // The literal must be a float. A double here would make write() throw, since the stored value
    // has to match the declared type exactly.
    o.members.push_back({field("punchValuePref"), PrimitiveType::Single, 1.0f});
    i("goldValuePref", 3);
    i("goldInfo", 0);
    i("levelInfo", 0);
    i("boxLevelInfo", 1);
    i("goldLevelInfo", 1);
    i("goldLevelUpInfo", 100);
    i("boxLevelUpInfo", 100);
    i("lastEpisode", -1);
    i("lastEpisodePref", -1);
    i("skyboxInfo", 5);
    b("vibrate", true);
    i("animationIndex", -1);
    return o;
}

// Puts a stream together piece by piece. The calls return the builder itself so that a record can
// be written as one chain.
struct ByteBuilder {
    Bytes bytes;
    ByteBuilder& raw(std::initializer_list<std::uint8_t> b) {
        bytes.insert(bytes.end(), b);
        return *this;
    }
    // The characters of a string, without their length (the length is written by hand).
    ByteBuilder& chars(std::string_view s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
};

// The progress file as it must look on disk, byte by byte.
Bytes goldenPlayerData() {
    // The order is fixed: header, library, class with its member names, the types, the library id,
    // the values and the end mark. Numbers are stored with the low byte first.
    ByteBuilder b;
    // SerializationHeaderRecord: type 0, RootId 1, HeaderId -1, MajorVersion 1, MinorVersion 0.
    b.raw({0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    // BinaryLibrary: type 12, LibraryId 2, LibraryName (70 bytes).
    b.raw({0x0C, 0x02, 0x00, 0x00, 0x00, 0x46})
        .chars("Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    // ClassWithMembersAndTypes: type 5, ObjectId 1, Name "PlayerData" (10), MemberCount 15.
    b.raw({0x05, 0x01, 0x00, 0x00, 0x00, 0x0A}).chars("PlayerData").raw({0x0F, 0x00, 0x00, 0x00});
    // MemberNames: each name + 17 bytes of "<" ">k__BackingField".
    b.raw({0x1B}).chars("<soundValue>k__BackingField");
    b.raw({0x1B}).chars("<musicValue>k__BackingField");
    // The byte in front of a name is its length: 14 letters and the 17 added characters make 31,
    // or 0x1F.
    b.raw({0x1F}).chars("<punchValuePref>k__BackingField");
    b.raw({0x1E}).chars("<goldValuePref>k__BackingField");
    b.raw({0x19}).chars("<goldInfo>k__BackingField");
    b.raw({0x1A}).chars("<levelInfo>k__BackingField");
    b.raw({0x1D}).chars("<boxLevelInfo>k__BackingField");
    b.raw({0x1E}).chars("<goldLevelInfo>k__BackingField");
    b.raw({0x20}).chars("<goldLevelUpInfo>k__BackingField");
    b.raw({0x1F}).chars("<boxLevelUpInfo>k__BackingField");
    b.raw({0x1C}).chars("<lastEpisode>k__BackingField");
    b.raw({0x20}).chars("<lastEpisodePref>k__BackingField");
    b.raw({0x1B}).chars("<skyboxInfo>k__BackingField");
    b.raw({0x18}).chars("<vibrate>k__BackingField");
    b.raw({0x1F}).chars("<animationIndex>k__BackingField");
    // MemberTypeInfo: 15 BinaryType Primitive (0), then the PrimitiveTypes:
    // Boolean 1, Boolean 1, Single 11, ten Int32 8, Boolean 1, Int32 8.
    b.raw({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // These codes stand in the same order as the names, and each one decides how many bytes its
    // value takes: one for a Boolean, four for a Single or an Int32.
    b.raw({0x01, 0x01, 0x0B, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x01, 0x08});
    // LibraryId 2.
    b.raw({0x02, 0x00, 0x00, 0x00});
    // Member values.
    b.raw({0x01});                    // soundValue true
    b.raw({0x01});                    // musicValue true
    // 1.0f has the bits 0x3F800000, written low byte first.
    b.raw({0x00, 0x00, 0x80, 0x3F});  // punchValuePref 1.0f
    b.raw({0x03, 0x00, 0x00, 0x00});  // goldValuePref 3
    b.raw({0x00, 0x00, 0x00, 0x00});  // goldInfo 0
    b.raw({0x00, 0x00, 0x00, 0x00});  // levelInfo 0
    b.raw({0x01, 0x00, 0x00, 0x00});  // boxLevelInfo 1
    b.raw({0x01, 0x00, 0x00, 0x00});  // goldLevelInfo 1
    b.raw({0x64, 0x00, 0x00, 0x00});  // goldLevelUpInfo 100
    b.raw({0x64, 0x00, 0x00, 0x00});  // boxLevelUpInfo 100
    b.raw({0xFF, 0xFF, 0xFF, 0xFF});  // lastEpisode -1
    b.raw({0xFF, 0xFF, 0xFF, 0xFF});  // lastEpisodePref -1
    b.raw({0x05, 0x00, 0x00, 0x00});  // skyboxInfo 5
    b.raw({0x01});                    // vibrate true
    b.raw({0xFF, 0xFF, 0xFF, 0xFF});  // animationIndex -1
    // MessageEnd.
    b.raw({0x0B});
    // The pieces add up to 644 bytes, which the offsets below rely on.
    return b.bytes;
}

// Offsets into the golden stream.
constexpr std::size_t kLibraryRecord = 17;
// The header takes 17 bytes; the library record's type byte and its four-byte id bring this to 22.
constexpr std::size_t kLibraryNameLength = 22;
// 22 plus the length byte and the 70 characters of the library name.
constexpr std::size_t kClassRecord = 93;
// After the class record's start come a type byte, a four-byte id, a length byte and the ten
// letters of the name: 93 + 16 = 109.
constexpr std::size_t kMemberCount = 109;
// The member count before it is four bytes wide.
constexpr std::size_t kFirstMemberName = 113;
// The first name takes its length byte and 27 characters.
constexpr std::size_t kSecondMemberName = kFirstMemberName + 28;
constexpr std::size_t kGoldenSize = 644;
// Counted back from the end, which saves adding up the names: one end byte, 51 bytes of values,
// four of library id and twice 15 type codes. That gives 644 - 86 = 558.
constexpr std::size_t kBinaryTypes = kGoldenSize - 1 - 51 - 4 - 15 - 15;
constexpr std::size_t kPrimitiveTypes = kBinaryTypes + 15;
constexpr std::size_t kClassLibraryId = kPrimitiveTypes + 15;
// The first value, soundValue, is at 592. The values fill 51 bytes: three Booleans, one Single and
// eleven Int32.
constexpr std::size_t kValues = kClassLibraryId + 4;

// Values compare by bits, so that NaN and -0.0 round trips are checked exactly.
bool sameValue(const Value& a, const Value& b) {
    // Values of different types are never equal. Past this line b holds the same type as a, so
    // std::get below cannot throw.
    if (a.index() != b.index()) return false;
    return std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            const T& y = std::get<T>(b);
            return std::memcmp(&x, &y, sizeof(T)) == 0;
        },
        a);
}

// Types are compared as well as values, because several primitive types share one C++ type, such
// as TimeSpan and Int64. The sizes are asserted first so that the loop cannot run past the shorter
// list.
void expectSameObject(const ClassObject& expected, const ClassObject& actual) {
    EXPECT_EQ(expected.libraryName, actual.libraryName);
    EXPECT_EQ(expected.className, actual.className);
    ASSERT_EQ(expected.members.size(), actual.members.size());
    for (std::size_t i = 0; i < expected.members.size(); ++i) {
        SCOPED_TRACE(expected.members[i].name);
        EXPECT_EQ(expected.members[i].name, actual.members[i].name);
        EXPECT_EQ(expected.members[i].type, actual.members[i].type);
        EXPECT_TRUE(sameValue(expected.members[i].value, actual.members[i].value));
    }
}

// A refusal means no object and an error message on a single line. An empty errorPart accepts any
// wording.
void expectRejected(const Bytes& bytes, const std::string& errorPart = "") {
    const ReadResult r = read(bytes);
    EXPECT_FALSE(r.object.has_value());
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    if (!errorPart.empty()) {
        EXPECT_NE(r.error.find(errorPart), std::string::npos) << r.error;
    }
}

TEST(Nrbf, WritesTheProgressRecordByteForByte) {
    const Bytes golden = goldenPlayerData();
    // These assertions tie the offset constants to the stream. If the record changes, the mismatch
    // shows up here instead of as puzzling failures in the damage tests.
    ASSERT_EQ(golden.size(), kGoldenSize);
    ASSERT_EQ(golden[kLibraryRecord], 0x0C);
    ASSERT_EQ(golden[kClassRecord], 0x05);
    ASSERT_EQ(golden[kBinaryTypes - 1], 'd');  // end of the last member name
    ASSERT_EQ(golden[kClassLibraryId], 0x02);

    EXPECT_EQ(write(playerData()), golden);
}

TEST(Nrbf, ReadsTheProgressRecordBack) {
    const ReadResult r = read(goldenPlayerData());
    ASSERT_TRUE(r.object) << r.error;
    EXPECT_TRUE(r.error.empty());
    // The library name, class name, member order, types and values must all come back, not just
    // the numbers.
    expectSameObject(playerData(), *r.object);

    // The stream holds the long backing-field name; find() also accepts the short property name.
    const Member* gold = r.object->find("goldLevelUpInfo");
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(std::get<std::int32_t>(gold->value), 100);
    const Member* punch = r.object->find("punchValuePref");
    ASSERT_NE(punch, nullptr);
    EXPECT_EQ(std::get<float>(punch->value), 1.0f);
}

TEST(Nrbf, FindMatchesPlainNamesAndBackingFields) {
    ClassObject o;
    // The backing field for gold comes before the plain gold on purpose. A search that took the
    // first match of either kind would return 3, while the exact name must give 4.
    o.members = {{"plain", PrimitiveType::Int32, 1},
                 {"<goldInfo>k__BackingField", PrimitiveType::Int32, 2},
                 {"<gold>k__BackingField", PrimitiveType::Int32, 3},
                 {"gold", PrimitiveType::Int32, 4}};
    struct Case {
        const char* name;
        int expected;  // 0 = not found
    } cases[] = {
        {"plain", 1},
        {"goldInfo", 2},
        {"<goldInfo>k__BackingField", 2},
        {"gold", 4},  // an exact name wins over a backing field
        {"Info", 0},
        {"goldInf", 0},
        {"<goldInfo>", 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Member* m = o.find(c.name);
        if (c.expected == 0) {
            // Parts of a name do not count: Info and goldInf must find nothing although goldInfo
            // is there.
            EXPECT_EQ(m, nullptr);
        } else {
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(std::get<std::int32_t>(m->value), c.expected);
        }
    }
}

TEST(Nrbf, RoundTripsEveryPrimitiveTypeAndItsExtremes) {
    ClassObject o;
    // Lengths are stored seven bits to a byte, low bits first, with the top bit set when more
    // follow. 200 becomes 0xC8 0x01.
    o.libraryName = std::string(200, 'L');      // two-byte length
    // Two bytes reach up to 16383, so 20000 needs a third.
    o.className = std::string(20000, 'C');      // three-byte length
    o.members = {
        {"b0", PrimitiveType::Boolean, false},
        {"b1", PrimitiveType::Boolean, true},
        {"u8", PrimitiveType::Byte, std::uint8_t{255}},
        {"i8", PrimitiveType::SByte, std::int8_t{-128}},
        {"i16", PrimitiveType::Int16, std::int16_t{-32768}},
        {"u16", PrimitiveType::UInt16, std::uint16_t{65535}},
        {"i32", PrimitiveType::Int32, std::numeric_limits<std::int32_t>::min()},
        {"u32", PrimitiveType::UInt32, std::numeric_limits<std::uint32_t>::max()},
        {"i64", PrimitiveType::Int64, std::numeric_limits<std::int64_t>::min()},
        {"u64", PrimitiveType::UInt64, std::numeric_limits<std::uint64_t>::max()},
        {"f", PrimitiveType::Single, 0.1f},
        {"fneg0", PrimitiveType::Single, -0.0f},
        {"fnan", PrimitiveType::Single, std::numeric_limits<float>::quiet_NaN()},
        {"d", PrimitiveType::Double, -1e300},
        {"dinf", PrimitiveType::Double, std::numeric_limits<double>::infinity()},
        {"c1", PrimitiveType::Char, std::uint32_t{'A'}},
        {"c2", PrimitiveType::Char, std::uint32_t{0xE9}},      // é, 2 bytes
        {"c3", PrimitiveType::Char, std::uint32_t{0x20AC}},    // €, 3 bytes
        {"c4", PrimitiveType::Char, std::uint32_t{0x1F600}},   // 4 bytes
        {"ts", PrimitiveType::TimeSpan, std::int64_t{-864000000000}},
        {"dt", PrimitiveType::DateTime, std::uint64_t{0x48D8F2C1A0B0C0D0ull}},
        {"\xC3\xBCnicode name", PrimitiveType::Int32, 7},
    };
    const Bytes bytes = write(o);
    const ReadResult r = read(bytes);
    ASSERT_TRUE(r.object) << r.error;
    expectSameObject(o, *r.object);
    // Writing the result again must give the same bytes, so nothing in the stream was lost on the
    // way through the object.
    EXPECT_EQ(write(*r.object), bytes);
}

TEST(Nrbf, RoundTripsAClassWithoutMembers) {
    // With no members, the names, type codes and values are all absent, and the reader has to go
    // from the member count straight to what follows.
    ClassObject o{"", "", {}};
    const ReadResult r = read(write(o));
    ASSERT_TRUE(r.object) << r.error;
    expectSameObject(o, *r.object);
}

// The stored C++ type must match the declared one even where the number itself would fit, as with
// 1.0 held as a double for a Single. Otherwise the bytes would not have the width that the type
// code promises. Characters must be real Unicode code points, so surrogates and values above
// 0x10FFFF are refused as well.
TEST(Nrbf, WriteRefusesValuesThatDoNotFitTheirType) {
    struct Case {
        const char* what;
        Member member;
    } cases[] = {
        {"int as bool", {"m", PrimitiveType::Boolean, std::int32_t{1}}},
        {"double as single", {"m", PrimitiveType::Single, 1.0}},
        {"uint as int", {"m", PrimitiveType::Int32, std::uint32_t{1}}},
        {"decimal", {"m", PrimitiveType::Decimal, std::int32_t{1}}},
        {"surrogate char", {"m", PrimitiveType::Char, std::uint32_t{0xD800}}},
        {"char beyond unicode", {"m", PrimitiveType::Char, std::uint32_t{0x110000}}},
        {"unknown type", {"m", static_cast<PrimitiveType>(4), std::int32_t{1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClassObject o{"lib", "C", {c.member}};
        // The refusal is an exception, so a caller never receives a half-written stream.
        EXPECT_THROW(write(o), std::invalid_argument);
    }
}

// Streams made by other writers than ours, which must read as well.
TEST(Nrbf, ReadsOtherWellFormedLayouts) {
    // A system class (no library): a TimeSpan of 5 ticks, object id 3 as the root.
    const Bytes systemClass = ByteBuilder{}
        .raw({0x00, 0x03, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0})
        .raw({0x04, 0x03, 0, 0, 0, 0x0F}).chars("System.TimeSpan").raw({1, 0, 0, 0})
        .raw({0x06}).chars("_ticks")
        .raw({0x00, 0x0C})
        .raw({5, 0, 0, 0, 0, 0, 0, 0})
        .raw({0x0B}).bytes;
    // Record type 4 carries no library id, so the values follow directly after the type codes. The
    // object id need not be 1, as long as it equals the root id in the header.
    ReadResult r = read(systemClass);
    ASSERT_TRUE(r.object) << r.error;
    EXPECT_EQ(r.object->className, "System.TimeSpan");
    EXPECT_EQ(r.object->libraryName, "");
    ASSERT_EQ(r.object->members.size(), 1u);
    EXPECT_EQ(r.object->members[0].type, PrimitiveType::TimeSpan);
    // Type 12 is read as eight bytes into a signed integer, giving the 5 ticks.
    EXPECT_EQ(std::get<std::int64_t>(r.object->members[0].value), 5);

    // Two libraries, the class in the second one (id 7); the class name's length written
    // with a redundant second byte (0x81 0x00 = 1).
    const Bytes twoLibraries = ByteBuilder{}
        .raw({0x00, 0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0})
        .raw({0x0C, 0x09, 0, 0, 0, 0x01}).chars("A")
        .raw({0x0C, 0x07, 0, 0, 0, 0x01}).chars("B")
        .raw({0x05, 0x01, 0, 0, 0, 0x81, 0x00}).chars("X").raw({1, 0, 0, 0})
        .raw({0x01}).chars("v")
        .raw({0x00, 0x07})
        .raw({0x07, 0, 0, 0})
        .raw({0xFE, 0xFF})
        .raw({0x0B}).bytes;
    r = read(twoLibraries);
    ASSERT_TRUE(r.object) << r.error;
    // The class refers to its library by id 7, so the reader has to look it up and not take the
    // first library it met.
    EXPECT_EQ(r.object->libraryName, "B");
    EXPECT_EQ(r.object->className, "X");
    // The bytes FE FF are 0xFFFE with the low byte first, which is -2 as a signed 16-bit number.
    EXPECT_EQ(std::get<std::int16_t>(r.object->members.at(0).value), -2);
}

TEST(Nrbf, RejectsEveryTruncation) {
    const Bytes golden = goldenPlayerData();
    // Covers lengths 0 to 643. The longest lacks nothing but the end mark, and must still be
    // refused although each value is complete.
    for (std::size_t n = 0; n < golden.size(); ++n) {
        SCOPED_TRACE(n);
        expectRejected(Bytes(golden.begin(), golden.begin() + static_cast<std::ptrdiff_t>(n)));
    }
}

TEST(Nrbf, RejectsDamagedStreams) {
    const Bytes golden = goldenPlayerData();
    // Overwrites bytes in place and keeps the length, so the offset constants stay right for the
    // rest of the stream.
    auto with = [&](std::size_t at, std::initializer_list<std::uint8_t> replacement) {
        Bytes b = golden;
        std::copy(replacement.begin(), replacement.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    // Replaces the one-byte length of the library name by a longer encoding.
    auto libraryLength = [&](std::initializer_list<std::uint8_t> encoding) {
        Bytes b = golden;
        // Unlike with(), this moves everything after the length. The fifth byte of a length holds
        // the bits from 28 up: 0x07 there still fits a signed 32-bit number and gives 2^31-1,
        // while 0x08 would set the sign bit. A sixth byte is refused even when the value, 70,
        // would be fine.
        b.erase(b.begin() + kLibraryNameLength);
        b.insert(b.begin() + kLibraryNameLength, encoding);
        return b;
    };
    Bytes secondLibrary = golden;  // a second library with the same id 2
    // Goes in just before the class record, where a further library is allowed, so the repeated id
    // is the one thing wrong.
    secondLibrary.insert(secondLibrary.begin() + kClassRecord, {0x0C, 0x02, 0, 0, 0, 0x01, 'Z'});
    Bytes duplicateName = golden;  // musicValue renamed soundValue (same length)
    // Skips the length byte and overwrites the 12 characters from bracket to bracket. Both names
    // are equally long, so the length stays right.
    std::memcpy(&duplicateName[kSecondMemberName + 1], "<soundValue>", 12);

    struct Case {
        const char* what;
        Bytes bytes;
        // Null where the damage merely shifts the reading and the message depends on what the
        // reader trips over next. With length 71, for example, the library name swallows the type
        // byte of the class record.
        const char* error;
    } cases[] = {
        {"empty", {}, "truncated"},
        {"not a header", with(0, {0x0C}), "SerializedStreamHeader"},
        {"version 2.0", with(9, {0x02}), "version"},
        {"minor version 1", with(13, {0x01}), "version"},
        {"string record for the library", with(kLibraryRecord, {0x06}), "unexpected record type 6"},
        {"class without types", with(kClassRecord, {0x03}), "unexpected record type 3"},
        {"class by id", with(kClassRecord, {0x01}), "unexpected record type 1"},
        {"array as the root", with(kClassRecord, {0x10}), "unexpected record type 16"},
        {"unknown record", with(kClassRecord, {0xEE}), "unexpected record type 238"},
        {"message end as the root", with(kClassRecord, {0x0B}), "unexpected record type 11"},
        {"root id differs", with(1, {0x07}), "root id 7"},
        {"unknown library", with(kClassLibraryId, {0x03}), "library id 3"},
        {"library defined twice", secondLibrary, "defined twice"},
        {"member count 2^31-1", with(kMemberCount, {0xFF, 0xFF, 0xFF, 0x7F}), "member count"},
        {"negative member count", with(kMemberCount, {0xFF, 0xFF, 0xFF, 0xFF}), "member count"},
        {"member count one too many", with(kMemberCount, {0x10}), nullptr},
        {"string length 2^31-1", libraryLength({0xFF, 0xFF, 0xFF, 0xFF, 0x07}), "runs past"},
        {"string length 71", with(kLibraryNameLength, {0x47}), nullptr},
        {"member name length past the end", with(kFirstMemberName, {0xFF, 0x7F}), "runs past"},
        {"5th length byte too big", libraryLength({0xC6, 0x80, 0x80, 0x80, 0x08}), "7-bit"},
        {"6 length bytes", libraryLength({0xC6, 0x80, 0x80, 0x80, 0x80, 0x00}), "7-bit"},
        {"string member", with(kBinaryTypes, {0x01}), "not a primitive"},
        {"class member", with(kBinaryTypes + 3, {0x04}), "not a primitive"},
        {"primitive array member", with(kBinaryTypes, {0x07}), "not a primitive"},
        {"bad binary type", with(kBinaryTypes, {0x08}), "not a primitive"},
        {"primitive type 0", with(kPrimitiveTypes, {0x00}), "invalid primitive type"},
        {"primitive type 4", with(kPrimitiveTypes, {0x04}), "invalid primitive type"},
        {"primitive type Null", with(kPrimitiveTypes, {0x11}), "invalid primitive type"},
        {"primitive type String", with(kPrimitiveTypes, {0x12}), "invalid primitive type"},
        {"decimal member", with(kPrimitiveTypes, {0x05}), "Decimal"},
        {"duplicate member name", duplicateName, "appears twice"},
        {"single as double eats the end", with(kPrimitiveTypes + 2, {0x06}), nullptr},
        {"second object instead of the end", with(kGoldenSize - 1, {0x01}), "expected MessageEnd"},
        {"library after the object", with(kGoldenSize - 1, {0x0C}), "expected MessageEnd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // std::string cannot be built from a null pointer, so a missing text becomes an empty one.
        expectRejected(c.bytes, c.error ? c.error : "");
    }
}

// What the platform's own serializer accepts: any non-zero Boolean byte is true, and
// reading stops at MessageEnd.
TEST(Nrbf, ReadsLikeThePlatformSerializer) {
    const Bytes golden = goldenPlayerData();
    struct Case {
        const char* what;
        Bytes bytes;
        // The expected soundValue, the first value in the stream and the byte that the Boolean
        // rows change.
        bool sound;
    } cases[] = {
        {"boolean byte 2", [&] { Bytes b = golden; b[kValues] = 0x02; return b; }(), true},
        {"boolean byte 0xFF", [&] { Bytes b = golden; b[kValues] = 0xFF; return b; }(), true},
        {"boolean byte 0", [&] { Bytes b = golden; b[kValues] = 0x00; return b; }(), false},
        {"a zero after the end", [&] { Bytes b = golden; b.push_back(0x00); return b; }(), true},
        {"a second end", [&] { Bytes b = golden; b.push_back(0x0B); return b; }(), true},
        {"an object after the end", [&] { Bytes b = golden; b.insert(b.end(), {0x05, 0x01, 0x00}); return b; }(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadResult r = read(c.bytes);
        ASSERT_TRUE(r.object) << r.error;
        // In the rows that append bytes this value is untouched, so it must still be true.
        EXPECT_EQ(std::get<bool>(r.object->members.at(0).value), c.sound);
        // Bytes after the end mark must not add members.
        EXPECT_EQ(r.object->members.size(), 15u);
    }
}

// A stream cut off among the values still gives the members read before the cut.
TEST(Nrbf, ACutAmongTheValuesKeepsTheValuesBeforeIt) {
    // The cut leaves 12 bytes of values: ten for four complete members and two of goldInfo's four.
    const Bytes golden = goldenPlayerData();
    // soundValue, musicValue (1 byte each), punchValuePref (4), goldValuePref (4): cut in
    // the middle of goldInfo.
    const Bytes cut(golden.begin(), golden.begin() + static_cast<std::ptrdiff_t>(kValues + 1 + 1 + 4 + 4 + 2));
    const ReadResult r = read(cut);
    // A cut stream never counts as a full object. What could be saved is offered separately in
    // partial, so a caller has to choose it knowingly.
    ASSERT_FALSE(r.object);
    ASSERT_TRUE(r.partial);
    // The half-read goldInfo is dropped rather than filled up with zeros.
    ASSERT_EQ(r.partial->members.size(), 4u);
    EXPECT_EQ(r.partial->members[3].name, field("goldValuePref"));
    EXPECT_EQ(std::get<std::int32_t>(r.partial->members[3].value), 3);
    // Cut before the values: nothing to keep.
    EXPECT_FALSE(read(Bytes(golden.begin(), golden.begin() + static_cast<std::ptrdiff_t>(kValues))).partial);
}

TEST(Nrbf, InvalidCharEncodingsAreRejected) {
    // Builds a class with a single member of type 3, Char. Apart from the encoded bytes the stream
    // is well formed, so a refusal comes from the character.
    auto withChar = [](std::initializer_list<std::uint8_t> encoded) {
        ByteBuilder b;
        b.raw({0x00, 0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0})
            .raw({0x0C, 0x02, 0, 0, 0, 0x01}).chars("L")
            .raw({0x05, 0x01, 0, 0, 0, 0x01}).chars("C").raw({1, 0, 0, 0})
            .raw({0x01}).chars("c")
            .raw({0x00, 0x03})
            .raw({0x02, 0, 0, 0})
            .raw(encoded)
            .raw({0x0B});
        return b.bytes;
    };
    // Shows that the frame around the character is sound; without this the refusals below would
    // prove little.
    ASSERT_TRUE(read(withChar({0xE2, 0x82, 0xAC})).object);  // € is fine
    struct Case {
        const char* what;
        // The overlong row spells code point 0 in two bytes where one is enough. ED A0 80 decodes
        // to the surrogate U+D800, and F4 90 80 80 to 0x110000, one past the last code point.
        Bytes bytes;
    } cases[] = {
        {"lone continuation", withChar({0x80})},
        {"overlong", withChar({0xC0, 0x80})},
        {"surrogate", withChar({0xED, 0xA0, 0x80})},
        {"beyond unicode", withChar({0xF4, 0x90, 0x80, 0x80})},
        {"broken sequence", withChar({0xE2, 0x41, 0xAC})},
        {"lead byte 0xFF", withChar({0xFF})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The message must name Char, which ties the refusal to decoding the character.
        expectRejected(c.bytes, "Char");
    }
}

// Random damage must never crash (run under the sanitizers), and whatever reads back
// must write and read again to the same bytes.
TEST(Nrbf, SurvivesRandomMutations) {
    const Bytes golden = goldenPlayerData();
    // A fixed seed gives the same sequence in each run, so a failure can be repeated.
    std::mt19937 rng(20240601);
    int accepted = 0;
    for (int iteration = 0; iteration < 30000; ++iteration) {
        Bytes b = golden;
        // One to four edits, so damage can pile up while many streams stay close to valid.
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            // Earlier edits may have emptied the stream, and a remainder by zero is undefined, so
            // position 0 is used then. Inserting and resizing still work there; the other edits
            // check for themselves.
            const std::size_t at = b.empty() ? 0 : rng() % b.size();
            // The five edits overwrite a byte, flip one bit, insert a byte, remove one, or cut the
            // stream off at the position.
            switch (rng() % 5) {
                case 0: if (!b.empty()) b[at] = static_cast<std::uint8_t>(rng()); break;
                case 1: if (!b.empty()) b[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8)); break;
                case 2: b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(rng())); break;
                case 3: if (!b.empty()) b.erase(b.begin() + static_cast<std::ptrdiff_t>(at)); break;
                case 4: b.resize(at); break;
            }
        }
        const ReadResult r = read(b);
        // Exactly one of the two must be there: an object or an error.
        ASSERT_NE(r.object.has_value(), !r.error.empty());
        if (!r.object) continue;
        ++accepted;
        // Compared with this second writing and not with the damaged input. The reader accepts
        // forms that the writer does not produce, such as a Boolean byte of 2, so the first bytes
        // may rightly differ.
        const Bytes again = write(*r.object);
        const ReadResult r2 = read(again);
        ASSERT_TRUE(r2.object) << r2.error;
        ASSERT_EQ(write(*r2.object), again);
    }
    // Guards the test itself: if each stream were refused, the checks after the continue would
    // never have run.
    EXPECT_GT(accepted, 0);  // value changes keep the stream valid
}

}  // namespace
