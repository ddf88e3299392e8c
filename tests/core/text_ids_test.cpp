#include "core/TextIds.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Languages {
    bool en = false;
    bool zh = false;
};

// Which numbered texts of the source file have a non-empty text in each language.
std::map<int, Languages> MessageTexts(const std::string& source) {
    std::map<int, Languages> texts;
    std::istringstream lines(source);
    std::string line;
    int current = -1;
    const std::regex section(R"(^\[(\d+)\]\s*$)");
    const std::regex text(R"(^(en|zh) = \S.*$)");
    std::smatch m;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (std::regex_match(line, m, section)) {
            current = std::stoi(m[1]);
            texts[current];
        } else if (current >= 0 && std::regex_match(line, m, text)) {
            (m[1] == "en" ? texts[current].en : texts[current].zh) = true;
        }
    }
    return texts;
}

// Every number the program names has its text in both languages. The header is read as text, so
// a constant added to it is checked without being listed here.
TEST(TextIds, EveryNamedTextExistsInBothLanguages) {
    const std::string header = ReadAll(IR_SOURCE_DIR "/src/core/TextIds.h");
    const auto texts = MessageTexts(ReadAll(IR_DATA_SRC_DIR "/texts/messages.txt"));
    ASSERT_GT(texts.size(), 100u);
    const std::regex constant(R"(constexpr std::int32_t (k\w+) = (\d+);)");
    int checked = 0;
    for (auto it = std::sregex_iterator(header.begin(), header.end(), constant); it != std::sregex_iterator();
         ++it) {
        const std::string name = (*it)[1];
        const auto found = texts.find(std::stoi((*it)[2]));
        ASSERT_NE(found, texts.end()) << name << " = " << (*it)[2] << " has no text";
        EXPECT_TRUE(found->second.en) << name << " has no English text";
        EXPECT_TRUE(found->second.zh) << name << " has no Chinese text";
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

// Two names for one number would let the program show one text for two meanings unnoticed.
TEST(TextIds, NoNumberIsNamedTwice) {
    const std::string header = ReadAll(IR_SOURCE_DIR "/src/core/TextIds.h");
    const std::regex constant(R"(constexpr std::int32_t (k\w+) = (\d+);)");
    std::map<int, std::string> names;
    for (auto it = std::sregex_iterator(header.begin(), header.end(), constant); it != std::sregex_iterator();
         ++it) {
        const auto [at, added] = names.emplace(std::stoi((*it)[2]), (*it)[1]);
        EXPECT_TRUE(added) << (*it)[1] << " and " << at->second << " name the same text";
    }
}

} // namespace
