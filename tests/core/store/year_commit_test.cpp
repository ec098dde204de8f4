// The multi-year commit: a fault at any step or a kill at any moment leaves every year all old or all new,
// and the store in memory equals the files once they are read again.
#include "core/base/file_io.h"
#include "core/base/program_settings.h"
#include "core/store/file_commit.h"
#include "core/store/multi_year_store.h"
#include "core/store/year_files.h"
#include "store_test_util.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <unistd.h>

using namespace kw;
using kw::test::readBytes;
using kw::test::RecordingCallbacks;
using kw::test::writeBytes;

namespace {

// Three years are saved as the old state; kNewYear exists only after changeYears, so four loaded
// years mean the new state.
const std::vector<int> kYears{2005, 2006, 2007};
const int kNewYear = 2008;

// Builds field nr with area 2.5 + nr, three occupied operations (first aGRD, then two aPFS) with
// amounts 1.5, 3 and 4.5, and one parcel share of the field's area.
std::unique_ptr<TSchlag5> makeField(int nr, int year, const QString& name)
{
    auto f = std::make_unique<TSchlag5>(nr, year, 1);
    f->setName(name);
    f->setFlaeche(2.5 + nr);
    for (int k = 0; k < 3; ++k) {
        auto op = std::make_unique<toArb>(k == 0 ? aGRD : aPFS, false, 1, nr, year);
        op->setBelegt(true);
        op->setBezeichnung(QStringLiteral("Mittel %1").arg(k));
        op->setMenge(1.5 * (k + 1));
        f->Arbeiten.Add(std::move(op));
    }
    auto share = std::make_unique<toFlur>(year, 1, nr);
    share->setFlaeche(2.5 + nr);
    f->Fluren.Add(std::move(share));
    return f;
}

std::unique_ptr<TOSchlaege> makeYear(int year)
{
    auto y = std::make_unique<TOSchlaege>();
    y->Jahr = year;
    for (int nr = 1; nr <= 3; ++nr)
        y->Add(makeField(nr, year, QStringLiteral("Schlag %1").arg(nr)));
    y->AllOperations();
    y->AllParcels();
    return y;
}

// The change a multi-year write makes: prices in every existing year, a field removed in one, a new year.
void changeYears(tGesamt_Schlagdaten& store)
{
    // Sets each price to Menge * 10 + year, e.g. 1.5 * 10 + 2005 = 2020, which changes only the
    // operations files of 2005 and 2007; 2006 also loses its second field, changing all three of
    // its files.
    for (int year : kYears) {
        TOSchlaege* y = store.GetYear(year);
        for (const auto& f : *y)
            for (const auto& op : f->Arbeiten)
                op->setPreis(op->Menge() * 10 + year);
    }
    store.GetYear(2006)->RemoveAt(1);
    store.AddYear(makeYear(kNewYear));
}

using Files = std::map<QString, QByteArray>;


// Hidden files are listed too, so nothing left in the folder escapes the comparison.
Files filesOf(const QString& dir)
{
    Files out;
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        out[name] = readBytes(QDir(dir).filePath(name));
    return out;
}

// Computes from memory the bytes each year's three files should hold, under the names used on
// disk, so the result can be compared with filesOf.
Files yearBytes(tGesamt_Schlagdaten& store)
{
    Files out;
    for (int i = 0; i < store.YearCount(); ++i) {
        TOSchlaege* y = store.yearAt(i);
        const YearFileBytes b = YearFileContents(*y);
        out[FieldsFileName(y->Jahr)] = b.fields;
        out[OperationsFileName(y->Jahr)] = b.operations;
        out[ParcelsFileName(y->Jahr)] = b.parcels;
    }
    return out;
}

// Prepares a data folder with the three old years and returns the old and the new file contents.
struct Fixture {
    Files oldFiles, newFiles;

    // The new contents are only computed, not saved, so the folder holds the nine old files when
    // prepare returns.
    void prepare(const QString& dir)
    {
        RecordingCallbacks cb;
        tGesamt_Schlagdaten store(&cb);
        store.setDataDir(dir);
        for (int year : kYears)
            store.AddYear(makeYear(year));
        ASSERT_TRUE(store.SaveAll());
        oldFiles = filesOf(dir);
        changeYears(store);
        newFiles = yearBytes(store);
    }
};

class YearCommitTest : public testing::Test {
protected:
    void SetUp() override
    {
        resetProgramSettings();
        // With backups off no .bak files appear, which would break the exact file count of
        // expectConsistent; OnlyChangedFilesAreWritten turns them on.
        programSettings().Bak = false;
        resetBackups();
        fixture.prepare(dir.path());
        // Three years of three files give 9 old files; adding 2008 gives 12 new ones.
        ASSERT_EQ(fixture.oldFiles.size(), 9u);
        ASSERT_EQ(fixture.newFiles.size(), 12u);
    }
    void TearDown() override
    {
        // The hook is global; clearing it here keeps a failed assertion from leaving it active for
        // the next test.
        setCommitFaultHook({});
        resetProgramSettings();
    }

