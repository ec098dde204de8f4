/*
 * Runs the fertilisation dialog: one tab holds a pass with up to three fertiliser lines, machine,
 * setting, speed, time and pictures, the other holds a soil N-min sample. The first focus or tab
 * click into one page removes the other tab, and IsNMinResult reads which kind is left. Each line
 * keeps its own toDNG copy (contents, units, conversion factor), and m_machineEntry holds the
 * machine data. Every edit of a line runs updateDivisors and redrawTable to refresh the divisors,
 * the nutrient table and the cost labels. edit() calls SetHarvestYear, SetArea and SetData, runs
 * the dialog, then calls GetData into cloned or new records and keeps those in use.
 */
#include "gui/fieldcard/duengung_item.h"

#include "core/base/log.h"
#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/lists/fertiliser_entry.h"
#include "core/lists/hilfslisten.h"
#include "core/lists/machine_entry.h"
#include "core/store/field_record.h"
#include "core/store/operation.h"
#include "gui/controls/dropped_combo_box.h"
#include "gui/controls/num_edit.h"
#include "gui/controls/time_edit.h"
#include "gui/controls/unit_selector.h"
#include "gui/fieldcard/date_stage_box.h"
#include "gui/fieldcard/entry_editors.h"
#include "gui/fieldcard/picture_panel.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace kw {

namespace {
// Units offered both for a line's amount and for its price unit.
const QSet<int> kUnits{eKg, eDt, eT, eL, eHl, eM3};
// Nutrient table columns and the TNaehrstoffIndex they show.
const int kColumns[5] = {0, 2, 3, 4, 6};
// Header texts in the same order as kColumns, one for each of the table's five columns.
const char* const kColumnNames[5] = {"N", "P2O5", "K2O", "MgO", "CaO"};
} // namespace

TDuengungItem::TDuengungItem(QWidget* parent)
    : TOperationDialog(QStringLiteral("Düngung"), parent)
{
    LogCall(QStringLiteral("[Düngung Eingabe] Start"));
    // The machine entry and the three line entries must exist before buildUi, because
    // updateEnabling, updateDivisors and redrawTable dereference them.
    m_machineEntry = std::make_unique<toMAS>();
    for (Line& l : m_lines)
        l.entry = std::make_unique<toDNG>();
    // The lists are built before buildUi, which fills every selection box from their Names().
    m_duenger.Build(DuengerListe());
    m_maschinen.Build(MaschinenListe());
    buildUi();
    // The global focus signal lets the first focus inside one page fix the result kind; `this` as
    // context ends the connection with the dialog.
    connect(qApp, &QApplication::focusChanged, this, &TDuengungItem::onFocusChanged);
    updateEnabling();
    redrawTable();
}

TDuengungItem::~TDuengungItem() = default;

