/*
 * Keeps a journal of receipts, stocktakes and consumption of plant protection products over a
 * chosen period, and can switch the same grid to a current stock view. TPSMBestandModel holds all
 * data: the window passes it the period from the two date edits, lets it build the journal, then
 * fills the product tick list and the grid from the report tables. Entries added in the input row
 * or deleted through the marker column go through the model, set the modified flag and refill both
 * list and grid. Saving writes the purchase data through the model, and closing with unsaved
 * changes asks first. fillProducts raises m_filling so the list's change handler ignores the check
 * states it sets itself.
 */
#include "gui/management/psm_verwaltung_window.h"

#include "core/base/units.h"
#include "core/base/user_message.h"
#include "core/base/utils.h"
#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/controls/num_edit.h"
#include "gui/management/management_common.h"
#include "gui/shell/haupt.h"
#include "report/management_tables.h"
#include "core/base/number_text.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kw {

namespace {
// Units offered in the input row; each combobox item carries its unit code as data, and index 1
// (eKg) is the default.
const int kInputUnits[] = {eG, eKg, eMl, eL, eEinh};
// Grid column that shows the "X" marker, is drawn in bold red and reacts to clicks in the journal
// view.
constexpr int kMarkerCol = 8;
} // namespace

TPflanzenschutzmittelverwaltung::TPflanzenschutzmittelverwaltung(tGesamt_Schlagdaten& store, double today, QWidget* parent)
    : MdiChild(parent), m_model(std::make_unique<TPSMBestandModel>(store))
{
    setWindowTitle(caption());
    // A today of 0 or less falls back to the current date; the period then starts 365 days
    // earlier.
    const QDate day = today > 0 ? DoubleToDate(today) : QDate::currentDate();
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Zeitraum vom"), this));
    m_von = new QDateEdit(day.addDays(-365), this);
    m_bis = new QDateEdit(day, this);
    for (QDateEdit* d : {m_von, m_bis}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    top->addWidget(m_von);
    top->addWidget(new QLabel(QStringLiteral("bis"), this));
    top->addWidget(m_bis);
    auto* start = new QPushButton(QStringLiteral("Start"), this);
    top->addWidget(start);
    top->addStretch();
    m_stockButton = new QPushButton(QStringLiteral("Lagerbestand"), this);
    top->addWidget(m_stockButton);
    lay->addLayout(top);

    auto* mid = new QHBoxLayout;
    m_grid = new TExStringgrid(this);
    m_grid->SetFixedRows(1);
    mid->addWidget(m_grid, 1);
    auto* right = new QVBoxLayout;
    m_products = new QListWidget(this);
    m_products->setFixedWidth(190);
    right->addWidget(m_products, 1);
    m_alle = new QPushButton(QStringLiteral("alle"), this);
    right->addWidget(m_alle);
    mid->addLayout(right);
    lay->addLayout(mid, 1);

    auto* input = new QGroupBox(QStringLiteral("Zugang / Bestand eintragen"), this);
    auto* in = new QHBoxLayout(input);
    m_datum = new QDateEdit(day, input);
    m_datum->setCalendarPopup(true);
    m_datum->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_mittel = new QComboBox(input);
    m_mittel->setEditable(true);
    m_mittel->setMinimumWidth(180);
    m_menge = new TNumEdit(input);
    m_menge->SetNachkomma(2);
    m_einh = new QComboBox(input);
    for (int u : kInputUnits)
        m_einh->addItem(unitShortName(u), u);
    m_einh->setCurrentIndex(1);
    m_zugang = new QRadioButton(QStringLiteral("Zugang"), input);
    m_bestand = new QRadioButton(QStringLiteral("Bestand"), input);
    m_zugang->setChecked(true);
    m_add = new QPushButton(QStringLiteral("Übernehmen"), input);
    // Stays disabled until updateAddEnabled sees a product text and a positive amount.
    m_add->setEnabled(false);
    in->addWidget(new QLabel(QStringLiteral("Datum"), input));
    in->addWidget(m_datum);
    in->addWidget(new QLabel(QStringLiteral("Mittel"), input));
    in->addWidget(m_mittel);
    in->addWidget(new QLabel(QStringLiteral("Menge"), input));
    in->addWidget(m_menge);
    in->addWidget(m_einh);
    in->addWidget(m_zugang);
    in->addWidget(m_bestand);
    in->addWidget(m_add);
    lay->addWidget(input);

    // The product choice: the active plant protection products, their price unit as stock unit.
    QMap<QString, int> units;
    const toPflanzenschutzListe& list = PflanzenschutzListe();
    for (int i = 0; i < list.Count(); ++i)
        if (list[i]->Aktiv()) {
            m_mittel->addItem(list[i]->Name());
            // Only the first active entry of a name sets its unit; later entries of the same name
            // still appear in the choice.
            if (!units.contains(list[i]->Name()))
                units.insert(list[i]->Name(), list[i]->PreisEinheit());
        }
    // No product is preselected, so the input row starts empty.
    m_mittel->setCurrentIndex(-1);
    m_model->setProductUnits(units);

    connect(start, &QPushButton::clicked, this, &TPflanzenschutzmittelverwaltung::JournalAufbauen);
    connect(m_stockButton, &QPushButton::clicked, this, [this] { ZeigeLagerbestand(!m_stockShown); });
    // Alternates between ticking and unticking every product; m_alleTicks starts false, so the
    // first click ticks all.
    connect(m_alle, &QPushButton::clicked, this, [this] {
        m_alleTicks = !m_alleTicks;
        m_model->SetAllTicked(m_alleTicks);
        fillProducts();
        FillJournal();
    });
    connect(m_products, &QListWidget::itemChanged, this, [this](QListWidgetItem* it) {
        // Skips the itemChanged signals that fillProducts causes while it rebuilds the list.
        if (m_filling)
            return;
        m_model->SetTicked(it->text(), it->checkState() == Qt::Checked);
        FillJournal();
    });
    // The unit map is captured by value because the local map ends with the constructor. A known
    // product switches the unit box to its price unit, while typed unknown text leaves the unit
    // unchanged.
    connect(m_mittel, &QComboBox::currentTextChanged, this, [this, units](const QString& t) {
        if (units.contains(t))
            for (int i = 0; i < m_einh->count(); ++i)
                if (m_einh->itemData(i).toInt() == units.value(t))
                    m_einh->setCurrentIndex(i);
        updateAddEnabled();
    });
    connect(m_menge, &TNumEdit::WertChanged, this, [this](double) { updateAddEnabled(); });
    connect(m_menge, &QLineEdit::textEdited, this, [this](const QString&) { updateAddEnabled(); });
    connect(m_add, &QPushButton::clicked, this, &TPflanzenschutzmittelverwaltung::Uebernehmen);
    connect(m_grid, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        // The view row is passed one higher because grid rows count the fixed heading row as row
        // 0, as in SetRowObject below.
        if (i.column() == kMarkerCol && !m_stockShown)
            MarkerClicked(i.row() + 1);
    });

    m_model->setPeriod(DateToDouble(m_von->date()), DateToDouble(m_bis->date()));
    // A failed load only shows the model's error; the window still builds an empty or partial
    // journal.
    if (!m_model->LadeEinkauf())
        showUserMessage(MessageKind::Error, m_model->LoadError());
    JournalAufbauen();
    // Building the journal leaves the window unmodified.
    setModified(false);
    resize(980, 560);
}