    // Empties the folder and writes back the nine old files, so every loop iteration starts from
    // the same state.
    void restoreOld()
    {
        QDir d(dir.path());
        for (const QString& name : d.entryList(QDir::Files | QDir::Hidden))
            d.remove(name);
        for (const auto& [name, bytes] : fixture.oldFiles)
            writeBytes(d.filePath(name), bytes);
    }

    // Every year's files are all old or all new, and nothing of the commit is left over.
    void expectConsistent(bool wantNew, const std::string& where)
    {
        const Files now = filesOf(dir.path());
        const Files& want = wantNew ? fixture.newFiles : fixture.oldFiles;
        // Equal counts mean no extra file, so anything the commit leaves behind fails here.
        EXPECT_EQ(now.size(), want.size()) << where;
        for (const auto& [name, bytes] : want) {
            auto it = now.find(name);
            ASSERT_NE(it, now.end()) << where << " missing " << name.toStdString();
            EXPECT_TRUE(it->second == bytes) << where << " " << name.toStdString() << (wantNew ? " not new" : " not old");
        }
    }

    QTemporaryDir dir;
    Fixture fixture;
};

struct StepCall {
    CommitStep step;
    QString name;
};

// Runs one complete commit with a hook that only records each step and file name, returning false
// so no step fails; the length and order of the list drive the fault and kill tests. It leaves the
// folder in the new state.
std::vector<StepCall> recordSteps(const QString& dir)
{
    std::vector<StepCall> calls;
    setCommitFaultHook([&](CommitStep s, const QString& n) {
        calls.push_back({s, n});
        return false;
    });
    RecordingCallbacks cb;
    tGesamt_Schlagdaten store(&cb);
    store.setDataDir(dir);
    store.LoadAll();
    changeYears(store);
    std::vector<int> years = kYears;
    years.push_back(kNewYear);
    EXPECT_TRUE(store.SaveYears(years));
    setCommitFaultHook({});
    return calls;
}

} // namespace

TEST_F(YearCommitTest, CommitWritesEveryYearAndMemoryEqualsDisk)
{
    const auto calls = recordSteps(dir.path());
    expectConsistent(true, "after commit");
    // Unchanged files are not written: 2005 and 2007 changed only their operations.
    QStringList writes;
    for (const auto& c : calls)
        if (c.step == CommitStep::WriteTemp)
            writes << c.name;
    // Temporary files are written year by year in ascending order, and within a year fields,
    // operations, parcels.
    EXPECT_EQ(writes, (QStringList{OperationsFileName(2005), FieldsFileName(2006), OperationsFileName(2006), ParcelsFileName(2006),
                                   OperationsFileName(2007), FieldsFileName(2008), OperationsFileName(2008), ParcelsFileName(2008)}));
    RecordingCallbacks cb;
    tGesamt_Schlagdaten again(&cb);
    again.setDataDir(dir.path());
    ASSERT_EQ(again.LoadAll(), 4);
    EXPECT_TRUE(yearBytes(again) == fixture.newFiles);
}

