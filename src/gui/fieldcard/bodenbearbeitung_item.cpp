/*
 * A modal dialog for a single tillage record with date and stage, a machine, working time, depth
 * and partial area. The machine box is filled from the machine list. The machine data go into
 * m_entry, a working copy that SetData loads from the record and GetData writes back. edit() runs
 * the whole sequence: it clones the first record or creates a new one, sets year and area, loads
 * the record, runs the dialog, reads it back and replaces the list. The machine name is the only
 * field checked for completeness.
 */
#include "gui/fieldcard/bodenbearbeitung_item.h"

#include "core/base/log.h"
#include "core/fieldcard/operation_calc.h"
#include "core/lists/hilfslisten.h"
#include "core/lists/machine_entry.h"
#include "core/store/field_record.h"
#include "core/store/operation.h"
#include "gui/controls/dropped_combo_box.h"
#include "gui/controls/num_edit.h"
#include "gui/controls/time_edit.h"
#include "gui/fieldcard/date_stage_box.h"
#include "gui/fieldcard/entry_editors.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kw {

TBodenbearbeitungItem::TBodenbearbeitungItem(QWidget* parent)
    : TOperationDialog(QStringLiteral("Bodenbearbeitung"), parent)
{
    LogCall(QStringLiteral("[Bodenbearbeitung Eingabe] Start"));
    // Working copy of the machine data. GetData copies it into the record through
    // MaschinendatenNachArb.
    m_entry = std::make_unique<toMAS>();
    m_maschinen.Build(MaschinenListe());
    auto* top = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    addCommonRow(g, 0);
    g->addWidget(new QLabel(QStringLiteral("&Zeit")), 1, 0);
    m_time = new ttime_ed(this);
    m_time->setToolTip(QStringLiteral("gesamte Arbeitszeit"));
    auto* t = new QHBoxLayout;
    t->addWidget(m_time);
    t->addStretch(1);
    g->addLayout(t, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("&Arbeit")), 2, 0);
    m_machine = new TDroppedComboBox(this);
    m_machine->addItems(m_maschinen.Names());
    // Starts with no machine chosen, so M-Daten stays disabled until a name is present.
    m_machine->setCurrentIndex(-1);
    m_machine->setMinimumWidth(200);
    g->addWidget(m_machine, 2, 1, 1, 2);
    m_mDaten = new QPushButton(QStringLiteral("M-Daten"), this);
    m_mDaten->setToolTip(QStringLiteral("detailierte Maschinendaten"));
    g->addWidget(m_mDaten, 2, 3);
    g->addWidget(new QLabel(QStringLiteral("&Tiefe")), 3, 0);
    m_depth = numberEdit(0, 2);
    auto* d = new QHBoxLayout;
    d->addWidget(m_depth);
    d->addWidget(new QLabel(QStringLiteral("cm")));
    d->addStretch(1);
    g->addLayout(d, 3, 1);
    g->setColumnStretch(4, 1);
    top->addLayout(g);
    top->addStretch(1);
    top->addWidget(makeButtons());
    // Choosing a listed name copies that machine's data; typing an unknown name starts a new list
    // entry.
    connect(m_machine, &TDroppedComboBox::OnDatenuebernahme, this, [this](int, const QString& t) { MaschineDatenuebernahme(t); });
    connect(m_machine, &TDroppedComboBox::OnNeuesElement, this, [this](const QString& t) { MaschineNeuesElement(t); });
    connect(m_machine, &QComboBox::currentTextChanged, this, [this] { machineTextChanged(); });
    connect(m_mDaten, &QPushButton::clicked, this, [this] { MDatenClick(); });
    installEnterFilter();
    // Enter moves from the machine to the depth, then to OK.
    setEnterTarget(m_machine, m_depth);
    setEnterTarget(m_depth, m_ok);
    machineTextChanged();
}

TBodenbearbeitungItem::~TBodenbearbeitungItem() = default;

void TBodenbearbeitungItem::SetArea(double area) { setAreaLimits(area, 0); }

void TBodenbearbeitungItem::SetData(const toArb& rec)
{
    LogAblauf(QStringLiteral("Bodenbearbeitung SetData"));
    adoptYear(rec.Erntejahr());
    takeDateAndGruppe(rec.Belegt(), rec.Datum(), rec.Stadium(), rec.Gruppe());
    // A name that is not in the list is kept as edit text, so a stored machine name survives even
    // without a list entry.
    const int idx = m_machine->findText(rec.Maschine());
    m_machine->setCurrentIndex(idx);
    if (idx < 0)
        m_machine->setEditText(rec.Maschine());
    m_time->SetStundenMinuten(rec.Stunden(), rec.Minuten());
    m_depth->SetWert(rec.Tiefe());
    setPartArea(rec.Teilflaeche(), rec.TFGroesse());
    // The machine data come from the record. The following machineTextChanged sets the button
    // state, and may clear the data if the name is blank.
    m_entry->TakeFromArbeit(rec);
    machineTextChanged();
}

