/*
 * Turns one flat class object, a list of named primitive members, into a .NET binary formatter
 * stream (MS-NRBF) and back. write() appends records through Writer to a byte vector; read() runs
 * parse() over Reader, a cursor that checks the bytes left before it takes any. The class record
 * lists the names, then the binary types, then the primitive types, and the values follow in the
 * same member order without tags, so both directions must walk the members alike. Writing reports
 * bad input by throwing std::invalid_argument to the caller. Reading throws ParseError inside,
 * which read() turns into an error text and, where possible, the members already read.
 */
#include "platform/serialize/Nrbf.h"

#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace engine::nrbf {

namespace {

// Record types used here (RecordTypeEnumeration).
enum RecordType : std::uint8_t {
    // These values are the bytes in the stream, so they must not be renumbered. parse() handles
    // only the header, the library, the two class records with members and types, and the end; the
    // others are here to be named in error texts.
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
    MethodCall = 21,
    MethodReturn = 22,
};

// BinaryTypeEnumeration.
constexpr std::uint8_t kBinaryTypePrimitive = 0;
constexpr std::uint8_t kBinaryTypeLast = 7;  // PrimitiveArray

// Written both as the header's root id and as the class record's object id, since parse() refuses
// a stream where the two differ.
constexpr std::int32_t kRootId = 1;
constexpr std::int32_t kHeaderId = -1;
// Ties the class record to its library: the same id stands in the BinaryLibrary record and at the
// end of the class record, where parse() looks it up.
constexpr std::int32_t kLibraryId = 2;

// Takes the raw byte, not the enum, because it describes whatever a bad stream holds; 18 to 20,
// for example, give "unknown".
const char* recordName(std::uint8_t type) {
    switch (type) {
        case SerializedStreamHeader: return "SerializedStreamHeader";
        case ClassWithId: return "ClassWithId";
        case SystemClassWithMembers: return "SystemClassWithMembers";
        case ClassWithMembers: return "ClassWithMembers";
        case SystemClassWithMembersAndTypes: return "SystemClassWithMembersAndTypes";
        case ClassWithMembersAndTypes: return "ClassWithMembersAndTypes";
        case BinaryObjectString: return "BinaryObjectString";
        case BinaryArray: return "BinaryArray";
        case MemberPrimitiveTyped: return "MemberPrimitiveTyped";
        case MemberReference: return "MemberReference";
        case ObjectNull: return "ObjectNull";
        case MessageEnd: return "MessageEnd";
        case BinaryLibrary: return "BinaryLibrary";
        case ObjectNullMultiple256: return "ObjectNullMultiple256";
        case ObjectNullMultiple: return "ObjectNullMultiple";
        case ArraySinglePrimitive: return "ArraySinglePrimitive";
        case ArraySingleObject: return "ArraySingleObject";
        case ArraySingleString: return "ArraySingleString";
        case MethodCall: return "MethodCall";
        case MethodReturn: return "MethodReturn";
        default: return "unknown";
    }
}

// The table is indexed by the type's value, so its order is fixed and its last entry must belong
// to kBinaryTypeLast. Anything above that is caught before the lookup.
const char* binaryTypeName(std::uint8_t type) {
    static const char* const names[] = {"Primitive", "String",      "Object",      "SystemClass",
                                        "Class",     "ObjectArray", "StringArray", "PrimitiveArray"};
    return type <= kBinaryTypeLast ? names[type] : "unknown";
}

// The format's primitive codes run from 1 to 16 with a gap at 4. Decimal is one of them and passes
// here; reading and writing each refuse it separately, with a message of its own.
bool isKnownPrimitive(std::uint8_t type) {
    return type >= 1 && type <= 16 && type != 4;
}

std::string describeRecord(std::uint8_t type) {
    return std::to_string(type) + " (" + recordName(type) + ")";
}

// ---------------------------------------------------------------------------------------
// Writing

class Writer {
public:
    // Holds a reference, so the vector must outlive the writer; bytes are appended after whatever
    // it already contains.
    explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}

    void byte(std::uint8_t v) { out_.push_back(v); }