TEST_F(YearCommitTest, AFaultAtAnyStepLeavesAllYearsOldOrAllNew)
{
    const auto calls = recordSteps(dir.path());
    // More than 20 steps means the loop below covers many distinct points of the commit.
    ASSERT_GT(calls.size(), 20u);
    for (std::size_t k = 0; k < calls.size(); ++k) {
        restoreOld();
        const std::string where = "fault at step " + std::to_string(k) + " (" + calls[k].name.toStdString() + ")";
        std::size_t n = 0;
        // n counts hook calls, so exactly the k-th step reports a fault and every other step goes
        // ahead.
        setCommitFaultHook([&](CommitStep, const QString&) { return n++ == k; });
        RecordingCallbacks cb;
        tGesamt_Schlagdaten store(&cb);
        store.setDataDir(dir.path());
        ASSERT_EQ(store.LoadAll(), 3);
        changeYears(store);
        // A failed save must leave ChangeCount unchanged, so its value is taken before.
        const quint64 before = store.ChangeCount();
        const bool ok = store.SaveYears({2005, 2006, 2007, kNewYear});
        setCommitFaultHook({});
        // Tidying up after the swap may fail without undoing the commit.
        const bool afterSwap = calls[k].step == CommitStep::RemoveList || calls[k].step == CommitStep::RemoveOld;
        EXPECT_EQ(ok, afterSwap) << where;
        if (!ok) {
            ASSERT_EQ(cb.errors.size(), 1) << where;
            // Exactly one error, whose text starts with the message for saving a harvest year.
            EXPECT_TRUE(cb.errors[0].startsWith(QStringLiteral("Fehler beim Speichern des Erntejahres 20"))) << where;
            EXPECT_EQ(store.ChangeCount(), before) << where;
            expectConsistent(false, where);
            // The years stay changed in memory; the next save writes them.
            ASSERT_TRUE(store.SaveYears({2005, 2006, 2007, kNewYear})) << where;
        } else {
            // A left-over old file or list is cleared at the next start.
            RecordingCallbacks cb2;
            tGesamt_Schlagdaten next(&cb2);
            next.setDataDir(dir.path());
            next.LoadAll();
        }
        // Both branches must end with exactly the new files: a retried save after an early fault,
        // or recovery after a late one.
        expectConsistent(true, where + " then saved");
    }
}

// Variant 0 marks 2007 unreadable, variant 1 asks for 1999, which the store does not hold; either
// refuses every year of the commit and leaves all nine old files.
TEST_F(YearCommitTest, AnUnreadableOrMissingYearRefusesTheWholeCommit)
{
    for (int variant = 0; variant < 2; ++variant) {
        restoreOld();
        RecordingCallbacks cb;
        tGesamt_Schlagdaten store(&cb);
        store.setDataDir(dir.path());
        store.LoadAll();
        changeYears(store);
        std::vector<int> years{2005, 2006, 2007};
        if (variant == 0)
            store.GetYear(2007)->MarkUnreadable();
        else
            years.push_back(1999);
        EXPECT_FALSE(store.SaveYears(years));
        if (variant == 0) {
            EXPECT_FALSE(store.SaveAll());
        }
        // Variant 0 gets one error from SaveYears and one from SaveAll, which also refuses the
        // unreadable year.
        EXPECT_EQ(cb.errors.size(), variant == 0 ? 2 : 1);
        expectConsistent(false, "variant " + std::to_string(variant));
    }
}

TEST_F(YearCommitTest, OnlyChangedFilesAreWritten)
{
    // With backups on, a .bak copy appears only for a file that is actually written.
    programSettings().Bak = true;
    RecordingCallbacks cb;
    tGesamt_Schlagdaten store(&cb);
    store.setDataDir(dir.path());
    store.LoadAll();
    std::vector<QString> written;
    setCommitFaultHook([&](CommitStep s, const QString& n) {
        if (s == CommitStep::WriteTemp)
            written.push_back(n);
        return false;
    });
    const quint64 c0 = store.ChangeCount();
    // Straight after loading every file already matches memory, so nothing is written.
    ASSERT_TRUE(store.SaveAll());
    EXPECT_TRUE(written.empty());
    EXPECT_EQ(store.ChangeCount(), c0) << "a save that changes nothing is no change";
    // Changing one amount in 2006 makes only that year's operations file differ.
    store.GetYear(2006)->at(0)->Arbeiten[1]->setMenge(7);
    ASSERT_TRUE(store.SaveYears({2005, 2006, 2007}));
    EXPECT_EQ(written, std::vector<QString>{OperationsFileName(2006)});
    EXPECT_GT(store.ChangeCount(), c0);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("Arbeiten2006.bak"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("Schlaege2006.bak"))));
    // No file matching *.kw* and no commit list remains after a successful commit.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.kw*"), QLatin1String(kCommitListName)}, QDir::Files).size(), 0);
}

