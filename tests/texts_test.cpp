// texts_test.cpp -- the typed texts and title lines keep the shapes the text
// scene is laid out for, in characters the font has.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "data/texts.h"

namespace {

std::vector<size_t> lineLengths(const std::string& text) {
    std::vector<size_t> lengths;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lengths.push_back(text.size() - start);
            return lengths;
        }
        lengths.push_back(end - start);
        start = end + 1;
    }
}

// The font's characters: lower case, the byte 0xF1, digits and signs.
bool fontHas(char c) {
    static const std::string charset = std::string("abcdefghijklm") + '\xF1' +
                                       "nopqrstuvwxyz0123456789.,;:-_()!\"[]";
    return c == ' ' || charset.find(c) != std::string::npos;
}

TEST(TextsTest, ShapesOfTheTypedTexts) {
    struct Case {
        const char* name;
        const char* text;
        size_t bytes;
        std::vector<size_t> lines;
    };
    const Case cases[] = {
        {"invitation", invitationText, 253, {19, 20, 0, 10, 16, 21, 5, 0, 21, 15, 0, 5, 0, 25, 26, 13, 0, 12, 0, 0, 10, 14}},
        {"greetings", greetingsText, 292, {29, 29, 27, 0, 26, 25, 26, 27, 28, 25, 8, 0, 10, 7, 11}},
    };
    for (const Case& c : cases) {
        std::string text(c.text);
        EXPECT_EQ(text.size(), c.bytes) << c.name;
        EXPECT_EQ(lineLengths(text), c.lines) << c.name;
        for (char ch : text) EXPECT_TRUE(ch == '\n' || fontHas(ch)) << c.name << ": '" << ch << "'";
    }
}

TEST(TextsTest, TwentyNinthCharacterOfAGreetingsLineIsBlankOrComma) {
    // Only 28 characters of a line fit on screen: the 29th may be cut.
    std::string text(greetingsText);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end - start >= 29) {
            char cut = text[start + 28];
            EXPECT_TRUE(cut == ',' || cut == ' ') << text.substr(start, end - start);
        }
        start = end + 1;
    }
}

TEST(TextsTest, TitleLines) {
    EXPECT_STREQ(partyNameLine, "korvan 10");
    std::string motto(mottoLine);
    ASSERT_EQ(motto.size(), 20u);
    EXPECT_EQ(motto.substr(0, 2), "- ");
    EXPECT_EQ(motto.substr(18), " -");
    std::string words = motto.substr(2, 16);
    EXPECT_EQ(std::count(words.begin(), words.end(), ' '), 2) << "three words";
    EXPECT_NE(words.front(), ' ');
    EXPECT_NE(words.back(), ' ');
    for (char ch : motto) EXPECT_TRUE(fontHas(ch));
    // The invitation opens with the party's name and its motto.
    EXPECT_EQ(std::string(invitationText).find(motto), std::string(invitationText).find('\n') + 1);
}

}  // namespace
