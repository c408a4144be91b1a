// Text without a screen: UTF-8 decoding, the glyph atlas and the layout of lines.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/render/DrawLists.h"
#include "platform/render/FontAtlas.h"

using namespace engine;

namespace {

// The text tests need the DejaVu fonts at these paths. Without them SetUp fails rather than skips.
const char* kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

TEST(Utf8, DecodesAndReplacesBrokenBytes) {
    // A rejected byte becomes one U+FFFD and decoding goes on at the next byte. The surrogate's
    // three bytes therefore give three marks, and the bracket after a bad lead byte survives.
    // Literals are split after a hex escape because the escape would otherwise swallow following
    // hex digits such as the 2 or the b.
    struct {
        std::string in;
        std::u32string out;
    } cases[] = {
        {"X3", U"X3"},
        {"\xC3\xB7" "2", U"\u00F7" U"2"},         // ÷2
        {"\xE2\x82\xAC", U"\u20AC"},              // three bytes
        {"\xF0\x9F\x98\x80", U"\U0001F600"},      // four bytes
        {"a\xFF" "b", U"a\uFFFD" U"b"},            // not a lead byte
        {"\xC3", U"\uFFFD"},                       // cut short
        {"\xC3(", U"\uFFFD("},                     // bad continuation
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},   // a surrogate
        {"", U""},
    };
    for (auto& c : cases) EXPECT_EQ(decodeUtf8(c.in), c.out) << c.in;
}

class TextLayout : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // open() reports failure by a null pointer and fills error, so the assertion stops the
        // test before font is used.
        font = FontAtlas::open(kRegular, kBold, error);
        ASSERT_TRUE(font) << error;
    }
    std::unique_ptr<FontAtlas> font;
    std::vector<FlatVertex> out;

    // Horizontal extent of the laid-out quads.
    std::pair<float, float> span() const {
        // The limits start inside out, so the first vertex sets both. With no vertices the result
        // stays inverted.
        float lo = 1e9f, hi = -1e9f;
        for (const FlatVertex& v : out) {
            lo = std::min(lo, v.position.x);
            hi = std::max(hi, v.position.x);
        }
        return {lo, hi};
    }
};