TEST_F(YearCommitTest, ChangeCountMovesOnEveryChange)
{
    // Each step below must raise ChangeCount strictly: loading, removing a field, splitting and
    // undoing it, a collective line, a save, NoteChange, and adding and deleting a year.
    RecordingCallbacks cb;
    tGesamt_Schlagdaten store(&cb);
    store.setDataDir(dir.path());
    quint64 last = store.ChangeCount();
    auto moved = [&](const char* what) {
        EXPECT_GT(store.ChangeCount(), last) << what;
        last = store.ChangeCount();
    };
    store.LoadAll();
    moved("load");
    TOSchlaege* y = store.GetYear(2005);
    y->RemoveAt(0);
    moved("remove field");
    y->Split(y->at(0), 1, 1);
    moved("split");
    y->UndoSplit(0, 1, 2);
    moved("undo split");
    y->InsertCollectiveLine(y->at(0)->SchlagNr(), 1, std::make_unique<toArb>(aSON, false, 1, y->at(0)->SchlagNr(), 2005), aSON);
    moved("collective line");
    store.SaveYear(2005);
    moved("save");
    store.NoteChange();
    moved("note");
    store.AddYear(makeYear(2010));
    moved("add year");
    // DeleteYear asks first; the queued true answers yes, where an empty queue would answer no.
    cb.answers = {true};
    int year = 2010;
    store.DeleteYear(year);
    moved("delete year");
}

TEST_F(YearCommitTest, RecoveryFinishesAForwardListAndUndoesARollbackList)
{
    QDir d(dir.path());
    const QByteArray oldOps = fixture.oldFiles[OperationsFileName(2005)];
    const QByteArray newOps = fixture.newFiles[OperationsFileName(2005)];
    const QByteArray newFields = fixture.newFiles[FieldsFileName(2005)];
    const QByteArray oldFields = fixture.oldFiles[FieldsFileName(2005)];
    // Each case builds by hand what a commit interrupted during the swap leaves for 2005: a list
    // in mode VOR or ZURUECK naming the fields and operations files with = and a new
    // Fluren2099.dat with +, the staged new files, and the fields file either already swapped in
    // or still staged. VOR must end all new, ZURUECK all old with Fluren2099.dat absent.
    struct Case {
        const char* mode;
        bool fieldsMovedIn; // fields file already swapped, operations still as temporary
        bool wantNew;
    } cases[] = {{"VOR", true, true}, {"VOR", false, true}, {"ZURUECK", true, false}, {"ZURUECK", false, false}};
    for (const Case& c : cases) {
        restoreOld();
        const QString fields = d.filePath(FieldsFileName(2005));
        const QString ops = d.filePath(OperationsFileName(2005));
        // Swapped in means the old fields file sits under kCommitOldSuffix and the new one under
        // the real name; otherwise the new one waits under kCommitNewSuffix.
        if (c.fieldsMovedIn) {
            QFile::rename(fields, fields + QLatin1String(kCommitOldSuffix));
            writeBytes(fields, newFields);
        } else {
            writeBytes(fields + QLatin1String(kCommitNewSuffix), newFields);
        }
        writeBytes(ops + QLatin1String(kCommitNewSuffix), newOps);
        writeBytes(d.filePath(QStringLiteral("Fluren2099.dat") + QLatin1String(kCommitNewSuffix)), "V5.0.0");
        writeBytes(d.filePath(QLatin1String(kCommitListName)),
                   QByteArray("KW-SCHREIBVORGANG 1\n") + c.mode + "\n= Schlaege2005.dat\n= Arbeiten2005.dat\n+ Fluren2099.dat\n");
        RecordingCallbacks cb;
        tGesamt_Schlagdaten store(&cb);
        store.setDataDir(dir.path());
        store.LoadAll();
        const std::string where = std::string(c.mode) + (c.fieldsMovedIn ? " moved" : " staged");
        EXPECT_TRUE(cb.errors.isEmpty()) << where;
        EXPECT_TRUE(readBytes(fields) == (c.wantNew ? newFields : oldFields)) << where;
        EXPECT_TRUE(readBytes(ops) == (c.wantNew ? newOps : oldOps)) << where;
        EXPECT_EQ(QFileInfo::exists(d.filePath(QStringLiteral("Fluren2099.dat"))), c.wantNew) << where;
        // Recovery leaves no commit file and no list behind.
        EXPECT_EQ(d.entryList({QStringLiteral("*.kw*"), QLatin1String(kCommitListName)}, QDir::Files).size(), 0) << where;
        // The store loaded after recovery must match the recovered fields file.
        EXPECT_TRUE(yearBytes(store)[FieldsFileName(2005)] == readBytes(fields)) << where;
        QFile::remove(d.filePath(QStringLiteral("Fluren2099.dat")));
    }
}

