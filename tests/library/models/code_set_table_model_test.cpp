#include "library/models/CodeSetTableModel.h"

#include <gtest/gtest.h>

namespace ir::library {
namespace {

// The grid shows the rows it was told of, cell by cell, and keeps the titles the language file
// gives its columns.
TEST(CodeSetTableModelTest, CellsAndTitles) {
    CodeSetTableModel grid({"Device", "Model", "Code NO.", "id"});
    EXPECT_EQ(grid.rowCount(), 0);
    EXPECT_EQ(grid.columnCount(), 4);
    GridRows rows = {{"TV", "KDL", "M1", "0"}, {"DVD", "D1"}};
    grid.show(rows);
    ASSERT_EQ(grid.rowCount(), 2);
    struct Case {
        int row;
        int column;
        const char* text;
    } cases[] = {{0, 1, "KDL"}, {0, 3, "0"}, {1, 0, "DVD"}, {1, 2, ""}, {2, 0, ""}, {-1, 0, ""}, {0, -1, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(grid.text(c.row, c.column), QString::fromUtf8(c.text)) << c.row << " " << c.column;
        EXPECT_EQ(grid.data(grid.index(c.row, c.column)).toString(), QString::fromUtf8(c.text));
    }
    // A refill of the tab model's rows shows nothing the view was not told of.
    rows.push_back({"SAT", "S9"});
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_TRUE(grid.text(2, 0).isEmpty());
    grid.show(rows);
    EXPECT_EQ(grid.text(2, 1), "S9");

    EXPECT_EQ(grid.headerData(1, Qt::Horizontal).toString(), "Model");
    EXPECT_TRUE(grid.setHeaderData(1, Qt::Horizontal, QStringLiteral("型号")));
    EXPECT_EQ(grid.headerData(1, Qt::Horizontal).toString(), QStringLiteral("型号"));
    EXPECT_FALSE(grid.setHeaderData(4, Qt::Horizontal, QStringLiteral("x")));
    EXPECT_FALSE(grid.setHeaderData(0, Qt::Vertical, QStringLiteral("x")));
}

} // namespace
} // namespace ir::library
