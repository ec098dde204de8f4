/*
 * The farm-gate nutrient balance window and how it is opened: a TDVBilanz is shown for a period
 * picked in two combo boxes, is computed from the field store, read from or saved to the data
 * directory, and edited row by row through dialogs that replace one source list before totals are
 * recalculated with Aufrechnen. Every change ends in refresh, which rewrites all controls from the
 * balance. The registered "hoftor" entry first tries an external library and only then opens the
 * built-in window, and raiseExisting keeps at most one such window per opening.
 */
#include "gui/fertiliser/duengeverordnung.h"
#include "core/base/number_text.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/user_message.h"
#include "core/base/utils.h"
#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/controls/num_edit.h"
#include "gui/fertiliser/dv_dialogs.h"
#include "gui/fertiliser/tierausscheidungen.h"
#include "gui/shell/haupt.h"
#include "report/balance_tables.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace kw {

// Function-local static built on first call and shared by every window opened through openBalance,
// so its values outlive a closed window.
TDVBilanz& programFarmBalance()
{
    static TDVBilanz b;
    return b;
}

// Builds the header, grid and sums, then restores the period stored in the balance when its year
// is in the store's list; otherwise it selects the latest year starting in January.
TDuengeverordnung::TDuengeverordnung(tGesamt_Schlagdaten& store, TDVBilanz& bilanz, QWidget* parent)
    : MdiChild(parent), m_store(store), m_b(bilanz)
{
    setObjectName(QStringLiteral("Duengeverordnung"));
    const ProgramSettings& s = programSettings();
    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("Betrieb: ") + s.BetriebName, this), 0, 0, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("Betrieb-Nr. ") + s.BetriebNummer, this), 0, 3, 1, 2);
    head->addWidget(new QLabel(QStringLiteral("Bilanzzeitraum"), this), 1, 0);
    StartBox = new QComboBox(this);
    StartBox->setObjectName(QStringLiteral("StartBox"));
    // Index 0 stands for a period starting 1 January and index 1 for one starting 1 July;
    // periodChanged and the restore below map them to StartMonat 1 and 7.
    StartBox->addItems({QStringLiteral("1.1"), QStringLiteral("1.7")});
    head->addWidget(StartBox, 1, 1);
    JahrBox = new QComboBox(this);
    JahrBox->setObjectName(QStringLiteral("JahrBox"));
    QStringList years;
    store.YearList(years);
    // Four-digit year strings sort like numbers, so the last item is the latest year, which is the
    // default below.
    years.sort();
    JahrBox->addItems(years);
    head->addWidget(JahrBox, 1, 2);
    EndeEdit = new QLineEdit(this);
    EndeEdit->setReadOnly(true);
    EndeEdit->setMaximumWidth(100);
    head->addWidget(EndeEdit, 1, 3);
    Berechnen = new QPushButton(QStringLiteral("Berechnen"), this);
    Einlesen = new QPushButton(QStringLiteral("Einlesen"), this);
    head->addWidget(Berechnen, 1, 4);
    head->addWidget(Einlesen, 1, 5);
    DatumLabel = new QLabel(this);
    head->addWidget(DatumLabel, 0, 5);
    head->addWidget(new QLabel(QStringLiteral("je Jahr und ha genutzte LF :"), this), 2, 0, 1, 2);
    FlaecheEdit = new TNumEdit(this);
    FlaecheEdit->setObjectName(QStringLiteral("FlaecheEdit"));
    FlaecheEdit->SetNachkomma(2);
    FlaecheEdit->setMaximumWidth(100);
    head->addWidget(FlaecheEdit, 2, 2);

    Grid = new TExStringgrid(this);
    Grid->setObjectName(QStringLiteral("BilanzGrid"));
    Grid->SetColCount(5);
    Grid->SetFixedRows(1);
    // One fixed header row plus one row per balance line, so balance line r sits in grid row r +
    // 1, which openRow undoes.
    Grid->SetRowCount(kDVRowCount + 1);
    Grid->SetOptions(goRowSelect);
    Grid->SetOptions2(0);
    const QStringList heads{QString(), QString(), QStringLiteral("N   "), QStringLiteral("P2O5 "), QStringLiteral("K2O  ")};
    for (int c = 0; c < 5; ++c) {
        Grid->SetCells(c, 0, heads[c]);
        // Column 0 holds the line caption, column 1 the [+]/[-] marker, and columns 2 to 4 hold N,
        // P2O5 and K2O.
        Grid->SetColWidths(c, c == 0 ? 250 : c == 1 ? 36 : 80);
        if (c >= 2)
            Grid->SetColAlignment(c, caRight);
    }

    auto* sums = new QGroupBox(QStringLiteral("Überhang/Defizit Betrieb"), this);
    auto* sl = new QGridLayout(sums);
    const char* const names[3] = {"N", "P2O5", "K2O"};
    for (int i = 0; i < 3; ++i) {
        sl->addWidget(new QLabel(QString::fromLatin1(names[i]), sums), 0, i + 1, Qt::AlignRight);
        Saldo[i] = new QLineEdit(sums);
        SaldoHa[i] = new QLineEdit(sums);
        for (QLineEdit* e : {Saldo[i], SaldoHa[i]}) {
            e->setReadOnly(true);
            e->setAlignment(Qt::AlignRight);
            e->setMaximumWidth(90);
        }
        sl->addWidget(Saldo[i], 1, i + 1);
        sl->addWidget(SaldoHa[i], 2, i + 1);
    }
    sl->addWidget(new QLabel(QStringLiteral("kg"), sums), 1, 0);
    sl->addWidget(new QLabel(QStringLiteral("kg/ha"), sums), 2, 0);
    sl->addWidget(new QLabel(QStringLiteral("aus organischem Dünger"), sums), 3, 0);
    Organisch = new QLineEdit(sums);
    Organisch->setReadOnly(true);
    Organisch->setAlignment(Qt::AlignRight);
    Organisch->setMaximumWidth(90);
    sl->addWidget(Organisch, 3, 1);
    sl->addWidget(new QLabel(QStringLiteral("kg N/ha"), sums), 3, 2);

    auto* v = new QVBoxLayout(this);
    v->addLayout(head);
    v->addWidget(Grid, 1);
    v->addWidget(sums);

    Popup = new QMenu(this);
    Popup->addAction(QStringLiteral("Feld-Stall"), this, [this] { feldStall(); });
    Popup->addAction(QStringLiteral("Lesen"), this, [this] { einlesen(); });
    Popup->addAction(QStringLiteral("Speichern"), this, [this] { speichern(); });
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { Popup->popup(Grid->mapToGlobal(p)); });
    connect(Grid, &TExCustomStringgrid::DblClick, this, [this](int, int row) { openRow(row); });
    connect(Berechnen, &QPushButton::clicked, this, [this] { berechnen(); });
    connect(Einlesen, &QPushButton::clicked, this, [this] { einlesen(); });
    connect(StartBox, &QComboBox::currentIndexChanged, this, [this] { periodChanged(); });
    connect(JahrBox, &QComboBox::currentIndexChanged, this, [this] { periodChanged(); });
    // A negative area is refused and the edit is reset to the stored area; an unchanged value does
    // nothing, so it is not marked as modified.
    connect(FlaecheEdit, &TNumEdit::WertChanged, this, [this](double w) {
        if (w < 0) {
            showUserMessage(MessageKind::Error, QStringLiteral("Negative Werte sind nicht zulässig."));
            FlaecheEdit->SetWert(m_b.Flaeche);
            return;
        }
        if (w != m_b.Flaeche) {
            m_b.Flaeche = w;
            setModified(true);
            refresh();
        }
    });

    {
        // Blocking both boxes keeps their index changes from running periodChanged before the
        // balance is set; it runs once explicitly at the end. With an empty year list the balance
        // keeps its period.
        QSignalBlocker a(StartBox), b(JahrBox);
        if (m_b.Jahr != 0 && years.contains(QString::number(m_b.Jahr))) {
            StartBox->setCurrentIndex(m_b.StartMonat == 7 ? 1 : 0);
            JahrBox->setCurrentText(QString::number(m_b.Jahr));
        } else if (!years.isEmpty()) {
            JahrBox->setCurrentIndex(int(years.size()) - 1);
            m_b.Jahr = JahrBox->currentText().toInt();
            m_b.StartMonat = 1;
        }
    }
    // A zero date means the balance was never dated, so it gets today's date.
    if (m_b.Datum == 0)
        m_b.Datum = DateToDouble(today());
    resize(640, 560);
    periodChanged();
}