TEST_F(YearCommitTest, ADamagedListIsNotExecutedAndItsYearsAreNotSavedOver)
{
    QDir d(dir.path());
    const QString stray = d.filePath(FieldsFileName(2005) + QLatin1String(kCommitNewSuffix));
    // One list names a path outside the data folder through ../, the other lacks the header line;
    // neither may be executed.
    for (const QByteArray& list : {QByteArray("KW-SCHREIBVORGANG 1\nVOR\n= ../Schlaege2005.dat\n"), QByteArray("Unsinn\n")}) {
        restoreOld();
        writeBytes(stray, "V5.0.0");
        writeBytes(d.filePath(QLatin1String(kCommitListName)), list);
        RecordingCallbacks cb;
        tGesamt_Schlagdaten store(&cb);
        store.setDataDir(dir.path());
        EXPECT_EQ(store.LoadAll(), 3);
        ASSERT_EQ(cb.errors.size(), 1);
        EXPECT_TRUE(cb.errors[0].contains(QLatin1String(kCommitListName)));
        EXPECT_TRUE(QFileInfo::exists(stray)) << "nothing of a doubtful commit is thrown away";
        // While the list stays unresolved, saving is refused, here for 2006.
        EXPECT_FALSE(store.SaveYear(2006));
        QFile::remove(stray);
        QFile::remove(d.filePath(QLatin1String(kCommitListName)));
        // After removing the stray file and the list, the folder must hold exactly the old files.
        expectConsistent(false, list.toStdString());
    }
}

// Run by KilledMidCommit in a child process: commits the change and kills itself at the given step.
TEST(YearCommitChild, CommitAndDie)
{
    // The variable is set only by the parent test, so in a normal run this test skips itself.
    const QString dir = qEnvironmentVariable("KW_COMMIT_CHILD_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "only as child of KilledMidCommit";
    const int killAt = qEnvironmentVariableIntValue("KW_COMMIT_CHILD_KILL");
    resetProgramSettings();
    programSettings().Bak = false;
    int n = 0;
    // SIGKILL cannot be caught, so the process dies at step killAt with no destructor or handler
    // running, and the files stay as they are at that point.
    setCommitFaultHook([&](CommitStep, const QString&) {
        if (n++ == killAt)
            ::kill(::getpid(), SIGKILL);
        return false;
    });
    RecordingCallbacks cb;
    tGesamt_Schlagdaten store(&cb);
    store.setDataDir(dir);
    store.LoadAll();
    changeYears(store);
    store.SaveYears({2005, 2006, 2007, kNewYear});
    setCommitFaultHook({});
}

TEST_F(YearCommitTest, KilledMidCommitEveryYearIsAllOldOrAllNew)
{
    const std::size_t steps = recordSteps(dir.path()).size();
    int sawOld = 0, sawNew = 0;
    // k runs one past the last step: each k below steps kills the child at step k, and k equal to
    // steps lets the commit finish and the child exit normally.
    for (std::size_t k = 0; k <= steps; ++k) {
        restoreOld();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KW_COMMIT_CHILD_DIR"), dir.path());
        env.insert(QStringLiteral("KW_COMMIT_CHILD_KILL"), QString::number(k));
        child.setProcessEnvironment(env);
        // The child is this same test binary, filtered to CommitAndDie.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=YearCommitChild.CommitAndDie")});
        ASSERT_TRUE(child.waitForFinished(60000));
        const std::string where = "killed at step " + std::to_string(k);
        EXPECT_EQ(child.exitStatus(), k < steps ? QProcess::CrashExit : QProcess::NormalExit) << where;
        RecordingCallbacks cb;
        tGesamt_Schlagdaten store(&cb);
        store.setDataDir(dir.path());
        // LoadAll in the parent must recover whatever the killed child left, without any error.
        const int years = store.LoadAll();
        EXPECT_TRUE(cb.errors.isEmpty()) << where;
        // Four years loaded means 2008 exists, so every file must be new; three means all must be
        // old.
        const bool isNew = years == 4;
        (isNew ? sawNew : sawOld)++;
        expectConsistent(isNew, where);
        // Besides the files, the years in memory must match them byte for byte.
        EXPECT_TRUE(yearBytes(store) == filesOf(dir.path())) << where << ": memory differs from disk";
    }
    EXPECT_GT(sawOld, 0);
    // At least one kill early in the commit must leave the old state, and besides the
    // uninterrupted run at least one kill must already yield the new state.
    EXPECT_GT(sawNew, 1);
}
