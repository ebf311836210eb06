// SPDX-License-Identifier: GPL-3.0-or-later
#include "CodeDecode.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TStrVector linesOf(const std::vector<std::string>& texts) {
    TStrVector lines;
    for (const std::string& text : texts)
        lines.add(text);
    return lines;
}

std::vector<std::string> textsOf(const TStrVector& lines) {
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < lines.count(); ++i)
        texts.push_back(lines.getAt(i));
    return texts;
}

} // namespace

// The plain image is the marker, each line with CR LF, then a check byte: the XOR of all earlier
// bytes. For "ab", 204^97^98^13^10 gives 200. For an empty line, 204^13^10 gives 203. With no
// lines, the check equals the marker.
TEST(CodeDecode, PlainImagesOfSmallInputs) {
    struct Case {
        std::vector<std::string> lines;
        byteArray plain;
    };
    const std::vector<Case> cases = {
        {{}, {204, 204}},
        {{""}, {204, 13, 10, 203}},
        {{"ab"}, {204, 97, 98, 13, 10, 200}},
    };
    for (const Case& c : cases) {
        const byteArray coded = encodeLines(linesOf(c.lines));
        EXPECT_EQ(scrambleBytes(coded), c.plain);
    }
}

// Scrambling zeros exposes the key. Byte i is XORed with scrambleStart + i % period, a counter
// that wraps from scrambleEnd - 1 back to scrambleStart. Three periods plus five bytes cross that
// wrap more than once.
TEST(CodeDecode, KeyStreamRunsFromStartToEndAndRepeats) {
    const size_t period = scrambleEnd - scrambleStart;
    const byteArray zeros(3 * period + 5, 0);
    const byteArray key = scrambleBytes(zeros);
    ASSERT_EQ(key.size(), zeros.size());
    for (size_t i = 0; i < key.size(); ++i)
        ASSERT_EQ(key[i], uint8_t(scrambleStart + i % period)) << i;
}

// The key depends only on a byte's position, so a second scramble cancels the first at every
// length, the empty one included.
TEST(CodeDecode, ScramblingTwiceGivesTheInputBackForAnyLength) {
    for (size_t length : {0u, 1u, 2u, 187u, 188u, 189u, 1000u}) {
        byteArray bytes(length);
        for (size_t i = 0; i < length; ++i)
            bytes[i] = uint8_t(i * 37 + 11);
        const byteArray once = scrambleBytes(bytes);
        EXPECT_EQ(once.size(), length);
        if (length > 0) {
            EXPECT_NE(once, bytes);
        }
        EXPECT_EQ(scrambleBytes(once), bytes) << length;
    }
}

// The cases cover no lines, empty lines, bytes above 127 and a 5000-character line, and each must
// come back exactly.
TEST(CodeDecode, LinesComeBackAsWritten) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {""},
        {"", "", ""},
        {"[General]", "English@German", "[1]", "0=house@Haus# @ *"},
        {"a", "", "b"},
        {"caf\xE9 \xA7 K\xE4se \x80"},
        {std::string(5000, 'x'), "y"},
    };
    for (const auto& texts : cases) {
        TStrVector back;
        EXPECT_TRUE(decodeLines(back, encodeLines(linesOf(texts))));
        EXPECT_EQ(textsOf(back), texts);
    }
}

// This pins what the decoder gives for a line holding a double quote: it loses its last character,
// while the following line is untouched.
TEST(CodeDecode, LineWithADoubleQuoteLosesItsLastCharacter) {
    TStrVector back;
    EXPECT_TRUE(decodeLines(back, encodeLines(linesOf({"say \"hi\"!", "plain"}))));
    EXPECT_EQ(textsOf(back), (std::vector<std::string>{"say \"hi\"", "plain"}));
}