TPflanzenschutzmittelverwaltung::~TPflanzenschutzmittelverwaltung() = default;

void TPflanzenschutzmittelverwaltung::updateAddEnabled()
{
    // Whitespace-only text does not count as a product, and an amount of 0 or less keeps the
    // button disabled.
    m_add->setEnabled(!m_mittel->currentText().trimmed().isEmpty() && m_menge->Wert() > 0);
}

void TPflanzenschutzmittelverwaltung::setModified(bool m)
{
    m_model->SetModified(m);
    // The shell learns of the new state through this signal; the model keeps the flag that
    // hasUnsavedChanges reads.
    Q_EMIT unsavedChangesChanged(m);
}

void TPflanzenschutzmittelverwaltung::JournalAufbauen()
{
    // The period is read again from the date edits on each Start, so edits take effect only then.
    m_model->setPeriod(DateToDouble(m_von->date()), DateToDouble(m_bis->date()));
    m_model->JournalAufbauen();
    fillProducts();
    FillJournal();
}

void TPflanzenschutzmittelverwaltung::fillProducts()
{
    m_filling = true;
    m_products->clear();
    for (const QString& p : m_model->Products()) {
        auto* it = new QListWidgetItem(p, m_products);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(m_model->Ticked(p) ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
}

void TPflanzenschutzmittelverwaltung::FillJournal()
{
    // Stock is recalculated on every fill, before either table is built from the model.
    m_model->BestandBerechnen();
    fillGridFromTable(*m_grid, m_stockShown ? PsmLagerbestandTable(*m_model) : PsmJournalTable(*m_model));
    if (m_grid->RowCount() < 2)
        m_grid->SetRowCount(2);
    if (!m_stockShown) {
        const std::vector<int> rows = m_model->VisibleRows();
        for (int r = 0; r < int(rows.size()); ++r)
            m_grid->SetRowObject(r + 1, m_model->Journal()[rows[std::size_t(r)]]);
        // "Verbrauch" is the drawn heading of the column whose cell text is "Abgang".
        m_grid->OnDrawCell = [](TExCustomStringgrid& g, int col, int row, QPainter& p, const QRect& rect, const TGridDrawState&) {
            const QString t = g.Cells(col, row);
            if (col == kMarkerCol && t == QLatin1String("X")) {
                p.fillRect(rect, Qt::white);
                QFont f = p.font();
                f.setBold(true);
                p.setFont(f);
                p.setPen(Qt::red);
                p.drawText(rect, Qt::AlignCenter, t);
            } else if (col == 6 && ZahlAusText(t) < 0.01 && !t.isEmpty()) {
                p.fillRect(rect, Qt::white);
                p.setPen(Qt::red);
                p.drawText(rect.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, t);
            }
        };
    } else {
        // The stock view has no marker or consumption column to colour, so the handler is removed.
        m_grid->OnDrawCell = nullptr;
    }
}

void TPflanzenschutzmittelverwaltung::ZeigeLagerbestand(bool on)
{
    m_stockShown = on;
    m_stockButton->setText(on ? QStringLiteral("Journal") : QStringLiteral("Lagerbestand"));
    // Toggling the view rebuilds the grid from the other report table.
    FillJournal();
}

bool TPflanzenschutzmittelverwaltung::Uebernehmen()
{
    // Turns the typed text into the value before Wert is read, so an unconfirmed edit is not lost.
    m_menge->CommitText();
    const int unit = m_einh->currentData().toInt();
    // A checked "Bestand" records a stocktake, otherwise a receipt; if the model rejects the
    // entry, nothing changes and false is returned.
    if (!m_model->AddEntry(DateToDouble(m_datum->date()), m_mittel->currentText().trimmed(), m_menge->Wert(), unit, m_bestand->isChecked()))
        return false;
    setModified(true);
    fillProducts();
    FillJournal();
    // Clears the input row; with the amount set to 0, updateAddEnabled disables the button again.
    m_mittel->setCurrentIndex(-1);
    m_mittel->setEditText(QString());
    m_menge->SetWert(0);
    updateAddEnabled();
    return true;
}

void TPflanzenschutzmittelverwaltung::MarkerClicked(int gridRow)
{
    const TPFSItem* e = m_grid->RowObjectAs<TPFSItem>(gridRow);
    // Rows without an attached entry, such as the padding row, ignore the click.
    if (!e)
        return;
    // Receipts and stocktakes can be deleted after confirmation; consumption lines open their
    // breakdown instead.
    if (!e->IsVerbrauch()) {
        if (showUserMessage(MessageKind::Confirmation, e->Mittel() + QStringLiteral(" löschen?"), MessageButtons::YesNo) != MessageResult::Yes)
            return;
        // The journal index is found by pointer identity with the row object, then deleted by
        // index.
        for (int i = 0; i < m_model->Journal().Count(); ++i)
            if (m_model->Journal()[i] == e) {
                m_model->DeleteEntry(i);
                break;
            }
        setModified(true);
        fillProducts();
        FillJournal();
        return;
    }
    // The operations behind a consumption line, for reading only.
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("Einzelauflistung"));
    dlg.setWindowTitle(QStringLiteral("Einzelauflistung ") + e->Mittel());
    auto* lay = new QVBoxLayout(&dlg);
    // One row per operation behind the consumption line; the untitled third column shows the part
    // number.
    auto* t = new QTableWidget(e->Arbeiten->Count(), 5, &dlg);
    t->setHorizontalHeaderLabels({QStringLiteral("Datum"), QStringLiteral("Schlag"), QString(), QStringLiteral("Menge"), QStringLiteral("/ha")});
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    for (int r = 0; r < e->Arbeiten->Count(); ++r) {
        const TPFSAnteil& op = (*e->Arbeiten)[r];
        const QStringList cells{DoubleToDate(op.Datum).toString(QStringLiteral("dd.MM.yyyy")), QString::number(op.SchlagNr),
                                QString::number(op.Teil), QString::asprintf("%5.2f", op.Menge), unitShortName(op.Einh)};
        for (int c = 0; c < 5; ++c)
            t->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    lay->addWidget(t);
    auto* close = new QPushButton(QStringLiteral("Zurück"), &dlg);
    connect(close, &QPushButton::clicked, &dlg, &QDialog::accept);
    lay->addWidget(close);
    dlg.resize(480, 300);
    // Runs modally; the dialog lives on the stack and owns its widgets, so all are freed on
    // return.
    dlg.exec();
}

bool TPflanzenschutzmittelverwaltung::saveDocument()
{
    QString error;
    // On failure the message is shown and the modified flag stays set.
    if (!m_model->SpeichereEinkauf(&error)) {
        showUserMessage(MessageKind::Error, error);
        return false;
    }
    setModified(false);
    return true;
}

void TPflanzenschutzmittelverwaltung::closeEvent(QCloseEvent* e)
{
    if (m_model->Modified()) {
        const MessageResult a = showUserMessage(MessageKind::Confirmation, QStringLiteral("Wollen Sie die die eingegeben Daten abspeichern?"),
                                                MessageButtons::YesNoCancel);
        // Cancel, or Yes with a failed save, keeps the window open; No closes it without saving.
        if (a == MessageResult::Cancel || (a == MessageResult::Yes && !saveDocument())) {
            e->ignore();
            return;
        }
    }
    e->accept();
}

void openPsmVerwaltung(THaupt& haupt)
{
    // Without a loaded store there is nothing to manage, so no window is opened.
    if (!haupt.store())
        return;
    // An open window is found by its caption and brought forward.
    for (QMdiSubWindow* w : haupt.mdiArea()->subWindowList())
        if (!w->isHidden() && w->windowTitle() == TPflanzenschutzmittelverwaltung::caption()) {
            if (w->isMinimized())
                w->showNormal();
            haupt.mdiArea()->setActiveSubWindow(w);
            w->raise();
            return;
        }
    // Opened with the default today of 0, so the period ends at the current date.
    haupt.addChild(new TPflanzenschutzmittelverwaltung(*haupt.store()));
}

} // namespace kw
