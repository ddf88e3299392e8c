#include "library/models/CodeSetTableModel.h"
#include "library/models/OwnerTabModel.h"

#include <array>
#include <gtest/gtest.h>

namespace ir::library {
namespace {

// The grid shows the rows it was told of, cell by cell, and keeps the titles the language file
// gives its columns.
TEST(CodeSetTableModelTest, CellsAndTitles) {
    const std::array<CodeSetColumn, 4> columns = {{{CodeSetField::Device, "Device"},
                                                   {CodeSetField::Model, "Model"},
                                                   {CodeSetField::CodeNumber, "Code NO."},
                                                   {CodeSetField::Index, "id", true}}};
    CodeSetTableModel grid(columns);
    EXPECT_EQ(grid.rowCount(), 0);
    EXPECT_EQ(grid.columnCount(), 4);
    const auto row = [](const char* device, const char* model, std::int64_t code, std::int32_t record) {
        CodeSetRow r;
        r.kind = CodeSetRow::Kind::MyRecord;
        r.index = record;
        r.code = code;
        r.device = device;
        r.model = model;
        return r;
    };
    CodeSetRows rows = {row("TV", "KDL", 1, 0), row("DVD", "", 2, 5)};
    grid.show(rows);
    ASSERT_EQ(grid.rowCount(), 2);
    struct Case {
        int row;
        int column;
        const char* text;
    } cases[] = {{0, 1, "KDL"}, {0, 3, "0"}, {1, 0, "DVD"}, {1, 1, ""}, {1, 2, "M2"},
                 {2, 0, ""},    {-1, 0, ""}, {0, -1, ""},   {0, 4, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(grid.text(c.row, c.column), QString::fromUtf8(c.text)) << c.row << " " << c.column;
        EXPECT_EQ(grid.data(grid.index(c.row, c.column)).toString(), QString::fromUtf8(c.text));
    }
    // A refill of the tab model's rows shows nothing the view was not told of.
    rows.push_back(row("SAT", "S9", 3, 6));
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

// A grid following a tab shows each new listing of its rows without being told, formatted from
// the typed rows (the owner tab's code numbers with their "V").
TEST(CodeSetTableModelTest, FollowsItsTabsRows) {
    const web::SharedCodeItems list = {{7, "Sony", "RM-1", "TV", 3, "x"},
                                       {9, "Sharp", "GA 2", "DVD", 0, "y"}};
    OwnerTabModel tab;
    tab.attach(&list, "- ");
    CodeSetTableModel grid(kOwnerColumns);
    grid.follow(tab);
    EXPECT_EQ(grid.rowCount(), 0);
    tab.showAll = true;
    tab.reload("(All)");
    ASSERT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.text(0, kOwnerCodeNo), "V7");
    EXPECT_EQ(grid.text(1, kOwnerModel), "GA 2");
    EXPECT_EQ(grid.text(0, kOwnerDownloads), "3");
    tab.setFilter("sha");
    tab.fillGrid();
    ASSERT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.text(0, kOwnerId), "1");
}

} // namespace
} // namespace ir::library