// Once feldStall has run, the title stays "Feld-Stall-Bilanz" regardless of the period.
QString TDuengeverordnung::captionText() const
{
    if (m_feldStall)
        return QStringLiteral("Feld-Stall-Bilanz");
    return QStringLiteral("Hoftor-Bilanz – ") + m_b.Caption();
}

void TDuengeverordnung::periodChanged()
{
    const int jahr = JahrBox->currentText().toInt();
    const int start = StartBox->currentIndex() == 1 ? 7 : 1;
    if (jahr != m_b.Jahr || start != m_b.StartMonat) {
        m_b.Jahr = jahr;
        m_b.StartMonat = start;
    }
    // End of the period: a July start in 2023 gives "30.6.2024", a January start in 2023 gives
    // "31.12.2023".
    EndeEdit->setText(start == 7 ? QStringLiteral("30.6.%1").arg(jahr + 1) : QStringLiteral("31.12.%1").arg(jahr));
    // Reading is offered only when a saved balance exists for this start month and year.
    Einlesen->setEnabled(DVBilanzExists(programSettings().DatenDir, start, jahr));
    refresh();
}

void TDuengeverordnung::setModified(bool on)
{
    // Emits on every call, even when the flag does not change.
    m_modified = on;
    Q_EMIT unsavedChangesChanged(on);
}