void TDuengungItem::buildUi()
{
    auto* top = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    addCommonRow(head, 0);
    top->addLayout(head);

    m_tabs = new QTabWidget(this);
    m_pageDuengung = new QWidget;
    auto* g = new QGridLayout(m_pageDuengung);
    int r = 0;
    g->addWidget(new QLabel(QStringLiteral("&Maschine")), r, 0);
    m_machine = new TDroppedComboBox(m_pageDuengung);
    m_machine->addItems(m_maschinen.Names());
    m_machine->setCurrentIndex(-1);
    m_machine->setMinimumWidth(180);
    g->addWidget(m_machine, r, 1);
    m_mDaten = new QPushButton(QStringLiteral("M-Daten"), m_pageDuengung);
    m_mDaten->setToolTip(QStringLiteral("detailierte Maschinendaten"));
    g->addWidget(m_mDaten, r, 2);
    g->addWidget(new QLabel(QStringLiteral("Einstellung")), r, 3);
    m_einstellung = new QLineEdit(m_pageDuengung);
    m_einstellung->setMaxLength(25);
    g->addWidget(m_einstellung, r, 4, 1, 2);
    ++r;
    g->addWidget(new QLabel(QStringLiteral("Geschw.")), r, 0);
    m_speed = numberEdit(1, 5);
    auto* sp = new QHBoxLayout;
    sp->addWidget(m_speed);
    sp->addWidget(new QLabel(QStringLiteral("km/h")));
    sp->addSpacing(20);
    sp->addWidget(new QLabel(QStringLiteral("&Zeit")));
    m_time = new ttime_ed(m_pageDuengung);
    m_time->setToolTip(QStringLiteral("gesamte Arbeitszeit"));
    sp->addWidget(m_time);
    sp->addStretch(1);
    g->addLayout(sp, r, 1, 1, 3);
    ++r;
    // Seven headers for the seven grid columns of a line; the empty ones stand over the unit,
    // price unit and Inhalt columns and get no label.
    const QString heads[] = {QStringLiteral("Dünger"), QStringLiteral("Menge"), QString(), QStringLiteral("Preis"),
                             QString(), QString(), QStringLiteral("Kosten/ha")};
    for (int c = 0; c < 7; ++c)
        if (!heads[c].isEmpty())
            g->addWidget(new QLabel(heads[c]), r, c == 0 ? 0 : c + 0);
    ++r;
    for (int i = 0; i < 3; ++i) {
        Line& l = m_lines[std::size_t(i)];
        l.box = new TDroppedComboBox(m_pageDuengung);
        l.box->addItems(m_duenger.Names());
        l.box->setCurrentIndex(-1);
        l.box->setMinimumWidth(180);
        l.amount = numberEdit(2, 8);
        l.unit = new TEinheitAuswahl(m_pageDuengung);
        l.unit->SetEinheiten(kUnits);
        // New lines start with the amount in kg per ha and the price per dt.
        l.unit->SetEinheit(eKg);
        l.unit->SetZuordnung(l.amount);
        l.price = moneyEdit();
        l.priceUnit = new TEinheitAuswahl(m_pageDuengung);
        l.priceUnit->SetEinheiten(kUnits);
        l.priceUnit->SetEinheit(eDt);
        l.priceUnit->SetZuordnung(l.price);
        l.inhalt = new QPushButton(QStringLiteral("Inhalt"), m_pageDuengung);
        l.cost = new QLabel(m_pageDuengung);
        l.cost->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l.cost->setMinimumWidth(70);
        g->addWidget(l.box, r, 0, 1, 1);
        g->addWidget(l.amount, r, 1);
        auto* u = new QHBoxLayout;
        u->addWidget(l.unit);
        u->addWidget(new QLabel(QStringLiteral("/ha")));
        g->addLayout(u, r, 2);
        g->addWidget(l.price, r, 3);
        auto* pu = new QHBoxLayout;
        pu->addWidget(new QLabel(QStringLiteral("/")));
        pu->addWidget(l.priceUnit);
        pu->addStretch(1);
        g->addLayout(pu, r, 4);
        g->addWidget(l.inhalt, r, 5);
        g->addWidget(l.cost, r, 6);
        // Each handler captures the line index i, so the shared slots know which of the three
        // lines to update.
        connect(l.box, &TDroppedComboBox::OnDatenuebernahme, this,
                [this, i](int, const QString& text) { DuengerDatenuebernahme(i, text); });
        connect(l.box, &TDroppedComboBox::OnNeuesElement, this,
                [this, i](const QString& text) { DuengerNeuesElement(i, text); });
        // A name typed or cleared changes which lines are enabled, and an empty line drops out of
        // the nutrient table.
        connect(l.box, &QComboBox::currentTextChanged, this, [this] { updateEnabling(); redrawTable(); });
        // The price divisor depends on the amount as well as on the area, so an amount change must
        // recompute it.
        connect(l.amount, &TNumEdit::WertChanged, this, [this] { updateDivisors(); redrawTable(); });
        connect(l.price, &TNumEdit::WertChanged, this, [this] { redrawTable(); });
        connect(l.unit, &TEinheitAuswahl::EinheitChanged, this, [this] { updateDivisors(); redrawTable(); });
        connect(l.priceUnit, &TEinheitAuswahl::EinheitChanged, this, [this] { updateDivisors(); redrawTable(); });
        connect(l.inhalt, &QPushButton::clicked, this, [this, i] { InhaltClick(i); });
        tabChain({l.box, l.amount, l.unit, l.price, l.priceUnit, l.inhalt});
        if (i > 0)
            tabChain({m_lines[std::size_t(i - 1)].inhalt, l.box});
        ++r;
    }
    // Rows 0..2 show the three lines and row 3 their sum, matching NutrientRowOf(3).
    m_table = new QTableWidget(4, 5, m_pageDuengung);
    QStringList cols;
    for (const char* c : kColumnNames)
        cols << QString::fromLatin1(c);
    m_table->setHorizontalHeaderLabels(cols);
    m_table->setVerticalHeaderLabels({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("Summe")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Fixed height for the header plus four rows of 24 px and a 6 px margin.
    m_table->setFixedHeight(m_table->horizontalHeader()->sizeHint().height() + 4 * 24 + 6);
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 5; ++c) {
            auto* it = new QTableWidgetItem;
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_table->setItem(row, c, it);
        }
    auto* nt = new QLabel(QStringLiteral("Nährstoffe kg/ha"));
    g->addWidget(nt, r, 0, 1, 2);
    ++r;
    g->addWidget(m_table, r, 0, 1, 4);
    m_pictures = new TfrPicture(m_pageDuengung);
    g->addWidget(m_pictures, r, 4, 1, 3, Qt::AlignTop);
    connect(m_machine, &TDroppedComboBox::OnDatenuebernahme, this,
            [this](int, const QString& t) { MaschineDatenuebernahme(t); });
    connect(m_machine, &TDroppedComboBox::OnNeuesElement, this, [this](const QString& t) { MaschineNeuesElement(t); });
    connect(m_machine, &QComboBox::currentTextChanged, this, [this] { updateEnabling(); });
    connect(m_mDaten, &QPushButton::clicked, this, [this] { MDatenClick(); });
    m_tabs->addTab(m_pageDuengung, QStringLiteral("Düngung"));

    m_pageNMin = new QWidget;
    auto* n = new QGridLayout(m_pageNMin);
    const char* const layers[3] = {"0 - 30 cm", "30 - 60 cm", "60 - 90 cm"};
    for (int i = 0; i < 3; ++i) {
        n->addWidget(new QLabel(QString::fromLatin1(layers[i])), i, 0);
        m_nmin[std::size_t(i)] = numberEdit(0, 4);
        n->addWidget(m_nmin[std::size_t(i)], i, 1);
        n->addWidget(new QLabel(QStringLiteral("kg/ha")), i, 2);
        // The total adds the rounded layer values, e.g. 12.4, 20.6 and 7.5 give 12 + 21 + 8 = 41,
        // the same rounding GetData stores.
        connect(m_nmin[std::size_t(i)], &TNumEdit::WertChanged, this, [this] {
            int sum = 0;
            for (TNumEdit* e : m_nmin)
                sum += int(std::lround(e->Wert()));
            m_nminTotal->setText(QString::number(sum));
        });
    }
    n->addWidget(new QLabel(QStringLiteral("Gesamt")), 3, 0);
    m_nminTotal = new QLabel(QStringLiteral("0"));
    m_nminTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    n->addWidget(m_nminTotal, 3, 1);
    n->addWidget(new QLabel(QStringLiteral("kg/ha")), 3, 2);
    n->addWidget(new QLabel(QStringLiteral("Kosten")), 4, 0);
    m_nminCost = moneyEdit();
    n->addWidget(m_nminCost, 4, 1);
    n->setRowStretch(5, 1);
    n->setColumnStretch(3, 1);
    m_tabs->addTab(m_pageNMin, QStringLiteral("N-min"));
    // Clicking a tab header fixes the result kind like focus does; a click on a tab that is
    // already current removes the other tab as well.
    connect(m_tabs, &QTabWidget::tabBarClicked, this, [this](int index) {
        if (m_tabs->widget(index) == m_pageNMin)
            removeTab(m_pageDuengung);
        else if (m_tabs->widget(index) == m_pageDuengung)
            removeTab(m_pageNMin);
    });

    top->addWidget(m_tabs);
    top->addWidget(makeButtons());
    installEnterFilter();
}

void TDuengungItem::onFocusChanged(QWidget*, QWidget* now)
{
    // Ignores focus moving to no widget and any change while the dialog is hidden, so SetData
    // filling widgets before exec fixes no kind. Focus in the common head row belongs to neither
    // page and changes nothing.
    if (!now || !isVisible())
        return;
    if (m_pageDuengung->isAncestorOf(now))
        removeTab(m_pageNMin);
    else if (m_pageNMin->isAncestorOf(now))
        removeTab(m_pageDuengung);
}

void TDuengungItem::removeTab(QWidget* page)
{
    // idx is negative once the page has been removed, so repeated calls do nothing.
    const int idx = m_tabs->indexOf(page);
    if (idx < 0)
        return;
    // The other page must stay: once one tab is removed the result kind is fixed.
    if (m_tabs->count() < 2)
        return;
    m_tabs->removeTab(idx);
}

// This is also true while both tabs still exist, so a dialog accepted before either page was
// chosen is written as an N-min sample.
bool TDuengungItem::IsNMinResult() const { return m_tabs->indexOf(m_pageNMin) >= 0; }

void TDuengungItem::SetArea(double area)
{
    setAreaLimits(area, 0.0001);
}

// Loads one stored line into the widgets and into the line's own toDNG copy.
void TDuengungItem::fillLine(int i, const toArb& rec)
{
    Line& l = m_lines[std::size_t(i)];
    l.box->setEditText(rec.Bezeichnung());
    const int idx = l.box->findText(rec.Bezeichnung());
    // On an editable box an index of -1 clears the edit text, so a name missing from the list is
    // written back afterwards.
    l.box->setCurrentIndex(idx);
    if (idx < 0)
        l.box->setEditText(rec.Bezeichnung());
    l.amount->SetWert(rec.Menge());
    l.unit->SetEinheit(rec.Einh());
    l.price->SetWaehrung(rec.Waehrung());
    l.price->SetWert(rec.Preis());
    l.priceUnit->SetEinheit(rec.PEinh());
    // The line's copy takes contents and conversion factor from the record, so the table shows the
    // stored values, not the current list entry.
    l.entry->TakeFromArbeit(rec);
}

void TDuengungItem::SetData(const toArb* rec1, const toArb* rec2, const toArb* rec3)
{
    LogAblauf(QStringLiteral("Düngung SetData"));
    m_tabs->setCurrentIndex(0);
    if (rec1)
        adoptYear(rec1->Erntejahr());
    const bool inUse = rec1 && rec1->Belegt();
    // A new pass (no rec1 or not in use) passes zero date, stage and Gruppe.
    takeDateAndGruppe(inUse, inUse ? rec1->Datum() : 0, inUse ? rec1->Stadium() : 0, inUse ? rec1->Gruppe() : 0);
    if (inUse) {
        // A stored N-min sample fixes the N-min tab and returns early, leaving the fertiliser page
        // and the part area unset.
        if (rec1->NMin()) {
            removeTab(m_pageDuengung);
            for (int i = 0; i < 3; ++i)
                m_nmin[std::size_t(i)]->SetWert(rec1->GetNMin(i));
            m_nminCost->SetWaehrung(rec1->Waehrung());
            m_nminCost->SetWert(rec1->Preis());
            return;
        }
        m_machineEntry->MaschinendatenVonArb(*rec1);
        removeTab(m_pageNMin);
    }
    // The part area is taken from rec1 even when it is not in use.
    if (rec1) {
        setPartArea(rec1->Teilflaeche(), rec1->TFGroesse());
        if (rec1->Belegt()) {
            fillLine(0, *rec1);
            m_time->SetStundenMinuten(rec1->Stunden(), rec1->Minuten());
            m_pictures->ShowStoredPictures(rec1->Bild1(), rec1->Bild2());
            const int mi = m_machine->findText(rec1->Maschine());
            m_machine->setCurrentIndex(mi);
            if (mi < 0)
                m_machine->setEditText(rec1->Maschine());
            m_einstellung->setText(rec1->Einstellung());
            m_speed->SetWert(rec1->Fahrgeschw());
            // Filling the lines while the machine box was still empty cleared the machine entry.
            m_machineEntry->MaschinendatenVonArb(*rec1);
        }
    }
    // Further lines load only when their record is in use; the others stay empty and disabled.
    if (rec2 && rec2->Belegt())
        fillLine(1, *rec2);
    if (rec3 && rec3->Belegt())
        fillLine(2, *rec3);
    // Divisors, enabling and table are recomputed once all lines are filled, since each depends on
    // every line.
    updateDivisors();
    updateEnabling();
    redrawTable();
}

void TDuengungItem::SetSammelData(int fieldCount, double area)
{
    LogAblauf(QStringLiteral("Düngung SetSammelData (") + QString::asprintf("%2d Schläge   %5.2f ha )", fieldCount, area));
    // Bulk entry over several fields: the summed area serves as the area, N-min is ruled out and
    // the records get a new Gruppe.
    showBulk(fieldCount, area);
    SetArea(area);
    removeTab(m_pageNMin);
    m_gruppe = newGruppe();
}

void TDuengungItem::takeFertiliser(int i, const toDNG& src)
{
    Line& l = m_lines[std::size_t(i)];
    // The line works on a copy, so a later Inhalt edit leaves the list entry unchanged; the amount
    // keeps what was typed.
    src.CopyTo(*l.entry);
    l.unit->SetEinheit(l.entry->Einheit());
    l.price->SetWaehrung(l.entry->Waehrung());
    l.price->SetWert(l.entry->Preis());
    l.priceUnit->SetEinheit(l.entry->PreisEinheit());
    updateDivisors();
    redrawTable();
}

void TDuengungItem::DuengerDatenuebernahme(int i, const QString& text)
{
    // A text not in the fertiliser list changes nothing.
    toDNG* src = m_duenger.Find(text);
    if (!src)
        return;
    takeFertiliser(i, *src);
    // Only the first line fills the setting, speed and machine, each one only while it is still
    // empty or zero, so typed values stay.
    if (i == 0) {
        if (m_einstellung->text().trimmed().isEmpty())
            m_einstellung->setText(src->Einstellung());
        if (m_speed->Wert() == 0)
            m_speed->SetWert(src->Geschwindigkeit());
        if (m_machine->currentText().trimmed().isEmpty() && !src->Maschine().trimmed().isEmpty()) {
            // A machine found in the machine list is selected and its data copied; otherwise the
            // machine data stored with the fertiliser is used and its name shown as typed text.
            if (toMAS* m = m_maschinen.Find(src->Maschine())) {
                m_machine->setCurrentIndex(m_machine->findText(src->Maschine()));
                m->CopyTo(*m_machineEntry);
            } else {
                src->MaschinendatenKopieren(*m_machineEntry);
                m_machine->setEditText(src->Maschine());
            }
        }
    }
    updateEnabling();
}

void TDuengungItem::DuengerNeuesElement(int i, const QString& text)
{
    toDNG fresh;
    // Opens the new-entry routine for the typed text; its result is taken only on OK with a
    // non-blank name.
    const bool ok = NewEntry(HilfslistenArt::Duenger, fresh, text, this);
    Line& l = m_lines[std::size_t(i)];
    if (ok && !fresh.Name().trimmed().isEmpty()) {
        takeFertiliser(i, fresh);
        l.box->setEditText(fresh.Name());
    } else {
        // On cancel or a blank name the line is cleared, which disables its fields through
        // updateEnabling.
        l.box->setCurrentIndex(-1);
        l.box->setEditText(QString());
    }
    updateEnabling();
}

void TDuengungItem::MaschineDatenuebernahme(const QString& text)
{
    toMAS* m = m_maschinen.Find(text);
    if (!m)
        return;
    m->CopyTo(*m_machineEntry);
    // When the copied entry's Schlepperzuordnung is szVariabel the machine-data dialog opens at
    // once.
    if (m_machineEntry->Schlepperzuordnung() == szVariabel)
        MDatenClick();
    updateEnabling();
}

void TDuengungItem::MaschineNeuesElement(const QString& text)
{
    // The typed name goes into the entry first, so the new-entry routine starts from it; its
    // result is not checked and the box shows whatever name the entry holds afterwards.
    m_machineEntry->setMaschine(text.trimmed());
    NewEntry(HilfslistenArt::Maschine, *m_machineEntry, text, this);
    m_machine->setEditText(m_machineEntry->Maschine());
    updateEnabling();
}

void TDuengungItem::MDatenClick()
{
    // The box text goes into the entry before the dialog opens; on OK the box shows the name as
    // the dialog left it.
    m_machineEntry->setMaschine(m_machine->currentText().trimmed());
    if (EditMachineData(this, *m_machineEntry, true))
        m_machine->setEditText(m_machineEntry->Maschine());
}

void TDuengungItem::InhaltClick(int i)
{
    Line& l = m_lines[std::size_t(i)];
    // Changes the line's contents only, then refreshes the table and the divisors, which use the
    // conversion factor.
    if (EditFertiliserContents(this, *l.entry)) {
        redrawTable();
        updateDivisors();
    }
}

void TDuengungItem::clearMachineIfEmpty()
{
    // Machine data is dropped only when the machine box is blank, so data loaded or copied for a
    // named machine stays.
    if (!m_machine->currentText().trimmed().isEmpty())
        return;
    m_machineEntry->MaschinendatenLoeschen();
}

void TDuengungItem::updateEnabling()
{
    bool prevFilled = true;
    for (Line& l : m_lines) {
        const bool filled = !l.box->currentText().trimmed().isEmpty();
        l.box->setEnabled(prevFilled || filled);
        for (QWidget* w : {static_cast<QWidget*>(l.amount), static_cast<QWidget*>(l.unit),
                           static_cast<QWidget*>(l.price), static_cast<QWidget*>(l.priceUnit),
                           static_cast<QWidget*>(l.inhalt)})
            w->setEnabled(filled);
        prevFilled = filled;
    }
    m_mDaten->setEnabled(!m_machine->currentText().trimmed().isEmpty());
    // Later: the box passes through an empty text while it settles on a typed name.
    QTimer::singleShot(0, this, [this] { clearMachineIfEmpty(); });
}

void TDuengungItem::updateDivisors()
{
    // Returns until the common row with the part-area check box exists.
    if (!m_teilflaeche)
        return;
    // Bulk entry counts as part area, so the worked area is passed as in the part-area case.
    const double area = areaDivisor(m_teilflaeche->isChecked() || m_bulk, m_workedArea->Wert(), m_fieldArea);
    for (Line& l : m_lines) {
        // Stops at the first line without widgets, so a call before buildUi has created the lines
        // changes nothing.
        if (!l.amount)
            return;
        l.amount->SetDivisor(area);
        l.price->SetDivisor(priceDivisor(l.amount->Wert(), area, l.unit->Einheit(), l.priceUnit->Einheit(),
                                         l.entry->Umrechnungsfaktor()));
    }
}

NutrientRow TDuengungItem::NutrientRowOf(int row) const
{
    // The sum row adds the three line rows, computed again each time.
    if (row == 3)
        return addRows(addRows(NutrientRowOf(0), NutrientRowOf(1)), NutrientRowOf(2));
    const Line& l = m_lines[std::size_t(row)];
    // A line without a name adds zeros, even when an amount is entered.
    if (l.box->currentText().trimmed().isEmpty())
        return NutrientRow{};
    NutrientRow contents{};
    for (int i = 0; i < kNutrientCount; ++i)
        contents[std::size_t(i)] = l.entry->Gehalte(i);
    // Amount, unit and conversion factor give the mass per ha, which nutrientAmounts turns into
    // kg/ha of each nutrient from the contents.
    return nutrientAmounts(l.amount->Wert(), l.unit->Einheit(), l.entry->Umrechnungsfaktor(), contents);
}

double TDuengungItem::LineCostPerHa(int i) const
{
    const Line& l = m_lines[std::size_t(i)];
    // Reads the widgets directly; an unnamed line is not checked for here.
    return costPerHa(l.amount->Wert(), l.unit->Einheit(), l.price->Wert(), l.priceUnit->Einheit(),
                     l.entry->Umrechnungsfaktor());
}

void TDuengungItem::redrawTable()
{
    // Returns while the table is not yet built, since signals can fire during buildUi.
    if (!m_table)
        return;
    for (int row = 0; row < 4; ++row) {
        const NutrientRow values = NutrientRowOf(row);
        for (int c = 0; c < 5; ++c)
            m_table->item(row, c)->setText(nutrientCellText(values[std::size_t(kColumns[c])]));
    }
    const Line& l0 = m_lines[0];
    LogCall(QStringLiteral("[faktor] ")
            + QString::asprintf("Faktor: %3.2f Einheit: %4.2f",
                                massDtPerHa(l0.amount->Wert(), l0.unit->Einheit(), l0.entry->Umrechnungsfaktor()),
                                MengePreisFaktor(l0.unit->Einheit(), eDt, l0.entry->Umrechnungsfaktor())));
    for (int i = 0; i < 3; ++i) {
        const Line& l = m_lines[std::size_t(i)];
        const double cost = LineCostPerHa(i);
        // A cost of zero or below leaves the label empty, e.g. when no price is entered.
        l.cost->setText(cost > 0 ? FormatMoney(cost).trimmed() + QLatin1Char(' ') + CurrencySymbolOf(l.price->Waehrung())
                                 : QString());
    }
}

QString TDuengungItem::incompleteMessage()
{
    // Only a fertiliser result needs a name in the first line; focus goes there so the user can
    // type it at once.
    if (!IsNMinResult() && m_lines[0].box->currentText().trimmed().isEmpty()) {
        m_lines[0].box->setFocus();
        return QStringLiteral("Die Eingaben sind unvollständig. Geben Sie ein Düngemittel ein.");
    }
    return {};
}

void TDuengungItem::GetData(toArb& rec1, toArb& rec2, toArb& rec3)
{
    LogAblauf(QStringLiteral("Düngung GetData"));
    try {
        rec1.setGruppe(m_gruppe);
        // Gruppe, date and stage go into rec1 for both kinds.
        rec1.setDatum(m_date->DayNumber());
        rec1.setStadium(m_date->Stadium());
        if (IsNMinResult()) {
            int total = 0;
            for (int i = 0; i < 3; ++i) {
                // Layer values are stored whole; the sample is in use only when their sum is above
                // 0, so an all-zero sample is dropped by edit.
                rec1.SetNMin(i, std::round(m_nmin[std::size_t(i)]->Wert()));
                total += rec1.GetNMin(i);
            }
            rec1.setBelegt(total > 0);
            rec1.setNMin(true);
            rec1.setZeilentyp(0);
            rec1.setBezeichnung(QStringLiteral("N-min Untersuchung"));
            rec1.setPreis(m_nminCost->Wert());
            rec1.setWaehrung(std::uint8_t(m_nminCost->Waehrung()));
            return;
        }
        // Runs now, so machine data of a blank machine box is gone before it is written, whatever
        // deferred call is pending.
        clearMachineIfEmpty();
        const bool part = m_teilflaeche->isChecked();
        rec1.setTeilflaeche(part);
        // With no part area the record gets the whole field area.
        rec1.setTFGroesse(part ? m_workedArea->Wert() : m_fieldArea);
        toArb* recs[3] = {&rec1, &rec2, &rec3};
        for (int i = 0; i < 3; ++i) {
            Line& l = m_lines[std::size_t(i)];
            toArb& rec = *recs[i];
            // Names are cut to 25 characters, e.g. a 30-character name keeps its first 25.
            const QString name = l.box->currentText().trimmed().left(25);
            rec.setBelegt(!name.isEmpty());
            if (name.isEmpty()) {
                // An empty further line loses its name; an empty first line keeps the name it had.
                if (i > 0)
                    rec.setBezeichnung(QString());
                continue;
            }
            if (i > 0) {
                // Further lines copy Gruppe, date, stage and part area from rec1, so every record
                // of the pass matches.
                rec.setGruppe(m_gruppe);
                rec.setDatum(rec1.Datum());
                rec.setStadium(rec1.Stadium());
                rec.setTeilflaeche(rec1.Teilflaeche());
                rec.setTFGroesse(rec1.TFGroesse());
            }
            rec.setNMin(false);
            l.entry->CopyToArbeit(rec, i == 0);
            rec.setBezeichnung(name);
            rec.setMenge(l.amount->Wert());
            rec.setPreis(l.price->Wert());
            rec.setWaehrung(std::uint8_t(l.price->Waehrung()));
            rec.setPEinh(std::uint8_t(l.priceUnit->Einheit()));
            rec.setEinh(std::uint8_t(l.unit->Einheit()));
            for (int n = 0; n < kNutrientCount; ++n)
                rec.setNaehrstoffe(n, l.entry->Gehalte(n));
            rec.setDichte(l.entry->Umrechnungsfaktor());
            // Machine data, time, speed, setting and pictures are written to the main line only
            // (Zeilentyp 0); further lines get Zeilentyp 1.
            if (i == 0) {
                rec.setZeilentyp(0);
                m_machineEntry->MaschinendatenNachArb(rec);
                rec.setStunden(std::uint8_t(m_time->Stunden()));
                rec.setMinuten(std::uint8_t(m_time->Minuten()));
                rec.setFahrgeschw(m_speed->Wert());
                rec.setEinstellung(m_einstellung->text().trimmed().left(25));
                QString b1, b2;
                m_pictures->StorePictures(b1, b2);
                rec.setBild1(b1.left(255));
                rec.setBild2(b2.left(255));
            } else {
                rec.setZeilentyp(1);
            }
        }
        // Every line naming a list fertiliser that has a Quelle passes the machine data of rec1 to
        // that source, but only when rec1 is in use.
        for (int i = 0; i < 3; ++i) {
            const QString text = m_lines[std::size_t(i)].box->currentText();
            if (toDNG* w = m_duenger.Find(text); w && w->Quelle && rec1.Belegt())
                w->Quelle->TakeMachineFromArbeit(rec1);
        }
    } catch (const std::exception& e) {
        // The error is only logged, so the records keep whatever was written before it.
        LogError(QStringLiteral("Düngung GetData ") + QString::fromUtf8(e.what()));
    }
}

bool TDuengungItem::edit(QWidget* parent, const TSchlag5& field, TArbeiten& lines)
{
    const toArb* in[3] = {nullptr, nullptr, nullptr};
    // Only the first three records are read.
    for (int i = 0; i < lines.Count() && i < 3; ++i)
        in[i] = lines.at(i);
    TDuengungItem dlg(parent);
    dlg.SetHarvestYear(field.Erntejahr());
    dlg.SetArea(field.Flaeche());
    dlg.SetData(in[0], in[1], in[2]);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    std::unique_ptr<toArb> out[3];
    for (int i = 0; i < 3; ++i) {
        // Existing records are cloned so fields the dialog never sets are kept; missing ones are
        // made new with the field's keys.
        out[i] = in[i] ? in[i]->Clone()
                       : std::make_unique<toArb>(aGRD, false, field.Teil(), field.SchlagNr(), field.Erntejahr());
        out[i]->SetKind(aGRD);
    }
    dlg.GetData(*out[0], *out[1], *out[2]);
    // Clear removes every record, including any beyond the third, before the records in use are
    // added back in line order.
    lines.Clear();
    for (auto& r : out)
        if (r->Belegt())
            lines.Add(std::move(r));
    return true;
}

} // namespace kw
