/*
 * Tests TSchlagBasisDlg, the dialog for a field's base data. SetData moves a TSchlag5's values
 * into the controls and GetData writes them back. OK is refused with a message box when the name
 * or the area is missing, and Return moves the focus to the next control instead of closing. Modal
 * message boxes are answered from a zero-delay timer.
 */
#include "core/store/field_record.h"
#include "gui/controls/num_edit.h"
#include "gui/fieldcard/schlag_basis_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace kw {
namespace {

TEST(HauptBasisDialog, RoundTripOfEveryControl)
{
    TSchlag5 f(7, 2024, 2);
    f.setName(QStringLiteral("Kirchacker"));
    f.setFlaeche(3.1234);
    f.setHofentfernung(125);
    f.setBArt(QStringLiteral("sL"));
    f.setNutzungsart(1);
    f.setFlachgruendig(true);
    f.setWSGebiet(true);
    f.setBU(9, 2.5);
    TSchlagBasisDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Neuer Schlag"));
    dlg.SetData(f);
    // The stored 125 is shown as 1.25, and the typed 2.5 comes back as 250, a factor of 100 each
    // way.
    EXPECT_DOUBLE_EQ(dlg.hofentfernungEdit()->Wert(), 1.25);
    // every decimal of the format is shown
    EXPECT_EQ(dlg.flaecheEdit()->text(), QStringLiteral("3.1234"));
    EXPECT_EQ(dlg.hofentfernungEdit()->text(), QStringLiteral("1.25"));
    EXPECT_DOUBLE_EQ(dlg.krumentiefeEdit()->Wert(), 20); // default for an empty record
    EXPECT_TRUE(dlg.nutzungButton(1)->isChecked());
    EXPECT_TRUE(dlg.flachButton()->isChecked());
    // The free text is cut to 9 characters: "Kalkmergel" becomes "Kalkmerge".
    dlg.bodenartBox()->setEditText(QStringLiteral("Kalkmergel")); // free text, cut to 9
    dlg.nameEdit()->setText(QStringLiteral("  Neuer Name  "));
    dlg.hofentfernungEdit()->SetWert(2.5);
    EXPECT_EQ(dlg.hofentfernungEdit()->text(), QStringLiteral("2.50"));
    dlg.drainageBox()->setChecked(true);
    dlg.GetData(f);
    EXPECT_EQ(f.Name(), QStringLiteral("Neuer Name"));
    EXPECT_EQ(f.BArt(), QStringLiteral("Kalkmerge"));
    EXPECT_EQ(f.Hofentfernung(), 250);
    EXPECT_EQ(f.Krumentiefe(), 20);
    EXPECT_TRUE(f.Drainage());
    EXPECT_TRUE(f.WSGebiet());
    EXPECT_EQ(f.Nutzungsart(), 1);
    EXPECT_NEAR(f.BU(9), 2.5, 1e-9);
    // The part number 2 from the constructor survives the round trip.
    EXPECT_EQ(f.Teil(), 2);
    // Two-digit years complete to 20xx for 5 and to 19xx for 98; a four-digit year is kept.
    EXPECT_EQ(TSchlagBasisDlg::CompleteYear(5), 2005);
    EXPECT_EQ(TSchlagBasisDlg::CompleteYear(98), 1998);
    EXPECT_EQ(TSchlagBasisDlg::CompleteYear(2024), 2024);
}

TEST(HauptBasisDialog, OkRefusesMissingNameOrArea)
{
    TSchlag5 f(1, 2024, 1);
    const struct { const char* name; double ha; bool ok; } cases[] = {
        {"Acker", 0, false}, {"   ", 2, false}, {"Acker", 2, true}};
    for (const auto& c : cases) {
        TSchlagBasisDlg dlg;
        dlg.SetData(f);
        dlg.nameEdit()->setText(QString::fromLatin1(c.name));
        dlg.flaecheEdit()->SetWert(c.ha);
        QString text;
        if (!c.ok)
            QTimer::singleShot(0, [&text] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                ASSERT_NE(box, nullptr);
                text = box->text();
                box->button(QMessageBox::Ok)->click();
            });
        dlg.accept();
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.ok) << c.name;
        if (!c.ok) {
            EXPECT_EQ(text, QStringLiteral("Name und/oder Flächengröße wurden nicht angegeben!"));
        }
    }
}

TEST(HauptBasisDialog, EnterMovesToTheNextControlAndNeverCloses)
{
    TSchlag5 f(1, 2024, 1);
    TSchlagBasisDlg dlg;
    dlg.SetData(f);
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    dlg.nameEdit()->setFocus();
    dlg.nameEdit()->setText(QStringLiteral("Acker"));
    // Return in the name field moves the focus to the area field and leaves the dialog open.
    QTest::keyClick(dlg.nameEdit(), Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), dlg.flaecheEdit());

    // The editable soil-type box: a typed text and Enter move on to the depth of the topsoil.
    dlg.bodenartBox()->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    dlg.bodenartBox()->lineEdit()->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("uL"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), dlg.krumentiefeEdit());
    EXPECT_EQ(dlg.bodenartBox()->currentText(), QStringLiteral("uL"));
}

} // namespace
} // namespace kw