// Rewrites every control from the balance; both the widget and its MDI sub-window get the caption,
// since it changes with the period.
void TDuengeverordnung::refresh()
{
    setWindowTitle(captionText());
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->setWindowTitle(windowTitle());
    DatumLabel->setText(QStringLiteral("Datum ") + DoubleToDate(m_b.Datum).toString(QStringLiteral("dd.MM.yyyy")));
    {
        // Blocked so writing the stored area does not go back through the WertChanged handler.
        QSignalBlocker block(FlaecheEdit);
        FlaecheEdit->SetWert(m_b.Flaeche);
    }
    for (int i = 0; i < kDVRowCount; ++i) {
        const DVTotals& z = m_b.Zeilen[std::size_t(i)];
        // These three lines hold only N, so their P2O5 and K2O cells stay blank; lines with index
        // below 8 show "[+]", the rest "[-]".
        const bool nOnly = i == rStallLager || i == rAusbringung || i == rNBindung;
        Grid->SetRows(i + 1, {DVRowCaption(i), i < 8 ? QStringLiteral("[+]") : QStringLiteral("[-]"),
                              ZahlFormat("%5.0f", z.N).trimmed(),
                              nOnly ? QString() : ZahlFormat("%5.0f", z.P2O5).trimmed(),
                              nOnly ? QString() : ZahlFormat("%5.0f", z.K2O).trimmed()});
    }
    const double s[3] = {m_b.Saldo.N, m_b.Saldo.P2O5, m_b.Saldo.K2O};
    const auto perHa = m_b.SaldoJeHa();
    // When SaldoJeHa gives no value, the per-hectare fields are cleared rather than showing 0.
    const double h[3] = {perHa ? perHa->N : 0, perHa ? perHa->P2O5 : 0, perHa ? perHa->K2O : 0};
    for (int i = 0; i < 3; ++i) {
        Saldo[i]->setText(ZahlFormat("%5.0f", s[i]).trimmed());
        SaldoHa[i]->setText(perHa ? ZahlFormat("%5.0f", h[i]).trimmed() : QString());
    }
    const auto org = m_b.AusOrganischemDuenger();
    Organisch->setText(org ? ZahlFormat("%5.0f", *org).trimmed() : QString());
}

// Dates the balance today, computes it from the store and crop list and marks it modified;
// messages appear only after refresh, so the new figures are already shown behind them.
void TDuengeverordnung::berechnen()
{
    BalanceMessages messages;
    m_b.Datum = DateToDouble(today());
    m_b.Berechnen(m_store, FruchtListe(), &messages);
    setModified(true);
    refresh();
    for (const auto& m : messages)
        showUserMessage(m.kind, m.text);
}

