/*
 * Tests TGridBasis, the base of the table windows. The area display switches the area decimals and
 * refills. Changes are reported through the MDI change signal. A sum grid copies the main grid's
 * column widths and alignments and shares its horizontal scrolling through ScrollBar2. The table
 * data feeds printing and the CSV and PDF exports, and the context-menu exports run through the
 * replaceable save-file chooser and message handler. AreaWindow fills its grids in Refill from a
 * fixed set of areas at the current decimals before calling the base Refill; tests change its
 * columns and rows and call Refill again. PDF contents are read back with the external pdftotext
 * tool.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

#include "core/base/program_settings.h"
#include "core/base/user_message.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/shell/grid_basis.h"
#include "gui/shell/spalten_cfg.h"
#include "core/base/settings_store.h"
#include "report/grid_report.h"

using namespace kw;

namespace {

// A table window as later windows build them: Refill fills the areas with the chosen decimals.
class AreaWindow : public TGridBasis {
public:
    // The decimals are set before the first Refill so that the first filling already shows 4
    // places; this also makes the ha display visible and checked.
    AreaWindow()
    {
        setWindowTitle(QStringLiteral("Flächenverzeichnis 2026"));
        SetAreaDecimals(4);
        Refill();
    }
    // Counts its calls so that tests can see a toggle refill the window. The areas repeat every
    // three rows through (r - 1) % 3, and the sum adds one area per row, counted once and not per
    // column. With 3 rows: 12.5 + 3.25 + 0.875 = 16.625, shown as "16,6250" at 4 decimals with the
    // point replaced by a comma.
    void Refill() override
    {
        ++refills;
        const double areas[] = {12.5, 3.25, 0.875};
        Stringgrid1->SetColCount(columns);
        Stringgrid1->SetRowCount(rows + 1);
        for (int c = 0; c < columns; ++c) {
            Stringgrid1->SetColWidths(c, c == 0 ? 160 : 90);
            Stringgrid1->SetCells(c, 0, c == 0 ? QStringLiteral("Schlag") : QStringLiteral("Fläche %1").arg(c));
            if (c > 0)
                Stringgrid1->SetColAlignment(c, caRight);
        }
        double sum = 0;
        for (int r = 1; r <= rows; ++r) {
            Stringgrid1->SetCells(0, r, QStringLiteral("Schlag Nr. %1 Größe").arg(r));
            for (int c = 1; c < columns; ++c)
                Stringgrid1->SetCells(c, r, QString::number(areas[(r - 1) % 3], 'f', AreaDecimals()).replace('.', ','));
            sum += areas[(r - 1) % 3];
        }
        Sum_Grid->SetColCount(columns);
        Sum_Grid->SetCells(0, 0, QStringLiteral("Summe"));
        for (int c = 1; c < columns; ++c)
            Sum_Grid->SetCells(c, 0, QString::number(sum, 'f', AreaDecimals()).replace('.', ','));
        // The base Refill runs last, after both grids are filled.
        TGridBasis::Refill();
    }
    int columns = 4;
    int rows = 3;
    int refills = 0;
};

// Runs pdftotext in layout mode, writing to stdout, and waits up to 30 seconds. If the tool is
// missing or times out, the text is empty and the contains checks fail.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(TGridBasis, NewWindowHasNoAreaItemsNoChangesAndNoColumnDialog)
{
    TGridBasis w;
    EXPECT_EQ(w.AreaDecimals(), 0);
    EXPECT_FALSE(w.haDarstellung->isVisible());
    EXPECT_FALSE(w.arDarstellung->isVisible());
    EXPECT_FALSE(w.Changed());
    EXPECT_FALSE(w.SpaltenEinstellen->isEnabled());
    EXPECT_FALSE(w.SumGridShown());
    EXPECT_EQ(w.Stringgrid1->DefaultRowHeight(), 22);
    EXPECT_EQ(w.Stringgrid1->FixedCols(), 0);
    EXPECT_EQ(w.Sum_Grid->FixedRows(), 0);

    int opened = 0;
    // Setting a callback enables the column action and triggering it calls the callback; an empty
    // function disables it again.
    w.SetColumnDialog([&] { ++opened; });
    EXPECT_TRUE(w.SpaltenEinstellen->isEnabled());
    w.SpaltenEinstellen->trigger();
    EXPECT_EQ(opened, 1);
    w.SetColumnDialog({});
    EXPECT_FALSE(w.SpaltenEinstellen->isEnabled());
}

TEST(TGridBasis, SpaltenEinstellenOpensTheColumnDialogForTheWindowsMap)
{
    QTemporaryDir dir;
    // The settings store points to an ini file in a temporary directory for this test and is
    // closed at the end.
    openSettingsStore(dir.filePath(QStringLiteral("KRUMWART.ini")));
    TGridBasis w;
    std::vector<int> map{1, 2, -3};
    int applied = 0;
    w.SetColumnDialog(QStringLiteral("Flaechenverz"), {"Schlag", "Fläche", "Pächter"}, &map, [&] { ++applied; });
    EXPECT_TRUE(w.SpaltenEinstellen->isEnabled());

    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<TSpaltenCfg*>(QApplication::activeModalWidget()))
            d->reject();
    });
    // Rejecting the dialog leaves the map as it was and does not call the apply callback.
    w.SpaltenEinstellen->trigger();
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(map, std::vector<int>({1, 2, -3}));

    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<TSpaltenCfg*>(QApplication::activeModalWidget())) {
            d->list()->item(2)->setCheckState(Qt::Checked);
            d->moveLine(0, 2);
            d->accept();
        }
    });
    w.SpaltenEinstellen->trigger();
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(map, std::vector<int>({3, 2, 1}));
    closeSettingsStore();
}

TEST(TGridBasis, AreaDisplayToggleSwitchesDecimalsAndRefills)
{
    AreaWindow w;
    EXPECT_TRUE(w.haDarstellung->isVisible());
    EXPECT_TRUE(w.haDarstellung->isChecked());
    EXPECT_FALSE(w.arDarstellung->isChecked());
    EXPECT_EQ(w.Stringgrid1->Cells(1, 1), QStringLiteral("12,5000"));
    const int before = w.refills;

    // The ar display means 2 decimals, so "12,5000" becomes "12,50" after exactly one refill.
    w.arDarstellung->trigger();
    EXPECT_EQ(w.AreaDecimals(), 2);
    EXPECT_FALSE(w.haDarstellung->isChecked());
    EXPECT_TRUE(w.arDarstellung->isChecked());
    EXPECT_EQ(w.refills, before + 1);
    EXPECT_EQ(w.Stringgrid1->Cells(1, 1), QStringLiteral("12,50"));

    w.haDarstellung->trigger();
    EXPECT_EQ(w.AreaDecimals(), 4);
    EXPECT_TRUE(w.haDarstellung->isChecked());
    EXPECT_FALSE(w.arDarstellung->isChecked());

    // Setting the decimals directly also updates which toggle is checked.
    w.SetAreaDecimals(2);
    EXPECT_TRUE(w.arDarstellung->isChecked());
    EXPECT_FALSE(w.haDarstellung->isChecked());
}

TEST(TGridBasis, ReportChangeTellsTheMainWindow)
{
    TGridBasis w;
    QSignalSpy spy(&w, &MdiChild::unsavedChangesChanged);
    w.ReportChange(true);
    EXPECT_TRUE(w.Changed());
    EXPECT_TRUE(w.hasUnsavedChanges());
    w.ReportChange(false);
    EXPECT_FALSE(w.Changed());
    // One emission per call, true and then false, each carrying the new state.
    ASSERT_EQ(spy.size(), 2);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_FALSE(spy.at(1).at(0).toBool());
}

TEST(TGridBasis, SumGridFollowsTheMainGridColumns)
{
    AreaWindow w;
    w.resize(800, 300);
    w.show();
    QApplication::processEvents();
    w.ShowSumGrid(true);
    QApplication::processEvents();
    EXPECT_TRUE(w.SumGridShown());
    EXPECT_EQ(w.Sum_Grid->ColCount(), 4);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(w.Sum_Grid->ColWidths(c), w.Stringgrid1->ColWidths(c)) << c;
        EXPECT_EQ(w.Sum_Grid->ColAlignment(c), w.Stringgrid1->ColAlignment(c)) << c;
    }
    // The height of the sum grid is one default row of 22 plus 2.
    EXPECT_EQ(w.Sum_Grid->height(), 22 + 2);
    // 160 + 3 * 90 = 430 is narrower than the window: no scroll bar under the sum grid.
    EXPECT_FALSE(w.ScrollBar2->isVisible());
    EXPECT_EQ(w.Stringgrid1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // A column made wider by the user is taken over, and now the columns need the scroll bar.
    w.Stringgrid1->horizontalHeader()->resizeSection(1, 700);
    QApplication::processEvents();
    EXPECT_EQ(w.Sum_Grid->ColWidths(1), 700);
    EXPECT_TRUE(w.ScrollBar2->isVisible());
    // Running totals 160, 860, 950, 1040 of which three exceed 800.
    EXPECT_EQ(w.ScrollBar2->maximum(), 3);

    // Moving the scroll bar puts that column at the left of both grids.
    w.ScrollBar2->setValue(1);
    QApplication::processEvents();
    // Value 1 puts column 1's left edge, position 160, at the left of the main grid.
    EXPECT_EQ(w.Stringgrid1->horizontalScrollBar()->value(), w.Stringgrid1->horizontalHeader()->sectionPosition(1));
    EXPECT_EQ(w.Sum_Grid->horizontalScrollBar()->value(), w.Stringgrid1->horizontalScrollBar()->value());
    // Scrolling the main grid moves the sum grid along.
    w.Stringgrid1->horizontalScrollBar()->setValue(40);
    EXPECT_EQ(w.Sum_Grid->horizontalScrollBar()->value(), 40);
    // 40 pixels lies within column 0, which is 160 wide, and ScrollBar2 stays at 0.
    EXPECT_EQ(w.ScrollBar2->value(), 0);

    w.ShowSumGrid(false);
    EXPECT_FALSE(w.SumGridShown());
    EXPECT_FALSE(w.Panel1->isVisible());
    EXPECT_EQ(w.Stringgrid1->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

// With a vertical scroll bar beside the main grid both grids must still end at the same column edge
// when scrolled fully to the right.
TEST(TGridBasis, SumGridStaysAlignedAtTheRightEndBesideAVerticalScrollBar)
{
    AreaWindow w;
    // 8 columns and 40 rows in a 500 x 300 window make both the vertical bar of the main grid and
    // ScrollBar2 appear.
    w.columns = 8;
    w.rows = 40;
    w.Refill();
    w.resize(500, 300);
    w.show();
    w.ShowSumGrid(true);
    QApplication::processEvents();
    ASSERT_TRUE(w.Stringgrid1->verticalScrollBar()->isVisible());
    ASSERT_TRUE(w.ScrollBar2->isVisible());
    w.ScrollBar2->setValue(w.ScrollBar2->maximum());
    QApplication::processEvents();
    const int last = 7;
    // Maps the left edge of the last column, column 7, into window coordinates, so that both grids
    // can be compared despite the vertical bar beside one of them.
    const auto edge = [&](TExStringgrid* g) {
        return g->viewport()->mapTo(&w, QPoint(g->columnViewportPosition(last), 0)).x();
    };
    EXPECT_GT(w.Stringgrid1->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(edge(w.Sum_Grid), edge(w.Stringgrid1));
    // And back at the left.
    w.ScrollBar2->setValue(0);
    QApplication::processEvents();
    EXPECT_EQ(w.Stringgrid1->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(edge(w.Sum_Grid), edge(w.Stringgrid1));
}

TEST(TGridBasis, TableDataForPrintAndExport)
{
    AreaWindow w;
    w.columns = 7;
    w.Refill();
    // Width 0 hides column 3, so 7 columns give 6 headers.
    w.Stringgrid1->SetColWidths(3, 0); // a hidden column is left out
    TableData t = w.tableData();
    EXPECT_EQ(t.headers.size(), 6);
    EXPECT_FALSE(t.headers.contains(QStringLiteral("Fläche 3")));
    EXPECT_EQ(t.rows.size(), 3);
    EXPECT_EQ(t.rows.at(0).at(0), QStringLiteral("Schlag Nr. 1 Größe"));
    EXPECT_EQ(t.alignments.at(1), ReportAlign::Right);
    EXPECT_EQ(t.widths.at(0), 160);
    EXPECT_TRUE(t.sumRows.isEmpty()); // the sum grid is not shown
    w.ShowSumGrid(true);
    t = w.tableData();
    ASSERT_EQ(t.sumRows.size(), 1);
    // The 12.5, 3.25 and 0.875 of the three rows add up to 16.625, shown with 4 decimals and a
    // comma.
    EXPECT_EQ(t.sumRows.at(0).at(1), QStringLiteral("16,6250"));
    EXPECT_EQ(TFrGridReport3::layoutFor(w.Stringgrid1->ColCount()), TFrGridReport3::kLayoutLandscape);

    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("liste.csv"));
    ASSERT_TRUE(w.exportCsv(csv));
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF" "Schlag;Fläche 1;Fläche 2;Fläche 4;"));
    // The sum row has five area values, for columns 1, 2, 4, 5 and 6 without hidden column 3, and
    // ends with CR LF.
    EXPECT_TRUE(bytes.endsWith("Summe;16,6250;16,6250;16,6250;16,6250;16,6250\r\n")) << bytes.toStdString();

    const QString pdf = dir.filePath(QStringLiteral("liste.pdf"));
    ASSERT_TRUE(w.exportPdf(pdf));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Flächenverzeichnis 2026"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Schlag Nr. 2 Größe"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("16,6250"))) << text.toStdString();
}

// The context menu entries ask for a file name and write the table; a failed write is reported.
TEST(TGridBasis, ContextMenuExportsAskForTheFileAndReportFailures)
{
    AreaWindow w;
    w.ShowSumGrid(true);
    QTemporaryDir dir;
    QString answer;
    QStringList captions;
    const SaveFileChooser old = setSaveFileChooser([&](QWidget*, const QString& caption, const QString& suggested,
                                                       const QString&) {
        // Each caption is recorded with the suggested file name, which is the window title plus
        // the format's extension.
        captions << caption + QLatin1Char('|') + QFileInfo(suggested).fileName();
        return answer;
    });
    QStringList messages;
    const UserMessageHandler oldHandler = setUserMessageHandler([&](MessageKind, const QString& text, MessageButtons) {
        messages << text;
        return MessageResult::Ok;
    });

    answer = dir.filePath(QStringLiteral("flaechen")); // no suffix typed: ".csv" is added
    w.CsvExport->trigger();
    QFile csv(answer + QStringLiteral(".csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF" "Schlag;Fläche 1;Fläche 2;Fläche 3\r\n"));
    EXPECT_TRUE(bytes.endsWith("Summe;16,6250;16,6250;16,6250\r\n"));

    answer = dir.filePath(QStringLiteral("flaechen.pdf"));
    w.PdfExport->trigger();
    EXPECT_TRUE(pdfText(answer).contains(QStringLiteral("Schlag Nr. 3 Größe")));
    EXPECT_EQ(captions, QStringList({QStringLiteral("Als CSV-Datei speichern|Flächenverzeichnis 2026.csv"),
                                     QStringLiteral("Als PDF-Datei speichern|Flächenverzeichnis 2026.pdf")}));

    // An empty answer counts as cancelled.
    answer.clear(); // cancelled: nothing written, nothing said
    w.CsvExport->trigger();
    EXPECT_TRUE(messages.isEmpty());

    // The directory "fehlt" does not exist, so the write fails, and the one message names the
    // path.
    answer = dir.filePath(QStringLiteral("fehlt/liste.csv"));
    w.CsvExport->trigger();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.at(0).contains(QStringLiteral("fehlt"))) << messages.at(0).toStdString();

    // The previous handlers are restored so that later tests see the usual chooser and messages.
    setUserMessageHandler(oldHandler);
    setSaveFileChooser(old);
}

TEST(TGridBasis, EscClosesAndFreesTheWindow)
{
    QMdiArea area;
    area.resize(900, 600);
    auto* w = new AreaWindow;
    w->setAttribute(Qt::WA_DeleteOnClose);
    // Both the child and its sub-window delete themselves when closed; the QPointer turns null
    // once the sub-window is gone.
    QMdiSubWindow* sub = area.addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    area.show();
    sub->show();
    QApplication::processEvents();
    QPointer<QMdiSubWindow> guardSub(sub);
    w->Stringgrid1->setFocus();
    QTest::keyClick(w->Stringgrid1, Qt::Key_Escape);
    QApplication::processEvents();
    // Deletions on close are posted as DeferredDelete events, which processEvents does not run
    // here; sending them directly lets the guard become null within the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guardSub.isNull());
}
