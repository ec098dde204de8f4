#include "gui/controls/control_gallery.h"
#include "gui/controls/ex_stringgrid.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>

namespace kw {
namespace {

// The gallery's field list sorts its number and area columns by value.
TEST(ControlGallery, NumberColumnsSortByValue)
{
    std::unique_ptr<QWidget> gallery(buildControlGallery(nullptr));
    auto* fields = gallery->findChild<TExStringgrid*>(QStringLiteral("schlaege"));
    ASSERT_NE(fields, nullptr);
    fields->HeadSort(4);
    EXPECT_EQ(fields->Cells(4, 1), QStringLiteral("3.9500"));
    fields->HeadSort(4);
    EXPECT_EQ(fields->Cells(4, 1), QStringLiteral("15.0300"));
    fields->HeadSort(0);
    EXPECT_EQ(fields->Cells(0, fields->RowCount() - 1), QStringLiteral("10"));
}

} // namespace
} // namespace kw
