// The terminal windows: the export dialog writes the chosen fields and plan to a folder or zip; the import
// dialog shows a terminal's tasks, lets a row's field and product be chosen and books the ticked rows once.

#include "core/base/file_io.h"
#include "core/base/program_settings.h"
#include "core/base/units.h"
#include "core/base/user_message.h"
#include "core/fertiliser/duenge_plan.h"
#include "core/isoxml/taskdata_files.h"
#include "core/isoxml/time_log.h"
#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"
#include "gui/lists/neues_element.h"
#include "gui/tools/terminal_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kw;
using namespace kw::isoxml;

namespace {

// One harvest year is shared by the stored fields, the saved plan and both dialogs.
constexpr int kYear = 2026;

// Saves a screenshot only when KW_SHOT_DIR is set. Otherwise it returns without showing the
// widget, so tests behave the same in both cases. processEvents lets the shown widget lay out and
// paint before grab.
void shot(QWidget& w, const char* name)
{
    if (!qEnvironmentVariableIsSet("KW_SHOT_DIR"))
        return;
    w.show();
    QApplication::processEvents();
    w.grab().save(qEnvironmentVariable("KW_SHOT_DIR") + QLatin1Char('/') + QLatin1String(name));
}

// Creates missing parent folders first. The ASSERT only returns from this helper, so the calling
// test goes on after a failed open.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The fixture stores fields 1/1, 2/1 and 3/1 with 3, 4 and 5 ha for kYear. It adds the list
// products "KAS 27" (dt) and "Fungizid Y" (L) and saves a plan for 2/1 with one line of 2.2 dt KAS
// 27. Messages are collected rather than shown.
class TerminalDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        resetProgramSettings();
        resetBackups();
        // DatenDir gets a trailing slash, while the store and the year get the bare path.
        data = dir.path() + QStringLiteral("/daten");
        QDir().mkpath(data);
        programSettings().DatenDir = data + QLatin1Char('/');
        programSettings().BetriebName = QStringLiteral("Hof Sonnenwiese");
        store.setDataDir(data);
        auto y = std::make_unique<TOSchlaege>();
        y->Jahr = kYear;
        y->setDataDir(data);
        TOSchlaege* j = store.AddYear(std::move(y));
        const char* names[] = {"Hofstück", "Am Bach", "Lange Breite"};
        for (int i = 0; i < 3; ++i) {
            // Fields are numbered 1 to 3, all with part 1; lookups later use these keys, such as
            // FindIndex(3, 1) and "3/1".
            auto f = std::make_unique<TSchlag5>(i + 1, kYear, 1);
            f->setName(QString::fromUtf8(names[i]));
            f->setFlaeche(3 + i);
            j->Add(std::move(f));
        }
        ASSERT_TRUE(store.SaveYear(kYear));
        // The pointer returned by Add is cast back to the product type so name and unit can be set
        // on the stored element.
        auto* kas = static_cast<toDNG*>(lists.Duenger.Add(std::make_unique<toDNG>()));
        kas->setName(QStringLiteral("KAS 27"));
        kas->setEinheit(eDt);
        auto* psm = static_cast<tOPSM*>(lists.Pflanzenschutz.Add(std::make_unique<tOPSM>()));
        psm->setName(QStringLiteral("Fungizid Y"));
        psm->setEinheit(eL);
        TDuengePlanRecord plan;
        plan.setSchlagNr(2);
        plan.setTeil(1);
        plan.setErntejahr(kYear);
        TPlanZeileRecord z;
        z.setName(QStringLiteral("KAS 27"));
        z.setMenge(2.2);
        z.setEinh(eDt);
        plan.setZeile(0, z);
        ASSERT_TRUE(SavePlan(data, plan));
        // Answering Ok at once keeps any message from blocking the test. Each text is recorded for
        // the checks.
        setUserMessageHandler([this](MessageKind, const QString& text, MessageButtons) {
            messages << text;
            return MessageResult::Ok;
        });
    }
    void TearDown() override
    {
        // The handler is cleared because it captures this fixture, which is destroyed after the
        // test.
        setUserMessageHandler({});
        resetProgramSettings();
    }

    QTemporaryDir dir;
    QString data;
    tGesamt_Schlagdaten store;
    THilfslisten lists;
    QStringList messages;
};