// decodeLines appends after the lines already held rather than replacing them.
TEST(CodeDecode, DecodedLinesFollowThoseAlreadyThere) {
    TStrVector lines = linesOf({"old"});
    EXPECT_TRUE(decodeLines(lines, encodeLines(linesOf({"new1", "new2"}))));
    EXPECT_EQ(textsOf(lines), (std::vector<std::string>{"old", "new1", "new2"}));
}

// The scrambled marker, followed by a check byte equal to it, is the image of no lines: accepted,
// with nothing added.
TEST(CodeDecode, CodedFormOfMarkerAndCheckByteAloneHoldsNoLine) {
    TStrVector lines;
    EXPECT_TRUE(decodeLines(lines, scrambleBytes({204, 204})));
    EXPECT_EQ(lines.count(), 0u);
}

// Every damaged image must make decodeLines return false and leave the "kept" line alone, so a
// refused load adds nothing partial.
TEST(CodeDecode, DamagedImagesAreRefusedAndAddNothing) {
    const byteArray good = encodeLines(linesOf({"[General]", "English@German"}));
    auto flipped = [&](size_t at, uint8_t mask) {
        byteArray bytes = good;
        bytes[at] ^= mask;
        return bytes;
    };
    struct Case {
        const char* what;
        byteArray image;
    };
    const std::vector<Case> cases = {
        {"empty", {}},
        {"one byte", byteArray{uint8_t(204 ^ scrambleStart)}},
        {"wrong marker", flipped(0, 0x01)},
        {"wrong marker with a matching check byte",
         [&] {
             // The check byte is recomputed after the marker changes, which shows the marker is
             // tested on its own and not only through the check byte.
             byteArray plain = scrambleBytes(good);
             plain[0] = 205;
             checkByte(plain, true);
             return scrambleBytes(plain);
         }()},
        {"wrong check byte", flipped(good.size() - 1, 0x80)},
        {"damaged content", flipped(5, 0x04)},
        {"truncated", byteArray(good.begin(), good.end() - 3)},
        {"plain, not scrambled", scrambleBytes(good)},
    };
    for (const Case& c : cases) {
        TStrVector lines = linesOf({"kept"});
        EXPECT_FALSE(decodeLines(lines, c.image)) << c.what;
        EXPECT_EQ(textsOf(lines), std::vector<std::string>{"kept"}) << c.what;
    }
}

// A mask on a scrambled byte reaches the plain byte unchanged, since the key is XORed in. It
// therefore moves the XOR of all bytes by that mask, and with every mask nonzero the check fails.
TEST(CodeDecode, EverySingleDamagedByteIsDetected) {
    const byteArray good = encodeLines(linesOf({"[General]", "English@German", "[1]", "0=a@b# @ *"}));
    for (size_t at = 0; at < good.size(); ++at)
        for (uint8_t mask : {uint8_t(0x01), uint8_t(0x80), uint8_t(0xFF)}) {
            byteArray bytes = good;
            bytes[at] ^= mask;
            TStrVector lines;
            ASSERT_FALSE(decodeLines(lines, bytes)) << "byte " << at << " mask " << int(mask);
        }
}

// With true, checkByte writes the XOR of all bytes but the last into the last one. With false, it
// only compares. {204, 1, 2, 0} fails until the store writes 204^1^2, and for two bytes the check
// is the marker itself.
TEST(CodeDecode, CheckByteComputesStoresAndCompares) {
    byteArray bytes{204, 1, 2, 0};
    EXPECT_FALSE(checkByte(bytes, false));
    EXPECT_EQ(bytes.back(), 0);
    EXPECT_TRUE(checkByte(bytes, true));
    EXPECT_EQ(bytes.back(), 204 ^ 1 ^ 2);
    EXPECT_TRUE(checkByte(bytes, false));

    byteArray two{204, 7};
    EXPECT_TRUE(checkByte(two, true));
    EXPECT_EQ(two, (byteArray{204, 204}));
}