TEST_F(TextLayout, AFontThatCannotBeOpenedNamesThePathAndWhy) {
    // This file exists and can be read, so it is its content that must be refused.
    const std::string notAFont = ::testing::TempDir() + "not-a-font.ttf";
    std::ofstream(notAFont) << "plain text, no font tables";
    struct {
        std::string regular, bold, why;
    } cases[] = {
        {"/no/such/font.ttf", kBold, "No such file"},
        {kRegular, "/no/such/Font-Bold.ttf", "No such file"},
        {notAFont, kBold, "not a font file"},
        {kRegular, "/usr/share/fonts", "not a file"},  // a folder
    };
    for (auto& c : cases) {
        std::string error;
        EXPECT_FALSE(FontAtlas::open(c.regular, c.bold, error));
        // Each row has one bad path. If the regular font is the good one, the bold path is the one
        // the message must name.
        const std::string& path = c.regular == kRegular ? c.bold : c.regular;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

TEST_F(TextLayout, GlyphsDrawnBlankOrMissing) {
    struct {
        char32_t c;
        bool present, drawn;
    } cases[] = {
        {U'\u00F7', true, true},        // the division sign of the gates
        {U' ', true, false},             // a blank that still advances
        {U'\u00AD', true, false},       // the soft hyphen: never drawn, though the font has a picture
        {U'\u4E00', false, false},      // not in the fonts
    };
    for (bool bold : {false, true})
        for (auto& c : cases) {
            // Present and drawn are separate answers: a space is in the font and advances the
            // line, yet has no picture, so its width is 0.
            const GlyphInfo& g = font->glyph(c.c, bold);
            EXPECT_EQ(g.present, c.present) << std::hex << unsigned(c.c);
            EXPECT_EQ(g.width > 0, c.drawn) << std::hex << unsigned(c.c);
            if (c.present) {
                EXPECT_GT(g.advance, 0) << std::hex << unsigned(c.c);
            }
        }
    // Of the eight lookups only those with a picture are queued, and each weight has its own
    // picture.
    EXPECT_EQ(font->pending().size(), 2u);  // the division sign in both weights
}

TEST_F(TextLayout, OneQuadPerVisibleGlyphAlignedOnTheAnchor) {
    TextStyle style;
    style.size = 10;
    std::u32string text = U"+1 2";
    // The vectors are the anchor, the direction of the line and the up direction. The space makes
    // no quad, so three glyphs give 3 x 4 = 12 vertices.
    int quads = appendText(*font, text, style, Vec3(0), Vec3(1, 0, 0), Vec3(0, 1, 0), out);
    EXPECT_EQ(quads, 3);
    EXPECT_EQ(out.size(), 12u);
    auto [lo, hi] = span();
    // A centred line reaches equally far to both sides, so its ends sum to about 0. The slack
    // allows for the blank margins around glyphs.
    EXPECT_NEAR(lo + hi, 0.0f, 1.5f);  // centred
    float width = hi - lo;

    // appendText adds to what is already in out, so without clearing it the extent would include
    // the previous layout.
    out.clear();
    style.align = TextAlign::Left;
    appendText(*font, text, style, Vec3(0), Vec3(1, 0, 0), Vec3(0, 1, 0), out);
    EXPECT_GT(span().first, -1.0f);
    EXPECT_LT(span().first, 1.5f);

    out.clear();
    style.align = TextAlign::Right;
    appendText(*font, text, style, Vec3(0), Vec3(1, 0, 0), Vec3(0, 1, 0), out);
    EXPECT_LT(span().second, 1.0f);

    out.clear();
    style.align = TextAlign::Center;
    // Half the natural width forces the layout to narrow the text. 0.6 leaves some room for glyph
    // margins.
    style.maxWidth = width / 2;
    appendText(*font, text, style, Vec3(0), Vec3(1, 0, 0), Vec3(0, 1, 0), out);
    EXPECT_LT(span().second - span().first, width * 0.6f);
}

TEST_F(TextLayout, LinesStackDownAndTheBlockIsCentred) {
    TextStyle style;
    style.size = 10;
    appendText(*font, U"A\nB", style, Vec3(0), Vec3(1, 0, 0), Vec3(0, 1, 0), out);
    ASSERT_EQ(out.size(), 8u);
    // Vertices 0 to 3 belong to A and 4 to 7 to B. Elements 0 and 2 are opposite corners, so their
    // smaller y is the glyph's lower edge.
    float aBottom = std::min(out[0].position.y, out[2].position.y);
    float bTop = std::max(out[4].position.y, out[6].position.y);
    EXPECT_GT(aBottom, bTop - 3.0f);
    float top = std::max(out[2].position.y, out[3].position.y), bottom = std::min(out[4].position.y, out[5].position.y);
    // The top of A and the bottom of B lie about equally far from the anchor, so their sum is near
    // 0.
    EXPECT_NEAR(top + bottom, 0.0f, 3.0f);
}

TEST_F(TextLayout, NothingForEmptyOrBadSizes) {
    TextStyle style;
    EXPECT_EQ(appendText(*font, U"", style, Vec3(0), Vec3(1, 0, 0), Vec3(0, 1, 0), out), 0);
    // NaN is false in ordinary comparisons and infinity passes a test for being positive, so both
    // need to be caught as well as zero and negative sizes.
    for (float size : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        style.size = size;
        EXPECT_EQ(appendText(*font, U"12", style, Vec3(0), Vec3(1, 0, 0), Vec3(0, 1, 0), out), 0) << size;
    }
    EXPECT_TRUE(out.empty());
}

}  // namespace
