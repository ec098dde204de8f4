/*
 * Tests the nutrient-class window, the soil analysis dialog and the humus dialog against a class
 * table file that each test's SetUp writes into a temporary directory. row() encodes one record,
 * and the fixture writes two P2O5 rows and one B row into NKlassen.dat. Each test builds a
 * TNaehrstoffklassen over a directory and a window or dialog over that table, then checks grid
 * texts, limit propagation, adding and deleting rows, and the save prompts. answerNextBox answers
 * the message boxes that open while accept() or Hinzufuegen() run.
 */
#include "core/fertiliser/naehrstoffklassen.h"
#include "core/store/field_record.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/controls/num_edit.h"
#include "gui/fertiliser/bodenanalyse_dlg.h"
#include "gui/fertiliser/humus_dlg.h"
#include "gui/fertiliser/naehrstoffklassen_fenster.h"
#include "core/base/program_settings.h"
#include "core/base/utils.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace kw {
namespace {

// Every row gets the same five percentages: 200, 150, 100, 50 and 0. Soil names fill the positions
// in the order given.
QByteArray row(int nutrient, const QStringList& soils, bool flach, std::array<double, 4> g)
{
    TNKZeile z;
    z.setNutrient(std::uint8_t(nutrient));
    for (int i = 0; i < soils.size(); ++i)
        z.setBodenart(i, soils[i]);
    z.setFlachgruendig(flach);
    for (int k = 0; k < 4; ++k)
        z.setGrenze(k, g[std::size_t(k)]);
    const std::int16_t p[5] = {200, 150, 100, 50, 0};
    for (int k = 0; k < 5; ++k)
        z.setProzent(k, p[k]);
    return z.toByteArray();
}

class NaehrstoffklassenGui : public ::testing::Test {
protected:
    QTemporaryDir dir;
    void SetUp() override
    {
        // The QFile closes when SetUp returns, so the records are on disk before any test reads
        // the table.
        QFile f(dir.filePath(QStringLiteral("NKlassen.dat")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(row(nsP2O5, {"S", "lS"}, false, {10, 20, 30, 40}));
        f.write(row(nsP2O5, {"S"}, true, {5, 10, 15, 20}));
        f.write(row(nsB, {"L"}, false, {0.2, 0.4, 0.6, 0.8}));
    }
    // Answers the next message box with the given button.
    void answerNextBox(QMessageBox::StandardButton button, QString* text = nullptr)
    {
        // The zero-delay timer fires inside the modal box's event loop, which the following call
        // starts, so the box exists by then. An ASSERT here only leaves the lambda.
        QTimer::singleShot(0, [button, text] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            if (text)
                *text = box->text();
            box->button(button)->click();
        });
    }
};

TEST_F(NaehrstoffklassenGui, GridShowsRangesPerPage)
{
    TNaehrstoffklassen table(dir.path());
    TNaehrstoffklassenFenster w(table);
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Naehrstoffklassen"));
    EXPECT_EQ(w.tabs()->count(), 7);
    ASSERT_EQ(w.grid()->RowCount(), 3);
    EXPECT_EQ(w.grid()->Cells(0, 1), QStringLiteral("S,lS"));
    // The limits 10, 20, 30 and 40 become "bis 10", then "11 - 20" and so on up to "ab 41". Each
    // lower bound is the previous limit plus 1.
    EXPECT_EQ(w.grid()->Cells(2, 1), QStringLiteral("bis 10"));
    EXPECT_EQ(w.grid()->Cells(3, 1), QStringLiteral("11 - 20"));
    EXPECT_EQ(w.grid()->Cells(6, 1), QStringLiteral("ab 41"));
    // Row 2 is the shallow P2O5 row.
    EXPECT_EQ(w.grid()->Cells(1, 2), QStringLiteral("X  "));
    EXPECT_TRUE(w.flachBox()->isVisible());
    // the selected row in the fields: A with one decimal, B to D with two, lower bounds beside them
    EXPECT_EQ(w.limitEdit(0)->text(), QStringLiteral("10.0"));
    EXPECT_EQ(w.limitEdit(1)->text(), QStringLiteral("20.00"));
    EXPECT_EQ(w.lowerLabel(0)->text(), QStringLiteral("11 -"));
    w.selectPage(6); // "B"
    EXPECT_FALSE(w.flachBox()->isVisible());
    // For B, the limits 0.2 to 0.8 step the lower bound by 0.1, so class B reads "0.3 - 0.4" and
    // the last class reads "ab 0.9".
    EXPECT_EQ(w.grid()->Cells(3, 1), QStringLiteral("0.3 - 0.4"));
    EXPECT_EQ(w.grid()->Cells(6, 1), QStringLiteral("ab 0.9"));
    w.selectPage(1); // "K2O": empty list, one empty row
    EXPECT_EQ(w.grid()->RowCount(), 2);
    EXPECT_FALSE(w.changeButton()->isEnabled());
    EXPECT_FALSE(w.deleteButton()->isEnabled());

    // Without any table the lower bounds are shown all the same.
    QTemporaryDir empty;
    TNaehrstoffklassen none(empty.path());
    TNaehrstoffklassenFenster w2(none);
    EXPECT_EQ(w2.lowerLabel(0)->text(), QStringLiteral(" 1 -")); // width 2
    EXPECT_EQ(w2.lowerLabel(3)->text(), QStringLiteral("ab  1"));
}

TEST_F(NaehrstoffklassenGui, LeavingLimitsPushesTheHigherOnesUp)
{
    TNaehrstoffklassen table(dir.path());
    TNaehrstoffklassenFenster w(table);
    w.selectPage(1);
    for (int k = 0; k < 4; ++k)
        w.limitEdit(k)->SetWert(0);
    w.limitEdit(0)->SetWert(12);
    // Leaving a limit raises each higher limit to at least that limit + 1. So 12 lifts all three
    // to 13, leaving 13 lifts the two above to 14, and leaving 14 makes the last 15, which the
    // label shows as "ab 16".
    w.limitLeft(0);
    EXPECT_DOUBLE_EQ(w.limitEdit(1)->Wert(), 13);
    EXPECT_DOUBLE_EQ(w.limitEdit(2)->Wert(), 13);
    EXPECT_DOUBLE_EQ(w.limitEdit(3)->Wert(), 13);
    w.limitLeft(1);
    EXPECT_DOUBLE_EQ(w.limitEdit(2)->Wert(), 14);
    EXPECT_DOUBLE_EQ(w.limitEdit(3)->Wert(), 14);
    w.limitLeft(2);
    EXPECT_DOUBLE_EQ(w.limitEdit(3)->Wert(), 15);
    EXPECT_EQ(w.lowerLabel(3)->text(), QStringLiteral("ab 16"));
}

TEST_F(NaehrstoffklassenGui, AddingATakenSoilTypeIsRefusedThenCloseAsksToSave)
{
    TNaehrstoffklassen table(dir.path());
    TNaehrstoffklassenFenster w(table);
    w.show();
    // Only S is checked, without the shallow flag. The first P2O5 row already covers S, so the row
    // is refused and the table stays unmodified.
    for (int s = 0; s < 8; ++s)
        w.soilBox(s)->setChecked(s == 0);
    w.flachBox()->setChecked(false);
    QString text;
    answerNextBox(QMessageBox::Ok, &text);
    w.Hinzufuegen();
    EXPECT_EQ(text, QStringLiteral("Keine neue Bodenart deklariert!"));
    EXPECT_EQ(table.rows(nsP2O5).size(), 2u);
    EXPECT_FALSE(table.modified());

    w.soilBox(4)->setChecked(true); // "L" is free
    w.Hinzufuegen();
    ASSERT_EQ(table.rows(nsP2O5).size(), 3u);
    EXPECT_EQ(table.rows(nsP2O5)[2].bodenartenText(), QStringLiteral("L"));
    // The grid now has a header and three rows.
    EXPECT_EQ(w.grid()->RowCount(), 4);
    answerNextBox(QMessageBox::Yes, &text);
    // accept asks before saving, and Yes writes the file. The reread shows the new P2O5 row while
    // the B row is unchanged.
    w.accept();
    EXPECT_EQ(text, QStringLiteral("Nährstoffklassen abspeichern"));
    TNaehrstoffklassen reread(dir.path());
    EXPECT_EQ(reread.rows(nsP2O5).size(), 3u);
    EXPECT_EQ(reread.rows(nsB).size(), 1u);
}

// A save that fails says so and keeps the window open with the changes.
TEST_F(NaehrstoffklassenGui, FailedSaveIsReportedAndKeepsTheWindowOpen)
{
    // The subdirectory does not exist, so the table starts empty and the save fails.
    TNaehrstoffklassen table(dir.filePath(QStringLiteral("fehlt")));
    TNaehrstoffklassenFenster w(table);
    w.show();
    for (int s = 0; s < 8; ++s)
        w.soilBox(s)->setChecked(s == 4);
    w.Hinzufuegen();
    ASSERT_TRUE(table.modified());
    QString question, error;
    answerNextBox(QMessageBox::Yes, &question);
    // The later timer catches the error box that opens after Yes has been answered.
    QTimer::singleShot(50, [&error] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        error = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    w.accept();
    EXPECT_EQ(question, QStringLiteral("Nährstoffklassen abspeichern"));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Die Nährstoffklassen konnten nicht"))) << error.toStdString();
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(table.modified());
    EXPECT_EQ(table.rows(nsP2O5).size(), 1u);
    // No: the changes are dropped and the window closes.
    answerNextBox(QMessageBox::No);
    w.accept();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(NaehrstoffklassenGui, AbbrechenReloadsTheFile)
{
    TNaehrstoffklassen table(dir.path());
    TNaehrstoffklassenFenster w(table);
    w.show();
    // Row 1 is selected before Loeschen deletes it. reject then reads the file again, which
    // restores both rows and clears the modified flag.
    w.grid()->SetRow(1);
    w.selectRow(1);
    w.Loeschen();
    EXPECT_EQ(table.rows(nsP2O5).size(), 1u);
    w.reject();
    EXPECT_EQ(table.rows(nsP2O5).size(), 2u);
    EXPECT_FALSE(table.modified());
}

TEST_F(NaehrstoffklassenGui, SoilAnalysisDialogShowsClassesAndReturnsValues)
{
    TNaehrstoffklassen table(dir.path());
    TBodenanalyse dlg(nullptr, &table);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Bodenuntersuchung"));
    TSchlag5 field(1, 2024, 1);
    field.setBArt(QStringLiteral("S"));
    field.setFlachgruendig(true);
    field.setBU(0, 12);   // P2O5
    field.setBU(5, 0.2);  // B, but the soil type S has no B row
    field.setCaOEmpf(15);
    field.setph(6.4);
    dlg.SetData(TBodenanalyseDaten::fromField(field));
    EXPECT_EQ(dlg.dateEdit()->date(), today()); // no stored date
    // A P2O5 value of 12 lies in "11 - 15" of the shallow S row, which is class C. K2O has no
    // rows, so it gets no class.
    EXPECT_EQ(dlg.classBox(nsP2O5)->text(), QStringLiteral("C")); // shallow row 5/10/15/20
    EXPECT_EQ(dlg.classBox(nsK2O)->text(), QString());
    dlg.valueEdit(nsP2O5)->SetWert(4);
    dlg.UpdateClasses();
    // A value of 4 is at most 5, so it falls in class A.
    EXPECT_EQ(dlg.classBox(nsP2O5)->text(), QStringLiteral("A"));
    dlg.dateEdit()->setDate(QDate(2024, 3, 5));
    TBodenanalyseDaten d = dlg.GetData();
    EXPECT_DOUBLE_EQ(d.P2O5, 4);
    EXPECT_EQ(d.CaOEmpf, 15);
    EXPECT_NEAR(d.ph, 6.4, 1e-9);
    d.toField(field);
    EXPECT_DOUBLE_EQ(field.BU(0), 4);
    // toField writes P2O5 to BU(0) and the chosen date to BU_Datum.
    EXPECT_EQ(DoubleToDate(field.BU_Datum()), QDate(2024, 3, 5));
}

TEST_F(NaehrstoffklassenGui, HumusDialogKeepsTodayUnlessADateIsStored)
{
    THumusDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Humusanalyse"));
    THumusDaten d;
    d.Humus = 2.4;
    d.C = 1.3;
    d.N = 0.1;
    dlg.SetData(d);
    EXPECT_EQ(dlg.dateEdit()->date(), today());
    d.HumusDatum = DateToDouble(QDate(2020, 6, 1));
    dlg.SetData(d);
    EXPECT_EQ(dlg.dateEdit()->date(), QDate(2020, 6, 1));
    const THumusDaten back = dlg.GetData();
    EXPECT_NEAR(back.Humus, 2.4, 1e-9);
    TSchlag5 field(1, 2024, 1);
    back.toField(field);
    // Humus goes to BU(9), C to BU(7) and N to BU(8).
    EXPECT_NEAR(field.BU(9), 2.4, 1e-9);
    EXPECT_NEAR(field.BU(7), 1.3, 1e-9);
    EXPECT_NEAR(field.BU(8), 0.1, 1e-9);
}

} // namespace
} // namespace kw