TEST(CodeDecode, VerifyAndStripCutsAPlainOrScrambledImageToItsContent) {
    const byteArray content{'a', 'b', 13, 10};
    const byteArray plain{204, 'a', 'b', 13, 10, 204 ^ 'a' ^ 'b' ^ 13 ^ 10};

    byteArray fromPlain = plain;
    // On success, the marker and check byte are cut off and only the content with its CR LF stays.
    // The flag says whether to unscramble first.
    EXPECT_TRUE(verifyAndStrip(fromPlain, false));
    EXPECT_EQ(fromPlain, content);

    byteArray fromCoded = scrambleBytes(plain);
    EXPECT_TRUE(verifyAndStrip(fromCoded, true));
    EXPECT_EQ(fromCoded, content);

    byteArray markerAndCheck{204, 204};
    EXPECT_TRUE(verifyAndStrip(markerAndCheck, false));
    EXPECT_TRUE(markerAndCheck.empty());
}

TEST(CodeDecode, VerifyAndStripRefusesDamageAndKeepsTheUnscrambledData) {
    const uint8_t rightCheck = 204 ^ 'x' ^ 13 ^ 10;
    byteArray badCheck{204, 'x', 13, 10, uint8_t(rightCheck ^ 1)};
    const byteArray badCheckCopy = badCheck;
    EXPECT_FALSE(verifyAndStrip(badCheck, false));
    EXPECT_EQ(badCheck, badCheckCopy);

    byteArray badMarker = scrambleBytes({203, 203});
    EXPECT_FALSE(verifyAndStrip(badMarker, true));
    // A refused scrambled input is left unscrambled, not restored, and a lone byte is too short to
    // check.
    EXPECT_EQ(badMarker, (byteArray{203, 203}));

    byteArray tooShort{204};
    EXPECT_FALSE(verifyAndStrip(tooShort, false));
}

TEST(CodeDecode, AppendBytesAddsInOrder) {
    TByteVector target;
    target.add(1);
    appendBytes(target, {2, 3, 4});
    // Appending an empty array changes nothing.
    appendBytes(target, {});
    EXPECT_EQ(target.toArray(), (byteArray{1, 2, 3, 4}));
}

TEST(CodeDecode, EachLineOfTheCheckedContentIsHandedOverAsDecodeLinesWouldAddIt) {
    // Content with every odd line end: a lone CR, a byte followed by a bare LF, zero bytes,
    // a double quote and a last line without an end.
    using namespace std::string_literals;
    const std::string content = "ab\r\n\r\ncd\ref\r\nx\ny\r\nq\"uote\r\nz\0ero\r\n\rlast"s;
    // The two extra bytes hold the marker in front and the check byte at the end, which checkByte
    // writes below.
    byteArray plain(content.size() + 2);
    plain[0] = codedFileMarker;
    std::copy(content.begin(), content.end(), plain.begin() + 1);
    ASSERT_TRUE(checkByte(plain, true));
    const byteArray image = scrambleBytes(plain);

    TStrVector kept;
    ASSERT_TRUE(decodeLines(kept, image));
    byteArray unscrambled = image;
    ASSERT_TRUE(unscrambleAndCheck(unscrambled));
    EXPECT_EQ(unscrambled, plain);
    std::vector<std::string> handed;
    // forEachLine gets exactly the span between marker and check byte, which must yield the same
    // lines decodeLines added.
    forEachLine(unscrambled.data() + 1, unscrambled.size() - 2,
                [&](std::string_view line) { handed.emplace_back(line); });
    EXPECT_EQ(handed, textsOf(kept));
    EXPECT_EQ(handed, (std::vector<std::string>{"ab", "", "cd", "f", "", "y", "q\"uot", "z", "", "ast"}));

    byteArray damaged = image;
    // A bit flipped after scrambling passes through to the plain byte and breaks the check.
    damaged[3] ^= 0x20;
    EXPECT_FALSE(unscrambleAndCheck(damaged));
}