// Field 2/1 is preselected and the outline callback returns one three-point ring for it. Only row
// 1 starts checked, and Uebergeben stays disabled until Ziel has text.
TEST_F(TerminalDialogTest, ExportWritesTheChosenFieldsAndPlan)
{
    TTerminalExportDialog dlg(store, kYear, {{2, 1}}, [](int) {
        FieldOutline o;
        o.schlagNr = 2;
        o.teil = 1;
        o.polygons = {{{{9.0, 52.0}, {9.01, 52.0}, {9.01, 52.01}}}};
        return QList<FieldOutline>{o};
    });
    ASSERT_EQ(dlg.Schlaege->count(), 3);
    EXPECT_EQ(dlg.Schlaege->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(dlg.Schlaege->item(1)->checkState(), Qt::Checked);
    EXPECT_FALSE(dlg.Uebergeben->isEnabled());   // no target yet
    dlg.Ziel->setText(dir.path() + QStringLiteral("/stick"));
    ASSERT_TRUE(dlg.Uebergeben->isEnabled());
    shot(dlg, "terminal_export.png");
    dlg.Uebergeben->click();
    ASSERT_EQ(messages.size(), 1);
    // The summary counts one field with its boundary, the KAS product and one task built from the
    // saved plan. The read-back partfield is named "number/part name".
    EXPECT_TRUE(messages[0].contains(QStringLiteral("1 Schläge (1 mit Grenze), 1 Produkte, 1 geplante Aufträge"))) << messages[0].toStdString();
    const TaskDataSource back = ReadTaskDataSource(dir.path() + QStringLiteral("/stick"));
    ASSERT_TRUE(back.ok);
    ASSERT_EQ(back.data.partfields.size(), 1);
    EXPECT_EQ(back.data.partfields[0].designator, QStringLiteral("2/1 Am Bach"));
    EXPECT_EQ(back.data.tasks.size(), 1);

    // As a zip, without the plan.
    messages.clear();
    // Schreiben is called directly this time. A ".zip" suffix is added to the target, and with
    // MitPlan off no task is written.
    dlg.AlsZip->setChecked(true);
    dlg.MitPlan->setChecked(false);
    dlg.Ziel->setText(dir.path() + QStringLiteral("/auftrag"));
    ASSERT_TRUE(dlg.Schreiben());
    const TaskDataSource zip = ReadTaskDataSource(dir.path() + QStringLiteral("/auftrag.zip"));
    ASSERT_TRUE(zip.ok) << zip.error.toStdString();
    EXPECT_TRUE(zip.data.tasks.isEmpty());
}

TEST_F(TerminalDialogTest, ImportShowsTasksLetsChooseAndBooksOnce)
{
    // TSK1 matches field "1/1 Hofstück" and the listed KAS product. TSK2 names an unknown field
    // "Wald" and an unknown product, so its row starts unticked with a hint. TSK3 has no field or
    // log.
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<ISO11783_TaskData VersionMajor=\"4\" VersionMinor=\"3\" TaskControllerManufacturer=\"Terminal\">"
                           "<PDT A=\"PDT1\" B=\"KAS 27\"/><PDT A=\"PDT2\" B=\"Unbekannt\"/>"
                           "<PFD A=\"PFD1\" C=\"1/1 Hofstück\" D=\"30000\"/><PFD A=\"PFD2\" C=\"Wald\" D=\"10000\"/>"
                           "<TSK A=\"TSK1\" B=\"Frühjahr\" E=\"PFD1\" G=\"4\" H=\"1\"><TZN A=\"1\"><PDV A=\"0006\" B=\"20000\" C=\"PDT1\"/></TZN>"
                           "<TIM A=\"2026-03-20T09:00:00\" D=\"4\"><DLV A=\"0051\" B=\"600\" C=\"DET1\"/><DLV A=\"0074\" B=\"30000\" C=\"DET1\"/></TIM></TSK>"
                           "<TSK A=\"TSK2\" B=\"Spritzung\" E=\"PFD2\" G=\"4\" H=\"1\"><TZN A=\"1\"><PDV A=\"0001\" B=\"10000\" C=\"PDT2\"/></TZN>"
                           "<TIM A=\"2026-05-02T14:00:00\" D=\"4\"><DLV A=\"0050\" B=\"8\" C=\"DET1\"/><DLV A=\"0074\" B=\"40000\" C=\"DET1\"/></TIM></TSK>"
                           "<TSK A=\"TSK3\" B=\"Geplant\" G=\"1\"/>"
                           "</ISO11783_TaskData>";
    const QString stick = dir.path() + QStringLiteral("/stick");
    writeFile(stick + QStringLiteral("/TASKDATA/TASKDATA.XML"), xml);
    bool open = false;
    // The callback reads `open` by reference, so the test can switch between refusing and allowing
    // a booking without building a new dialog.
    TTerminalImportDialog dlg(store, lists, {}, [&open](int, int, int) { return open; });
    dlg.Quelle->setText(stick);
    dlg.Einlesen->click();
    ASSERT_TRUE(dlg.Vorschau().ok) << dlg.Vorschau().error.toStdString();
    ASSERT_EQ(dlg.Grid->rowCount(), 3);
    EXPECT_EQ(dlg.Grid->item(0, TTerminalImportDialog::cHaken)->checkState(), Qt::Checked);
    // The test's own figures: 600 kg on 3 ha is 200 kg/ha, shown as 2.0 in dt.
    EXPECT_EQ(dlg.Grid->item(0, TTerminalImportDialog::cMengeHa)->text(), QStringLiteral("2.0"));   // 600 kg on 3 ha in dt
    EXPECT_EQ(dlg.Grid->item(0, TTerminalImportDialog::cEinh)->text(), QStringLiteral("dt"));
    EXPECT_EQ(dlg.Grid->item(1, TTerminalImportDialog::cHaken)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(dlg.Grid->item(1, TTerminalImportDialog::cHinweis)->text().isEmpty());

    // Row 2: field 3 and the plant protection product chosen by hand.
    auto* fieldBox = qobject_cast<QComboBox*>(dlg.Grid->cellWidget(1, TTerminalImportDialog::cSchlag));
    // The field box stores keys as "number/part" data and the product box lists plant protection
    // products with a "PSM: " prefix. Choosing both ticks the row and clears the reason it was
    // refused.
    auto* productBox = qobject_cast<QComboBox*>(dlg.Grid->cellWidget(1, TTerminalImportDialog::cProdukt));
    ASSERT_TRUE(fieldBox && productBox);
    dlg.WaehleSchlag(1, fieldBox->findData(QStringLiteral("3/1")));
    dlg.WaehleProdukt(1, productBox->findText(QStringLiteral("PSM: Fungizid Y")));
    EXPECT_EQ(dlg.Grid->item(1, TTerminalImportDialog::cHaken)->checkState(), Qt::Checked)
        << dlg.Grid->item(1, TTerminalImportDialog::cHinweis)->text().toStdString();
    EXPECT_EQ(dlg.Grid->item(1, TTerminalImportDialog::cMengeHa)->text(), QStringLiteral("2.0"));
    EXPECT_TRUE(dlg.Buchen->isEnabled());
    shot(dlg, "terminal_import.png");

    // A field open in an entry window refuses the booking.
    open = true;
    // While a field is open, BuchenKlick returns -1 with one message. Once allowed, it returns 2,
    // the number of rows booked: one operation each on fields 1/1 and 3/1. Row 0 then reads
    // "bereits gebucht" and Buchen is disabled.
    messages.clear();
    EXPECT_EQ(dlg.BuchenKlick(), -1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Eingabefenster")));
    open = false;
    EXPECT_EQ(dlg.BuchenKlick(), 2);
    const TOSchlaege* y = store.GetYear(kYear);
    EXPECT_EQ(y->at(y->FindIndex(1, 1))->Arbeiten.Count(), 1);
    EXPECT_EQ(y->at(y->FindIndex(3, 1))->Arbeiten.Count(), 1);
    EXPECT_EQ(dlg.Grid->item(0, TTerminalImportDialog::cHinweis)->text(), QStringLiteral("bereits gebucht"));
    EXPECT_FALSE(dlg.Buchen->isEnabled());

    // Read again: both are marked as booked, nothing is offered.
    dlg.Einlesen->click();
    EXPECT_TRUE(dlg.Vorschau().rows[0].booked);
    EXPECT_TRUE(dlg.Vorschau().rows[1].booked);
    EXPECT_FALSE(dlg.Buchen->isEnabled());
}

// The log XML declares one time stamp and one value. The binary log is cut by one byte, so Lesen
// fails, names the file in one message and leaves the grid empty.
TEST_F(TerminalDialogTest, ImportRefusesACutLog)
{
    const QString stick = dir.path() + QStringLiteral("/stick/TASKDATA");
    writeFile(stick + QStringLiteral("/TASKDATA.XML"),
              "<ISO11783_TaskData VersionMajor=\"4\"><TSK A=\"TSK1\" G=\"4\"><TLG A=\"TLG00001\"/></TSK></ISO11783_TaskData>");
    writeFile(stick + QStringLiteral("/TLG00001.XML"), "<TIM A=\"\" D=\"4\"><DLV A=\"0074\" B=\"\" C=\"DET1\"/></TIM>");
    TimeLogWriter w;
    w.add(QDateTime(QDate(2026, 4, 1), QTime(8, 0)), {{0, 5}});
    // left(size - 1) drops exactly the last byte of the single record.
    writeFile(stick + QStringLiteral("/TLG00001.BIN"), w.bytes.left(w.bytes.size() - 1));
    TTerminalImportDialog dlg(store, lists, {}, {});
    EXPECT_FALSE(dlg.Lesen(stick));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("TLG00001.BIN")));
    EXPECT_EQ(dlg.Grid->rowCount(), 0);
    EXPECT_FALSE(dlg.Buchen->isEnabled());
}

// The global lists are destroyed first so "Neudünger" is in no list. The hooks accept the master
// data dialog and answer yes to the one question, which is recorded.
TEST_F(TerminalDialogTest, ANewProductIsCreatedThroughTheMasterDataDialog)
{
    const QString stick = dir.path() + QStringLiteral("/stick/TASKDATA");
    writeFile(stick + QStringLiteral("/TASKDATA.XML"),
              "<ISO11783_TaskData VersionMajor=\"4\"><PDT A=\"PDT1\" B=\"Neudünger\"/><PFD A=\"P\" C=\"1/1\"/>"
              "<TSK A=\"TSK1\" E=\"P\" G=\"4\"><PAN A=\"PDT1\"/><TIM A=\"2026-04-01T08:00:00\" D=\"4\">"
              "<DLV A=\"0051\" B=\"300\" C=\"D\"/><DLV A=\"0074\" B=\"30000\" C=\"D\"/></TIM></TSK></ISO11783_TaskData>");
    DestroyHilfslisten();
    QStringList asked;
    setNeuesElementHooks([](QDialog&) { return int(QDialog::Accepted); },
                         [&asked](QWidget*, const QString& q) {
                             asked << q;
                             return true;
                         });
    {
        // The dialog lives in its own block so it is destroyed before the hooks are cleared and
        // the lists are destroyed again.
        TTerminalImportDialog dlg(store, Hilfslisten(), {}, {});
        ASSERT_TRUE(dlg.Lesen(stick));
        EXPECT_FALSE(dlg.Vorschau().rows[0].problem.isEmpty());   // not in any list yet
        auto* productBox = qobject_cast<QComboBox*>(dlg.Grid->cellWidget(0, TTerminalImportDialog::cProdukt));
        ASSERT_NE(productBox, nullptr);
        // Choosing the "new fertiliser" entry creates the product in DuengerListe, sets art 1 and
        // the master name on the row, and clears its problem.
        dlg.WaehleProdukt(0, productBox->findText(QStringLiteral("neu anlegen: Dünger…")));
        EXPECT_EQ(asked.size(), 1);
        EXPECT_GE(DuengerListe().IndexOfName(QStringLiteral("Neudünger")), 0);
        const ImportRow& row = dlg.Vorschau().rows[0];
        EXPECT_EQ(row.art, 1);
        EXPECT_EQ(row.masterName, QStringLiteral("Neudünger"));
        EXPECT_TRUE(row.problem.isEmpty()) << row.problem.toStdString();
        EXPECT_TRUE(dlg.Buchen->isEnabled());
    }
    setNeuesElementHooks({}, {});
    DestroyHilfslisten();
}

} // namespace