    // Writes the lowest byte first whatever the machine's own byte order: the 16-bit value 300
    // (0x012C) becomes 2C 01.
    template <typename T>
    void little(T v) {
        static_assert(std::is_integral_v<T>);
        using U = std::make_unsigned_t<T>;
        // Shifting the unsigned form brings in zeros and keeps the two's complement bits, so an
        // Int32 of -1 becomes four FF bytes.
        U u = static_cast<U>(v);
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            out_.push_back(static_cast<std::uint8_t>(u & 0xFFu));
            u = static_cast<U>(u >> 8);
        }
    }

    void int32(std::int32_t v) { little(v); }

    // The length goes first, seven bits to a byte with the lowest group in front; the high bit
    // says that another byte follows. For 300 bytes the low group is 44, written as AC, and the
    // rest is 2, written as 02. The length counts bytes, not characters.
    void string(std::string_view s) {
        // The limit keeps the length within 31 bits, hence within five prefix bytes with the fifth
        // at most 7, which is what Reader::string() accepts.
        if (s.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            throw std::invalid_argument("nrbf::write: string longer than 2^31-1 bytes");
        auto length = static_cast<std::uint32_t>(s.size());
        // The test comes last so that an empty string still gets its one length byte, 0.
        do {
            std::uint8_t b = length & 0x7Fu;
            length >>= 7;
            if (length != 0) b |= 0x80u;
            out_.push_back(b);
        } while (length != 0);
        out_.insert(out_.end(), s.begin(), s.end());
    }

    // Expects a valid code point and does not check it; writeValue() does that first. The ranges
    // give one to four bytes: 0x20AC falls in the third and becomes E2 82 AC.
    void utf8(std::uint32_t cp) {
        if (cp < 0x80) {
            byte(static_cast<std::uint8_t>(cp));
        } else if (cp < 0x800) {
            byte(static_cast<std::uint8_t>(0xC0 | (cp >> 6)));
            byte(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            byte(static_cast<std::uint8_t>(0xE0 | (cp >> 12)));
            byte(static_cast<std::uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
            byte(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
        } else {
            byte(static_cast<std::uint8_t>(0xF0 | (cp >> 18)));
            byte(static_cast<std::uint8_t>(0x80 | ((cp >> 12) & 0x3F)));
            byte(static_cast<std::uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
            byte(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
        }
    }

private:
    std::vector<std::uint8_t>& out_;
};

// The value must hold exactly the type that belongs to the declared one. Nothing is converted: an
// std::int32_t in a member declared Int64 throws. The returned reference points into the member.
template <typename T>
const T& expect(const Member& m, const char* typeName) {
    if (const T* v = std::get_if<T>(&m.value)) return *v;
    throw std::invalid_argument("nrbf::write: member '" + m.name + "' is declared " + typeName +
                                " but holds a value of another type");
}

// Writes the bare value with no tag or length. A reader knows its width only from the type list,
// so a value of the wrong width would shift everything after it; expect() prevents that.
void writeValue(Writer& w, const Member& m) {
    switch (m.type) {
        case PrimitiveType::Boolean: w.byte(expect<bool>(m, "Boolean") ? 1 : 0); return;
        case PrimitiveType::Byte: w.byte(expect<std::uint8_t>(m, "Byte")); return;
        case PrimitiveType::SByte: w.little(expect<std::int8_t>(m, "SByte")); return;
        case PrimitiveType::Int16: w.little(expect<std::int16_t>(m, "Int16")); return;
        case PrimitiveType::UInt16: w.little(expect<std::uint16_t>(m, "UInt16")); return;
        case PrimitiveType::Int32: w.little(expect<std::int32_t>(m, "Int32")); return;
        case PrimitiveType::UInt32: w.little(expect<std::uint32_t>(m, "UInt32")); return;
        case PrimitiveType::Int64: w.little(expect<std::int64_t>(m, "Int64")); return;
        case PrimitiveType::UInt64: w.little(expect<std::uint64_t>(m, "UInt64")); return;
        // TimeSpan is held as the same C++ type as Int64, and DateTime as the same as UInt64, so
        // only the member's declared type tells them apart.
        case PrimitiveType::TimeSpan: w.little(expect<std::int64_t>(m, "TimeSpan")); return;
        case PrimitiveType::DateTime: w.little(expect<std::uint64_t>(m, "DateTime")); return;
        case PrimitiveType::Single:
            // The bits are copied, not the number converted, so negative zero and NaN survive.
            // 1.0f is 0x3F800000 and is written as 00 00 80 3F.
            w.little(std::bit_cast<std::uint32_t>(expect<float>(m, "Single")));
            return;
        case PrimitiveType::Double:
            w.little(std::bit_cast<std::uint64_t>(expect<double>(m, "Double")));
            return;
        case PrimitiveType::Char: {
            std::uint32_t cp = expect<std::uint32_t>(m, "Char");
            // Surrogates and values past the Unicode range have no valid UTF-8 form, and
            // Reader::utf8() would refuse them.
            if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                throw std::invalid_argument("nrbf::write: member '" + m.name +
                                            "' holds an invalid Char code point");
            w.utf8(cp);
            return;
        }
        case PrimitiveType::Decimal:
            throw std::invalid_argument("nrbf::write: member '" + m.name +
                                        "' is a Decimal, which is not supported");
    }
    throw std::invalid_argument("nrbf::write: member '" + m.name + "' has an unknown primitive type " +
                                std::to_string(static_cast<int>(m.type)));
}

// ---------------------------------------------------------------------------------------
// Reading

struct ParseError {
    // Becomes the error text of the ReadResult. Since read() catches this type alone, other
    // exceptions, such as a failed allocation, still reach its caller.
    std::string message;
};

// A cursor over bytes it does not own, which must stay alive while it reads. pos_ never passes the
// end, because it moves only after a check; remaining() relies on this, as its unsigned
// subtraction would otherwise wrap.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return bytes_.size() - pos_; }

    // Never returns, so callers may leave variables unset or omit a return value on a failing
    // path, as utf8() and readValue() do.
    [[noreturn]] void fail(std::string message) const { throw ParseError{std::move(message)}; }

    // Compares with what is left instead of adding to the position, so a large count cannot
    // overflow. The byte number in the message is the stream's end, not where the read began.
    void need(std::size_t n, const char* what) const {
        if (remaining() < n)
            fail("stream truncated at byte " + std::to_string(bytes_.size()) + " while reading " +
                 what);
    }

    std::uint8_t byte(const char* what) {
        need(1, what);
        return bytes_[pos_++];
    }

    template <typename T>
    T little(const char* what) {
        static_assert(std::is_integral_v<T>);
        // The whole width is checked before the loop, so the loop needs no checks and a truncated
        // value leaves the position where it was.
        need(sizeof(T), what);
        using U = std::make_unsigned_t<T>;
        // Each byte is placed by its index, the reverse of Writer::little(): 2C 01 gives 0x2C |
        // 0x01 << 8 = 300.
        U u = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            u = static_cast<U>(u | (static_cast<U>(bytes_[pos_ + i]) << (8 * i)));
        pos_ += sizeof(T);
        return static_cast<T>(u);
    }

    std::int32_t int32(const char* what) { return little<std::int32_t>(what); }

    // Reads the length prefix, then copies that many bytes as they are, without checking that they
    // form valid UTF-8. AC 02 gives 44 + (2 << 7) = 300.
    std::string string(const char* what) {
        const std::size_t start = pos_;
        std::uint32_t length = 0;
        // Four bytes supply 28 bits, so the fifth is handled apart: a value above 7 there would
        // set bit 31 or ask for a sixth byte. Longer forms than needed are accepted, so 80 00 also
        // means 0.
        for (int i = 0;; ++i) {
            const std::uint8_t b = byte(what);
            if (i == 4) {
                // The fifth byte carries bits 28..30 only.
                if (b > 0x07)
                    fail("bad 7-bit encoded string length at byte " + std::to_string(start) +
                         " while reading " + what);
                length |= static_cast<std::uint32_t>(b) << 28;
                break;
            }
            length |= static_cast<std::uint32_t>(b & 0x7Fu) << (7 * i);
            if ((b & 0x80u) == 0) break;
        }
        // Tested before the string is built, so a damaged length cannot cause a huge allocation or
        // a read past the end.
        if (length > remaining())
            fail("string length " + std::to_string(length) + " at byte " + std::to_string(start) +
                 " runs past the end of the stream (" + std::to_string(remaining()) +
                 " bytes left) while reading " + what);
        std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
        pos_ += length;
        return s;
    }

    // One UTF-8 encoded character, strictly decoded.
    std::uint32_t utf8(const char* what) {
        const std::size_t start = pos_;
        const std::uint8_t lead = byte(what);
        int extra;
        std::uint32_t cp;
        std::uint32_t minimum;
        if (lead < 0x80) return lead;
        // The lead byte settles how many bytes follow, which of its own bits count and the
        // smallest code point that needs this length. A continuation byte (80 to BF) or F8 and
        // above cannot lead.
        if ((lead & 0xE0) == 0xC0) { extra = 1; cp = lead & 0x1Fu; minimum = 0x80; }
        else if ((lead & 0xF0) == 0xE0) { extra = 2; cp = lead & 0x0Fu; minimum = 0x800; }
        else if ((lead & 0xF8) == 0xF0) { extra = 3; cp = lead & 0x07u; minimum = 0x10000; }
        else fail("bad UTF-8 lead byte in a Char at byte " + std::to_string(start));
        for (int i = 0; i < extra; ++i) {
            const std::uint8_t b = byte(what);
            if ((b & 0xC0) != 0x80) fail("bad UTF-8 sequence in a Char at byte " + std::to_string(start));
            // Each further byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (b & 0x3Fu);
        }
        // The minimum rejects characters encoded in more bytes than they need: C1 81 decodes to
        // 0x41, below the 0x80 that two bytes require.
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            fail("invalid UTF-8 character in a Char at byte " + std::to_string(start));
        return cp;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// The type returned for each case must be the one expect() asks for in writeValue(), or an object
// that was read could not be written again.
Value readValue(Reader& r, const Member& m) {
    const char* what = "a member value";
    switch (m.type) {
        case PrimitiveType::Boolean: return r.byte(what) != 0;  // any byte but 0 is true
        case PrimitiveType::Byte: return r.byte(what);
        case PrimitiveType::SByte: return r.little<std::int8_t>(what);
        case PrimitiveType::Int16: return r.little<std::int16_t>(what);
        case PrimitiveType::UInt16: return r.little<std::uint16_t>(what);
        case PrimitiveType::Int32: return r.little<std::int32_t>(what);
        case PrimitiveType::UInt32: return r.little<std::uint32_t>(what);
        case PrimitiveType::Int64: return r.little<std::int64_t>(what);
        case PrimitiveType::UInt64: return r.little<std::uint64_t>(what);
        case PrimitiveType::TimeSpan: return r.little<std::int64_t>(what);
        case PrimitiveType::DateTime: return r.little<std::uint64_t>(what);
        case PrimitiveType::Single: return std::bit_cast<float>(r.little<std::uint32_t>(what));
        case PrimitiveType::Double: return std::bit_cast<double>(r.little<std::uint64_t>(what));
        case PrimitiveType::Char: return r.utf8(what);
        case PrimitiveType::Decimal: break;  // refused while reading the type list
    }
    r.fail("member '" + m.name + "' has an unsupported primitive type");
}

// Fills `object` as far as the stream allows; `valuesRead` counts the members whose
// values were read before a failure.
void parse(Reader& r, ClassObject& object, std::size_t& valuesRead) {
    // Stream header.
    const std::uint8_t first = r.byte("the stream header");
    if (first != SerializedStreamHeader)
        r.fail("not an MS-NRBF stream: first record type is " + describeRecord(first) +
               ", expected 0 (SerializedStreamHeader)");
    // Kept until the class record has been read, since only then can it be compared with the
    // object's own id.
    const std::int32_t rootId = r.int32("the stream header's root id");
    r.int32("the stream header's header id");  // -1 for plain object graphs; not used here
    const std::int32_t major = r.int32("the stream header's major version");
    const std::int32_t minor = r.int32("the stream header's minor version");
    if (major != 1 || minor != 0)
        r.fail("unsupported format version " + std::to_string(major) + "." + std::to_string(minor) +
               ", expected 1.0");

    // Libraries, then the root class record.
    std::unordered_map<std::int32_t, std::string> libraries;
    std::uint8_t recordType;
    // Any number of library records, even none, may come before the root class; a record of any
    // other type ends the reading with an error.
    for (;;) {
        // Taken before the type byte is consumed, so that the error names the record's own place.
        const std::size_t at = r.position();
        recordType = r.byte("the record type of the root object");
        if (recordType == BinaryLibrary) {
            const std::int32_t id = r.int32("a library id");
            std::string name = r.string("a library name");
            if (!libraries.emplace(id, std::move(name)).second)
                r.fail("library id " + std::to_string(id) + " is defined twice");
            continue;
        }
        if (recordType == ClassWithMembersAndTypes || recordType == SystemClassWithMembersAndTypes)
            break;
        r.fail("unexpected record type " + describeRecord(recordType) + " at byte " +
               std::to_string(at) + ", expected the root class record");
    }

    const std::int32_t objectId = r.int32("the class record's object id");
    object.className = r.string("the class name");
    const std::int32_t memberCount = r.int32("the member count");
    // Each member needs at least a name length, a binary type, a primitive type and one
    // value byte, which bounds the count by what is left of the stream.
    if (memberCount < 0 || static_cast<std::size_t>(memberCount) > r.remaining() / 4)
        r.fail("member count " + std::to_string(memberCount) + " of class '" + object.className +
               "' is more than the stream can hold");
    // Sized once and not changed while the set below is in use. The set's views point into these
    // members' names, and a short name may sit inside the member itself, so moving the members
    // would leave the views dangling.
    object.members.resize(static_cast<std::size_t>(memberCount));
    std::unordered_set<std::string_view> names;  // views of the names stored in place
    names.reserve(object.members.size());
    for (auto& m : object.members) {
        m.name = r.string("a member name");
        // The name is stored before its view is inserted; assigning it afterwards would change a
        // key already in the set.
        if (!names.insert(m.name).second) r.fail("member name '" + m.name + "' appears twice");
    }
    // The types come in two full lists, not in pairs. Once each binary type is known to be
    // primitive, the second list holds exactly one byte per member, which the next loop depends
    // on.
    for (auto& m : object.members) {
        const std::uint8_t binaryType = r.byte("a member's binary type");
        if (binaryType != kBinaryTypePrimitive)
            r.fail("member '" + m.name + "' is not a primitive (binary type " +
                   std::to_string(binaryType) + ", " + binaryTypeName(binaryType) + ")");
    }
    for (auto& m : object.members) {
        const std::uint8_t primitive = r.byte("a member's primitive type");
        if (!isKnownPrimitive(primitive))
            r.fail("member '" + m.name + "' has invalid primitive type " + std::to_string(primitive));
        m.type = static_cast<PrimitiveType>(primitive);
        // Refused before any value is read, so a Decimal anywhere in the list means no partial
        // result, even if the members before it are readable.
        if (m.type == PrimitiveType::Decimal)
            r.fail("member '" + m.name + "' is a Decimal, which is not supported");
    }
    // Only this record type ends with a library id. A system class has none, and reading one would
    // swallow the first bytes of the values; its libraryName stays empty.
    if (recordType == ClassWithMembersAndTypes) {
        const std::int32_t libraryId = r.int32("the class record's library id");
        const auto library = libraries.find(libraryId);
        if (library == libraries.end())
            r.fail("class '" + object.className + "' refers to library id " +
                   std::to_string(libraryId) + ", which the stream does not define");
        object.libraryName = library->second;
    }
    if (objectId != rootId)
        r.fail("root id " + std::to_string(rootId) + " does not match the class record's object id " +
               std::to_string(objectId));

    for (auto& m : object.members) {
        m.value = readValue(r, m);
        // Counted only after the value is stored, so the first valuesRead members are complete
        // whenever a later read throws.
        ++valuesRead;
    }

    const std::size_t endAt = r.position();
    const std::uint8_t end = r.byte("the MessageEnd record");
    // By now all values are in, so a missing or wrong end record still leaves read() a partial
    // object with every member, provided there is at least one.
    if (end != MessageEnd)
        r.fail("expected MessageEnd at byte " + std::to_string(endAt) + ", found record type " +
               describeRecord(end));
    // Reading stops at MessageEnd: whatever follows it is not part of the stream.
}

}  // namespace

// An exact name wins over a backing field wherever the two stand, hence two passes. The pointer
// refers into members and holds only until that vector changes. Returns null when neither form is
// found.
const Member* ClassObject::find(std::string_view name) const {
    for (const auto& m : members)
        if (m.name == name) return &m;
    // The C# compiler stores an auto-property Score in a field named <Score>k__BackingField, so
    // callers can ask for the property's plain name.
    constexpr std::string_view prefix = "<";
    constexpr std::string_view suffix = ">k__BackingField";
    for (const auto& m : members) {
        const std::string_view n = m.name;
        // The length is compared first, which keeps prefix and suffix from overlapping and
        // substr() within range. For Score it must be 1 + 5 + 16 = 22.
        if (n.size() == prefix.size() + name.size() + suffix.size() && n.starts_with(prefix) &&
            n.ends_with(suffix) && n.substr(prefix.size(), name.size()) == name)
            return &m;
    }
    return nullptr;
}

// Builds the whole stream in a local vector, so when a member is refused halfway the exception
// discards it and the caller never gets a half-written stream.
std::vector<std::uint8_t> write(const ClassObject& object) {
    // The count is stored as a signed 32-bit number, so it must fit before the cast below.
    if (object.members.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw std::invalid_argument("nrbf::write: too many members");
    std::vector<std::uint8_t> out;
    // Only saves reallocations; a low guess does no harm. The 16 bytes per member cover the length
    // prefix, two type bytes and the value: an Int64 with a short name needs 1 + 2 + 8 = 11.
    std::size_t estimate = 64 + object.libraryName.size() + object.className.size();
    for (const auto& m : object.members) estimate += m.name.size() + 16;
    out.reserve(estimate);
    Writer w(out);

    w.byte(SerializedStreamHeader);
    w.int32(kRootId);
    w.int32(kHeaderId);
    w.int32(1);  // major version
    w.int32(0);  // minor version

    // Must precede the class record, because parse() collects the libraries first and takes the
    // class record as the end of them.
    w.byte(BinaryLibrary);
    w.int32(kLibraryId);
    w.string(object.libraryName);

    w.byte(ClassWithMembersAndTypes);
    w.int32(kRootId);
    w.string(object.className);
    w.int32(static_cast<std::int32_t>(object.members.size()));
    // Names, binary types and primitive types each get a loop of their own, matching the three
    // lists parse() reads; merging the loops would interleave them.
    for (const auto& m : object.members) w.string(m.name);
    for (std::size_t i = 0; i < object.members.size(); ++i) w.byte(kBinaryTypePrimitive);
    for (const auto& m : object.members) {
        // A code outside the format would leave a reader unable to tell the value's width, so it
        // stops the writing here, before any value is written.
        if (!isKnownPrimitive(static_cast<std::uint8_t>(m.type)))
            throw std::invalid_argument("nrbf::write: member '" + m.name +
                                        "' has an unknown primitive type " +
                                        std::to_string(static_cast<int>(m.type)));
        w.byte(static_cast<std::uint8_t>(m.type));
    }
    w.int32(kLibraryId);

    for (const auto& m : object.members) writeValue(w, m);

    w.byte(MessageEnd);
    return out;
}

// A malformed stream is reported in the result, not thrown. On success only object is set; on
// failure error is set, and partial as well if at least one value was read.
ReadResult read(std::span<const std::uint8_t> bytes) {
    ReadResult result;
    Reader reader(bytes);
    ClassObject object;
    std::size_t valuesRead = 0;
    try {
        parse(reader, object, valuesRead);
        result.object = std::move(object);
    } catch (const ParseError& e) {
        result.error = e.message;
        if (valuesRead > 0) {
            // The members past this count already have names and types but no value from the
            // stream, so they are cut off. If the third of three values is truncated, partial
            // holds the first two.
            object.members.resize(valuesRead);
            result.partial = std::move(object);
        }
    }
    return result;
}

}  // namespace engine::nrbf