bool TDuengeverordnung::einlesen()
{
    QStringList problems;
    const bool ok = m_b.Einlesen(programSettings().DatenDir, &problems);
    // Refreshes whatever the result; problems are a warning when reading succeeded and an error
    // when it failed, and only a successful read clears the modified flag.
    refresh();
    if (!problems.isEmpty())
        showUserMessage(ok ? MessageKind::Warning : MessageKind::Error, problems.join(QLatin1Char('\n')));
    if (ok)
        setModified(false);
    return ok;
}

bool TDuengeverordnung::speichern()
{
    QString error;
    if (!m_b.Speichern(programSettings().DatenDir, &error)) {
        showUserMessage(MessageKind::Error, QStringLiteral("Die Düngebilanz konnte nicht gespeichert werden: ") + error);
        return false;
    }
    setModified(false);
    // The period just saved can now be read back, so reading is enabled without asking
    // DVBilanzExists again.
    Einlesen->setEnabled(true);
    return true;
}

void TDuengeverordnung::feldStall()
{
    m_feldStall = true;
    // Recomputes the totals from the lists; the caption switch comes from m_feldStall in refresh.
    m_b.Aufrechnen();
    refresh();
}

void TDuengeverordnung::openRow(int row)
{
    // Grid rows are one ahead of balance lines; the header row and rows past the last line are
    // ignored.
    const int r = row - 1;
    if (r < 0 || r >= kDVRowCount)
        return;
    if (r == rAnfall) {
        DVListe table;
        QStringList problems;
        // Loading problems are shown as a warning, but the dialog still opens with whatever table
        // was filled.
        LoadTierausscheidung(programSettings().HilfslistenDir, table, &problems);
        if (!problems.isEmpty())
            showUserMessage(MessageKind::Warning, problems.join(QLatin1Char('\n')));
        // Accepting replaces both the slurry and the manure list before the totals are
        // recalculated.
        TWDAnfall dlg(m_b.Listen[dvAnfallGuelle], m_b.Listen[dvAnfallMist], table, this);
        if (dlg.exec() == QDialog::Accepted) {
            m_b.Listen[dvAnfallGuelle] = dlg.Guelle;
            m_b.Listen[dvAnfallMist] = dlg.Mist;
            m_b.Aufrechnen();
            setModified(true);
            refresh();
        }
        return;
    }
    if (r == rStallLager || r == rAusbringung) {
        // The loss dialog works on the balance itself; its result is not checked here and the
        // modified flag is not set.
        TDVVerluste dlg(m_b, r == rStallLager, this);
        dlg.exec();
        return;
    }
    // Every other line maps to one source list; only an accepted dialog replaces that list and
    // recalculates.
    const int list = DVRowList(r);
    TDVListe dlg(DVRowCaption(r), m_b.Listen[std::size_t(list)], this);
    if (dlg.exec() == QDialog::Accepted) {
        m_b.Listen[std::size_t(list)] = dlg.Liste;
        m_b.Aufrechnen();
        setModified(true);
        refresh();
    }
}

void TDuengeverordnung::printDocument(bool preview)
{
    QString error;
    // Mode 1 previews and 0 prints; a failure without error text shows no message.
    if (!PrintTitledTables(preview ? 1 : 0, FarmBalanceTables(m_b), this, &error) && !error.isEmpty())
        showUserMessage(MessageKind::Warning, error);
}

void TDuengeverordnung::closeEvent(QCloseEvent* ev)
{
    // m_closeConfirmed lets a close that was already confirmed pass again without a second
    // question.
    if (m_closeConfirmed || !m_modified) {
        ev->accept();
        return;
    }
    const MessageResult r = showUserMessage(MessageKind::Confirmation, QStringLiteral("Düngebilanz abspeichern?"),
                                            MessageButtons::YesNoCancel);
    // Cancel, or Yes followed by a failed save, keeps the window open; No closes without saving.
    if (r == MessageResult::Cancel || (r == MessageResult::Yes && !speichern())) {
        ev->ignore();
        return;
    }
    m_closeConfirmed = true;
    setModified(false);
    ev->accept();
}

