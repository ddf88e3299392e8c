// The chooser is kept for the run: each opening finds it where the last one left it, whatever
// its size became in between.

#include "ChooserFixture.h"
#include "ChooserWidgets.h"

#include <QApplication>

namespace ir::library::test {
namespace {

using ChooserPositionTest = ChooserFixture;

TEST_F(ChooserPositionTest, EachOpeningFindsTheChooserWhereItWasLeft) {
    QWidget owner;
    owner.setGeometry(100, 100, 1000, 700);
    owner.show();
    forms::CodeChooserDialog& c = open();
    const ChooserWidgets w(c);
    c.setParent(&owner, c.windowFlags());
    c.show();
    QApplication::processEvents();
    const QPoint first = c.pos();
    for (int grow : {40, 0, 60}) {
        c.hide();
        c.resize(c.width() + grow, c.height() + grow);
        c.show();
        QApplication::processEvents();
        EXPECT_EQ(c.pos(), first) << grow;
    }
    c.hide();
    // The fixture frees the chooser, not its owner here.
    c.setParent(nullptr, c.windowFlags());
}

} // namespace
} // namespace ir::library::test
