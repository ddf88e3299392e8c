#include "core/ModelSearchKey.h"

#include <gtest/gtest.h>

namespace {

struct KeyCase {
    const char* name;
    const char* ignore;
    const char* key;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name << " without " << c.ignore;
}

class ModelSearchKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ModelSearchKeyTest, UpperCaseWithoutIgnoredCharacters) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(ir::core::ModelSearchKey(c.name, c.ignore), c.key);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModelSearchKeyTest,
    ::testing::Values(KeyCase{"rm-ed 035", "- ", "RMED035"}, KeyCase{"RM-ED035", "", "RM-ED035"},
                      KeyCase{"", "-", ""},
                      // a multi-byte character is ignored whole and only where it stands whole
                      KeyCase{"tv\xe2\x80\x94"
                              "a1",
                              "\xe2\x80\x94", "TVA1"},
                      KeyCase{"\xe7\x94\xb5\xe8\xa7\x86-1", "-",
                              "\xe7\x94\xb5\xe8\xa7\x86"
                              "1"},
                      // an invalid lead byte is one character: the letters after it are still seen
                      KeyCase{"a\xf8"
                              "bc",
                              "B",
                              "A\xf8"
                              "C"},
                      // a cut-off character at the end is kept as it is
                      KeyCase{"ab\xe7\x94", "A", "B\xe7\x94"}));

} // namespace