// Looks for DVEXTERN with the platform's library suffix beside the executable; returns an empty
// path when there is no application directory or no regular file there.
QString dvExternPath()
{
#if defined(Q_OS_WIN)
    const QString suffix = QStringLiteral(".dll");
#elif defined(Q_OS_MACOS)
    const QString suffix = QStringLiteral(".dylib");
#else
    const QString suffix = QStringLiteral(".so");
#endif
    const QString dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty())
        return QString();
    const QFileInfo fi(QDir(dir).absoluteFilePath(QStringLiteral("DVEXTERN") + suffix));
    return fi.isFile() ? fi.absoluteFilePath() : QString();
}

// Loads the library, resolves "Duengeverordnung" as a function without arguments, calls it
// synchronously and unloads the library afterwards. A missing file, a failed load or a missing
// symbol give false, the last two with a log entry, so the caller falls back to the built-in
// window.
bool runDvExtern()
{
    const QString path = dvExternPath();
    if (path.isEmpty())
        return false;
    QLibrary lib(path);
    if (!lib.load()) {
        LogError(QStringLiteral("[Dünger Betriebsbilanz] ") + path + QStringLiteral(" : ") + lib.errorString());
        return false;
    }
    using Fn = void (*)();
    auto fn = reinterpret_cast<Fn>(lib.resolve("Duengeverordnung"));
    if (!fn) {
        LogError(QStringLiteral("[Dünger Betriebsbilanz] ") + path + QStringLiteral(" : Duengeverordnung fehlt"));
        lib.unload();
        return false;
    }
    LogCall(QStringLiteral("[Dünger Betriebsbilanz] ") + path);
    fn();
    lib.unload();
    return true;
}

namespace {

// The first MDI sub-window holding a TDuengeverordnung is restored if minimized, activated and
// raised.
bool raiseExisting(THaupt& h)
{
    for (QMdiSubWindow* sub : h.mdiArea()->subWindowList()) {
        if (qobject_cast<TDuengeverordnung*>(sub->widget())) {
            if (sub->isMinimized())
                sub->showNormal();
            h.mdiArea()->setActiveSubWindow(sub);
            sub->raise();
            return true;
        }
    }
    return false;
}

// Does nothing without a store and raises an existing window instead of opening a second one; each
// new window shares programFarmBalance and shows the disclaimer.
void openBalance(THaupt& h)
{
    if (!h.store() || raiseExisting(h))
        return;
    auto* w = new TDuengeverordnung(*h.store(), programFarmBalance());
    // addChild may return no sub-window, in which case the resize is skipped.
    if (QMdiSubWindow* sub = h.addChild(w))
        sub->resize(680, 620);
    showUserMessage(MessageKind::Information,
                    QStringLiteral("Achtung, trotz aller Sorgfallt kann die Korrektheit der Düngebilanz nicht für alle "
                                   "Fälle garantiert werden.\nLeider gibt es Sonderfälle, Unklarheiten von behördlicher "
                                   "Seite und länderspezifische Reglungen."));
}

} // namespace

// "betriebsbilanz" opens the built-in window directly; "hoftor" first raises an open balance
// window found by caption, then tries the external library, and opens the built-in window only
// when that fails.
void registerFarmBalanceWindows()
{
    THaupt::registerWindow(QStringLiteral("betriebsbilanz"), QStringLiteral("betriebsbilanz"), [](THaupt& h) { openBalance(h); });
    THaupt::registerWindow(QStringLiteral("hoftor"), QStringLiteral("betriebsbilanz"), [](THaupt& h) {
        if (h.FindChildWindow(QStringLiteral("Feld-Stall-Bilanz")) >= 0 || h.FindChildWindow(QStringLiteral("Hoftor-Bilanz")) >= 0) {
            raiseExisting(h);
            return;
        }
        if (runDvExtern())
            return;
        openBalance(h);
    });
    THaupt::registerWindow(QStringLiteral("tierausscheidungen"), QStringLiteral("tierausscheidungen"), [](THaupt& h) { openTierausscheidungen(h); });
}

} // namespace kw