void TBodenbearbeitungItem::SetSammelData(int fieldCount, double area)
{
    // Example: 3 fields and 12.5 ha log as " 3 Schläge   12.50 ha )".
    LogAblauf(QStringLiteral("Bodenbearbeitung SetSammelData (") + QString::asprintf("%2d Schläge   %5.2f ha )", fieldCount, area));
    showBulk(fieldCount, area);
    // GetData writes this group into every record it fills.
    m_gruppe = newGruppe();
}

void TBodenbearbeitungItem::machineTextChanged()
{
    m_mDaten->setEnabled(!m_machine->currentText().trimmed().isEmpty());
    // Later: the box passes through an empty text while it settles on a typed name.
    QTimer::singleShot(0, this, [this] { clearMachineIfEmpty(); });
}

void TBodenbearbeitungItem::clearMachineIfEmpty()
{
    // Only m_entry's machine data are cleared; the text in the box is not touched.
    if (m_machine->currentText().trimmed().isEmpty())
        m_entry->MaschinendatenLoeschen();
}

void TBodenbearbeitungItem::MaschineDatenuebernahme(const QString& text)
{
    toMAS* m = m_maschinen.Find(text);
    // An unknown name copies nothing and leaves focus where it is.
    if (!m)
        return;
    m->CopyTo(*m_entry);
    // With variable tractor assignment the machine-data dialog opens at once, before focus moves
    // to the depth.
    if (m_entry->Schlepperzuordnung() == szVariabel)
        MDatenClick();
    m_depth->setFocus();
}

void TBodenbearbeitungItem::MaschineNeuesElement(const QString& text)
{
    m_entry->setMaschine(text.trimmed());
    NewEntry(HilfslistenArt::Maschine, *m_entry, text, this);
    // The box then shows whatever name the entry ended up with after the new-entry dialog.
    m_machine->setEditText(m_entry->Maschine());
    machineTextChanged();
}

void TBodenbearbeitungItem::MDatenClick()
{
    // Blank text does nothing, matching the disabled button state.
    if (m_machine->currentText().trimmed().isEmpty())
        return;
    m_entry->setMaschine(m_machine->currentText().trimmed());
    // The box text is updated only when the machine-data dialog reports true.
    if (EditMachineData(this, *m_entry, true))
        m_machine->setEditText(m_entry->Maschine());
}

QString TBodenbearbeitungItem::incompleteMessage()
{
    // Focus goes to the empty machine box; an empty return string means the data are complete.
    if (m_machine->currentText().trimmed().isEmpty()) {
        m_machine->setFocus();
        return QStringLiteral("Die Daten sind unvollständig!");
    }
    return {};
}

void TBodenbearbeitungItem::GetData(toArb& rec)
{
    LogAblauf(QStringLiteral("Bodenbearbeitung GetData"));
    rec.setGruppe(m_gruppe);
    rec.setBelegt(true);
    rec.setDatum(m_date->DayNumber());
    rec.setStadium(m_date->Stadium());
    const bool part = m_teilflaeche->isChecked();
    rec.setTeilflaeche(part);
    // A partial area takes the worked-area edit; otherwise the whole field area is stored.
    rec.setTFGroesse(part ? m_workedArea->Wert() : m_fieldArea);
    // The stored name is trimmed and cut to 25 characters.
    rec.setBezeichnung(m_machine->currentText().trimmed().left(25));
    rec.setStunden(std::uint8_t(m_time->Stunden()));
    rec.setMinuten(std::uint8_t(m_time->Minuten()));
    // Depth is clamped to fit one byte, e.g. 300 becomes 255 and -5 becomes 0.
    rec.setTiefe(std::uint8_t(qBound(0, int(m_depth->AsInteger()), 255)));
    // Runs the blank-name check now, so stale machine data from an erased name are not copied into
    // the record.
    clearMachineIfEmpty();
    m_entry->MaschinendatenNachArb(rec);
}

bool TBodenbearbeitungItem::edit(QWidget* parent, const TSchlag5& field, TArbeiten& lines)
{
    // Only the first record in the list is edited. A new record is created as kind aBBA with the
    // field's part, number and harvest year.
    std::unique_ptr<toArb> rec = lines.Count() > 0
        ? lines.at(0)->Clone()
        : std::make_unique<toArb>(aBBA, false, field.Teil(), field.SchlagNr(), field.Erntejahr());
    TBodenbearbeitungItem dlg(parent);
    dlg.SetHarvestYear(field.Erntejahr());
    dlg.SetArea(field.Flaeche());
    dlg.SetData(*rec);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    dlg.GetData(*rec);
    // The whole list is replaced by the single edited record.
    lines.Clear();
    lines.Add(std::move(rec));
    return true;
}

} // namespace kw
