#pragma once
// The .NET binary object format (MS-NRBF), limited to what a save file needs: one class
// record whose members are all primitives.
//
// write() produces the stream the game's progress file uses: the stream header, one
// library, one ClassWithMembersAndTypes record, the member values and MessageEnd.
//
// read() accepts any well-formed stream whose root is a single class record
// (ClassWithMembersAndTypes or SystemClassWithMembersAndTypes) with primitive members,
// from any library. It never trusts a length or count from the bytes further than the
// remaining bytes can hold, and reports the first problem in one line. Any number of
// BinaryLibrary records may precede the class record; a system class has no library and
// reads back with an empty libraryName. The stream header's header id is not checked.
// Member names must be unique. As in the platform's own serializer, any Boolean byte
// other than 0 reads as true, and reading stops at MessageEnd (bytes after it are not
// looked at).
//
// Primitive types that have no place in Value:
//   Char      read as its UTF-8 bytes (1 to 4) and stored as the code point in uint32_t;
//   Decimal   a length-prefixed string in this format; rejected by read() and write();
//   TimeSpan  8 bytes, stored as the raw tick count in int64_t;
//   DateTime  8 bytes, stored as the raw 64-bit value (ticks and kind) in uint64_t.
// write() encodes each member's value as its declared type; the value's alternative must
// be the one read() would produce for that type, otherwise write() throws
// std::invalid_argument.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine::nrbf {

enum class PrimitiveType : std::uint8_t {
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16
};

using Value = std::variant<bool, std::uint8_t, std::int8_t, std::int16_t, std::uint16_t,
                           std::int32_t, std::uint32_t, std::int64_t, std::uint64_t, float,
                           double>;

struct Member {
    std::string name;
    PrimitiveType type;
    Value value;
};

struct ClassObject {
    std::string libraryName;
    std::string className;
    std::vector<Member> members;

    // The member called `name`, or the compiler-made backing field "<name>k__BackingField"
    // of a property of that name; nullptr when there is neither.
    const Member* find(std::string_view name) const;
};

// Encodes the object as a complete stream. Throws std::invalid_argument when a member's
// value does not fit its declared type (see above) or the type is Decimal.
std::vector<std::uint8_t> write(const ClassObject& object);

struct ReadResult {
    std::optional<ClassObject> object;  // set on success
    std::string error;                  // one line, empty on success
    // On a failure among the member values (a cut-off stream, say): the class record with
    // only the members whose values were read before it. Empty otherwise.
    std::optional<ClassObject> partial;
};

ReadResult read(std::span<const std::uint8_t> bytes);

}  // namespace engine::nrbf
