/*
 * Shows the plant protection record of a harvest year or of a date range, one grid row per
 * application, and lets missing crop or product data be completed in place. Aktualisieren builds
 * the record, fill writes the header and each row through fillRow, and the draw handler colours
 * cells from the missing items of each row. A double click on the EPPO or Zulassung cell opens the
 * crop or product editor; the edited list is saved at once and lookUpAgain refreshes only the rows
 * of that name, without rebuilding the record.
 */
#include "gui/records/psm_aufzeichnung_fenster.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/units.h"
#include "core/base/user_message.h"
#include "core/base/utils.h"
#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/lists/frucht_item.h"
#include "gui/lists/pfs_item.h"
#include "report/records_report.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

namespace kw {

namespace {

// The grid column of each required item.
int columnOf(const QString& item)
{
    // Built once; the keys are the item names a row lists as missing. An unknown item gives -1 and
    // marks no cell.
    static const QHash<QString, int> cols{{QStringLiteral("Anwender"), TPsmAufzeichnungFenster::cAnwender},
                                          {QStringLiteral("EPPO"), TPsmAufzeichnungFenster::cEPPO},
                                          {QStringLiteral("Schlag"), TPsmAufzeichnungFenster::cSchlag},
                                          {QStringLiteral("Flaeche"), TPsmAufzeichnungFenster::cFlaeche},
                                          {QStringLiteral("Datum"), TPsmAufzeichnungFenster::cDatum},
                                          {QStringLiteral("Mittel"), TPsmAufzeichnungFenster::cMittel},
                                          {QStringLiteral("Zulassung"), TPsmAufzeichnungFenster::cZulassung},
                                          {QStringLiteral("Aufwand"), TPsmAufzeichnungFenster::cAufwand}};
    return cols.value(item, -1);
}

const QColor kMissing(0xF4, 0xB6, 0xB6);    // a missing required cell
const QColor kIncomplete(0xFD, 0xEC, 0xEC); // the other cells of an incomplete row
const QColor kWarning(0xFF, 0xE8, 0xA8);    // the note of a field without field block

// A day whose TagNummer is not above 0 shows as an empty cell.
QString dateText(double day) { return TagNummer(day) > 0 ? DoubleToDate(day).toString(QStringLiteral("dd.MM.yyyy")) : QString(); }

// Saves the list at once, so a correction made for an inspection is not lost with a crash; a failed save
// is kept for the save at close.
void saveList(toHilfsliste& list, const QString& caption)
{
    // Marked as changed before saving, so with no directory set no save is tried and the list
    // still counts as changed.
    list.SetChanged(true);
    QString why;
    if (!programSettings().HilfslistenDir.isEmpty() && !list.Save(programSettings().HilfslistenDir, &why)) {
        LogError(QStringLiteral("[PSM-Aufzeichnung] ") + caption + QStringLiteral(": ") + why);
        // Marked again after a failure, so the save at close still writes the list.
        list.SetChanged(true);
        showUserMessage(MessageKind::Warning, QStringLiteral("Die Liste \"%1\" konnte nicht gespeichert werden.\n%2\n"
                                                             "Die Änderung bleibt im Programm und wird beim Beenden gespeichert.")
                                                  .arg(caption, why));
    }
}

} // namespace

TPsmAufzeichnungFenster::TPsmAufzeichnungFenster(tGesamt_Schlagdaten& store, int year, QWidget* parent)
    : TAufzeichnungBasis(store, parent)
{
    setWindowTitle(QStringLiteral("Pflanzenschutz-Aufzeichnung"));
    JahrRadio = new QRadioButton(QStringLiteral("Erntejahr"), this);
    // Both radio buttons have this window as parent and so exclude each other.
    JahrRadio->setChecked(true);
    JahrBox = new QComboBox(this);
    QStringList years;
    store.YearList(years);
    JahrBox->addItems(years);
    const int at = int(years.indexOf(QString::number(year)));
    JahrBox->setCurrentIndex(at >= 0 ? at : int(years.size()) - 1);
    ZeitraumRadio = new QRadioButton(QStringLiteral("Zeitraum vom"), this);
    // The dates default to the whole shown year, or to the current year when the store lists none.
    const int shownYear = JahrBox->currentIndex() >= 0 ? JahrBox->currentText().toInt() : QDate::currentDate().year();
    Von = new QDateEdit(QDate(shownYear, 1, 1), this);
    Bis = new QDateEdit(QDate(shownYear, 12, 31), this);
    for (QDateEdit* d : {Von, Bis}) {
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        d->setCalendarPopup(true);
    }
    AnzeigenButton = new QPushButton(QStringLiteral("Anzeigen"), this);
    QHBoxLayout* h = headLayout();
    h->addWidget(JahrRadio);
    h->addWidget(JahrBox);
    h->addSpacing(16);
    h->addWidget(ZeitraumRadio);
    h->addWidget(Von);
    h->addWidget(new QLabel(QStringLiteral("bis"), this));
    h->addWidget(Bis);
    h->addWidget(AnzeigenButton);
    h->addStretch();

    Grid = addGrid();
    // The columns are set once here; fill changes only rows.
    Grid->SetColCount(cSpalten);
    bodyLayout()->addWidget(Grid);
    auto* hint = new QLabel(QStringLiteral("Doppelklick auf eine fehlende EPPO-Kennung oder Zulassungsnummer öffnet die Frucht bzw. "
                                           "das Mittel in den Hilfslisten. Die Uhrzeit der Anwendung wird in der Schlagkartei "
                                           "nicht erfasst."),
                            this);
    hint->setWordWrap(true);
    bodyLayout()->addWidget(hint);

    // Rows outside the record, the header included, keep the grid's own drawing.
    Grid->OnDrawCell = [this](TExCustomStringgrid& g, int col, int row, QPainter& p, const QRect& rect, const TGridDrawState& st) {
        if (row < 1 || row > int(m_rec.Zeilen.size()))
            return;
        const PsmAufzeichnungZeile& z = m_rec.Zeilen[std::size_t(row - 1)];
        QColor bg;
        bool bold = false;
        // A missing cell and the note stay marked in the selected row as well.
        if (!missingItem(col, row).isEmpty()) {
            bg = kMissing;
            bold = true;
        } else if (col == cHinweis && z.FlikFehlt) {
            bg = kWarning;
        } else if (z.Unvollstaendig() && !st.selected) {
            bg = kIncomplete;
        } else {
            return;
        }
        p.fillRect(rect, bg);
        QFont f = p.font();
        f.setBold(bold);
        p.setFont(f);
        p.setPen(bold ? QColor(0xA0, 0x00, 0x00) : QColor(Qt::black));
        const int a = g.ColAlignment(col);
        // Centred columns are drawn left, since only right and left are mapped here.
        const Qt::Alignment al = Qt::AlignVCenter | (a == caRight ? Qt::AlignRight : Qt::AlignLeft);
        const QRect r = rect.adjusted(2, 0, -2, 0);
        // Text too wide for the cell is cut with an ellipsis.
        p.drawText(r, int(al), p.fontMetrics().elidedText(g.Cells(col, row), Qt::ElideRight, r.width()));
    };
    connect(Grid, &TExCustomStringgrid::DblClick, this, &TPsmAufzeichnungFenster::cellDoubleClicked);

    // In year mode only the year box is usable, in period mode only the two dates.
    auto modes = [this] {
        const bool byYear = JahrRadio->isChecked();
        JahrBox->setEnabled(byYear);
        Von->setEnabled(!byYear);
        Bis->setEnabled(!byYear);
    };
    modes();
    // toggled fires whether JahrRadio is checked or unchecked, so each switch of mode rebuilds
    // once.
    connect(JahrRadio, &QRadioButton::toggled, this, [this, modes] {
        modes();
        Aktualisieren();
    });
    connect(JahrBox, &QComboBox::currentIndexChanged, this, [this] { Aktualisieren(); });
    // Changing the dates rebuilds nothing until this button is pressed.
    connect(AnzeigenButton, &QPushButton::clicked, this, [this] { Aktualisieren(); });
    Aktualisieren();
    fitWindowToGrids();
}

void TPsmAufzeichnungFenster::Aktualisieren()
{
    if (ZeitraumRadio->isChecked()) {
        // A reversed period keeps the previous record and grid.
        if (Von->date() > Bis->date()) {
            showUserMessage(MessageKind::Warning, QStringLiteral("Der Beginn des Zeitraums liegt nach seinem Ende."));
            return;
        }
        // Only the period build shows a wait cursor.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_rec = BuildPsmAufzeichnung(m_store, Von->date(), Bis->date(), Hilfslisten());
        QApplication::restoreOverrideCursor();
    } else if (JahrBox->currentIndex() >= 0) {
        m_rec = BuildPsmAufzeichnung(m_store, JahrBox->currentText().toInt(), Hilfslisten());
    } else {
        m_rec = PsmAufzeichnung{};
    }
    // Taken after each build, so a later double click can tell whether the store moved since.
    rememberStoreState();
    fill();
}

void TPsmAufzeichnungFenster::fill()
{
    setWindowTitle(m_rec.Erntejahr > 0 || m_rec.Zeitraum ? m_rec.Titel() : QStringLiteral("Pflanzenschutz-Aufzeichnung"));
    const int n = int(m_rec.Zeilen.size());
    Grid->BeginUpdate();
    // With no applications the grid still has the header and one blank row.
    Grid->SetRowCount(std::max(2, n + 1));
    Grid->ClearCells();
    // The header order must match the cells built in fillRow and the column constants used by
    // columnOf and the draw handler.
    Grid->SetRows(0, {QStringLiteral("Anwender"), QStringLiteral("Frucht"), QStringLiteral("EPPO"), QStringLiteral("BBCH"),
                      QStringLiteral("Schlag"), QStringLiteral("Nr"), QStringLiteral("Teil"), QStringLiteral("FLIK"),
                      QStringLiteral("Fläche ha"), QStringLiteral("Datum"), QStringLiteral("Uhrzeit"), QStringLiteral("Mittel"),
                      QStringLiteral("Zulassung"), QStringLiteral("Aufwand/ha"), QStringLiteral("Einheit"), QStringLiteral("Menge"),
                      QStringLiteral("Anwendungsart"), QStringLiteral("Indikation"), QStringLiteral("Fehlt"), QStringLiteral("Hinweis")});
    // The numeric columns are right-aligned.
    for (int c : {int(cBBCH), int(cSchlagNr), int(cTeil), int(cFlaeche), int(cAufwand), int(cMenge)})
        Grid->SetColAlignment(c, caRight);
    for (int r = 1; r <= n; ++r)
        fillRow(r);
    Grid->EndUpdate();
    fitColumns(*Grid);
    fitHeight(*Grid);
    setSummary({QStringLiteral("%1 Anwendungen, davon %2 unvollständig").arg(n).arg(m_rec.Unvollstaendig())});
}

void TPsmAufzeichnungFenster::fillRow(int row)
{
    const PsmAufzeichnungZeile& z = m_rec.Zeilen[std::size_t(row - 1)];
    QStringList cells{z.Anwender,
                      z.Frucht,
                      z.EPPO,
                      z.BBCH > 0 ? QString::number(z.BBCH) : QString(),
                      z.Schlag,
                      QString::number(z.SchlagNr),
                      QString::number(z.Teil),
                      z.FLIK,
                      ZahlText(z.Flaeche, 4),
                      dateText(z.Datum),
                      QString(),
                      z.Mittel,
                      z.Zulassung,
                      ZahlText(z.Aufwand, 3),
                      unitShortName(z.Einheit),
                      ZahlText(z.Menge, 3),
                      z.Anwendungsart,
                      z.Indikation,
                      z.Fehlt.join(QStringLiteral(", ")),
                      z.FlikFehlt ? QStringLiteral("kein Feldblock (FLIK)") : QString()};
    // Each missing item writes FehltText into its column only while that cell is empty; items
    // without a column show only in the Fehlt list.
    for (const QString& item : z.Fehlt)
        if (const int c = columnOf(item); c >= 0 && cells[c].isEmpty())
            cells[c] = FehltText();
    Grid->SetRows(row, cells);
}

// Gives the first missing item of the row that maps to col, or an empty string; the draw handler
// marks the cell when it is not empty.
QString TPsmAufzeichnungFenster::missingItem(int col, int row) const
{
    if (row < 1 || row > int(m_rec.Zeilen.size()))
        return {};
    for (const QString& item : m_rec.Zeilen[std::size_t(row - 1)].Fehlt)
        if (columnOf(item) == col)
            return item;
    return {};
}

bool TPsmAufzeichnungFenster::rowIncomplete(int row) const
{
    // Rows outside the record count as complete.
    return row >= 1 && row <= int(m_rec.Zeilen.size()) && m_rec.Zeilen[std::size_t(row - 1)].Unvollstaendig();
}

void TPsmAufzeichnungFenster::cellDoubleClicked(int col, int row)
{
    // Only the EPPO and Zulassung cells of record rows react.
    if (row < 1 || row > int(m_rec.Zeilen.size()) || (col != cEPPO && col != cZulassung))
        return;
    // After a store change the clicked row may no longer match the store; the rebuilt rows are
    // shown and the double click must be repeated.
    if (storeChanged()) {
        // The rows are older than the store: show the current ones first.
        Aktualisieren();
        return;
    }
    // Copied, since lookUpAgain rewrites m_rec.Zeilen while z and its name are still in use.
    const PsmAufzeichnungZeile z = m_rec.Zeilen[std::size_t(row - 1)];
    if (col == cEPPO)
        editCrop(z);
    else
        editProduct(z);
}

void TPsmAufzeichnungFenster::editCrop(const PsmAufzeichnungZeile& z)
{
    // Without a crop on the row there is nothing to edit; the message points to the field card.
    if (z.Frucht.isEmpty()) {
        showUserMessage(MessageKind::Information, QStringLiteral("Auf dem Schlag \"%1\" steht am %2 keine Frucht. Tragen Sie die Frucht "
                                                                 "in der Schlagkartei ein (Basisdaten oder Saat).")
                                                      .arg(z.Schlag, dateText(z.Datum)));
        return;
    }
    toFruchtListe& list = FruchtListe();
    toFRT* entry = nullptr;
    // The first entry whose name matches, letter case ignored.
    for (int i = 0; i < list.Count() && !entry; ++i)
        if (list.at(i)->Name().compare(z.Frucht, Qt::CaseInsensitive) == 0)
            entry = list.at(i);
    THilfFruchtItem dlg(this, &list);
    if (entry) {
        dlg.Load(*entry);
    } else {
        // A crop not in the list yet: the entry is made with the crop's name.
        toFRT neu;
        neu.setName(z.Frucht);
        neu.setAktiv(true);
        dlg.Load(neu);
    }
    // On cancel neither the list nor the rows change.
    if (dlg.exec() != QDialog::Accepted)
        return;
    if (entry) {
        dlg.Store(*entry);
    } else {
        // The dialog stores into a fresh entry, Aktiv set first, and that entry is added to the
        // list.
        auto neu = std::make_unique<toFRT>();
        neu->setAktiv(true);
        dlg.Store(*neu);
        list.Add(std::move(neu));
    }
    saveList(list, QStringLiteral("Früchte"));
    // Rows are matched by the row's crop name, not by a name changed in the dialog.
    lookUpAgain(true, z.Frucht);
}

void TPsmAufzeichnungFenster::editProduct(const PsmAufzeichnungZeile& z)
{
    // Without a product on the row there is nothing to edit.
    if (z.Mittel.isEmpty()) {
        showUserMessage(MessageKind::Information, QStringLiteral("Die Maßnahme auf \"%1\" am %2 nennt kein Mittel. Tragen Sie das Mittel "
                                                                 "in der Schlagkartei ein.")
                                                      .arg(z.Schlag, dateText(z.Datum)));
        return;
    }
    toPflanzenschutzListe& list = PflanzenschutzListe();
    tOPSM* entry = nullptr;
    // As the record finds a product: by the first 25 letters of its name, letter case ignored.
    const QString key = z.Mittel.left(25);
    for (int i = 0; i < list.Count() && !entry; ++i)
        if (list.at(i)->Name().left(25).compare(key, Qt::CaseInsensitive) == 0)
            entry = list.at(i);
    THilfPFSItem dlg(this);
    if (entry) {
        dlg.Load(*entry);
    } else {
        tOPSM neu;
        neu.setName(z.Mittel);
        neu.setAktiv(true);
        dlg.Load(neu);
    }
    // On cancel neither the list nor the rows change.
    if (dlg.exec() != QDialog::Accepted)
        return;
    if (entry) {
        dlg.Store(*entry);
    } else {
        auto neu = std::make_unique<tOPSM>();
        neu->setAktiv(true);
        dlg.Store(*neu);
        list.Add(std::move(neu));
    }
    saveList(list, QStringLiteral("Pflanzenschutz"));
    // Rows are matched again by the first 25 letters of the row's product name.
    lookUpAgain(false, z.Mittel);
}

void TPsmAufzeichnungFenster::lookUpAgain(bool crop, const QString& name)
{
    Grid->BeginUpdate();
    // Only the rows of this crop or product are looked up again and rewritten; the other rows and
    // the remembered store state stay as built.
    for (std::size_t i = 0; i < m_rec.Zeilen.size(); ++i) {
        PsmAufzeichnungZeile& z = m_rec.Zeilen[i];
        const bool same = crop ? z.Frucht.compare(name, Qt::CaseInsensitive) == 0
                               : z.Mittel.left(25).compare(name.left(25), Qt::CaseInsensitive) == 0;
        if (!same)
            continue;
        PsmZeileNachschlagen(z, Hilfslisten());
        fillRow(int(i) + 1);
    }
    Grid->EndUpdate();
    // Repainted so the draw handler colours the rewritten rows from their new missing items.
    Grid->viewport()->update();
    // The incomplete rows are counted again, as looked-up rows may now be complete.
    setSummary({QStringLiteral("%1 Anwendungen, davon %2 unvollständig").arg(m_rec.Zeilen.size()).arg(m_rec.Unvollstaendig())});
}

RecordReport TPsmAufzeichnungFenster::report() const { return PsmAufzeichnungReport(m_rec, BetriebAngaben::ausEinstellungen()); }

QJsonObject TPsmAufzeichnungFenster::json() const { return PsmAufzeichnungJson(m_rec, BetriebAngaben::ausEinstellungen()); }

QByteArray TPsmAufzeichnungFenster::csv() const { return PsmAufzeichnungCsv(m_rec); }

QString TPsmAufzeichnungFenster::fileBase() const
{
    // A period is named by its first and last day in ISO form, a harvest year by its number.
    if (m_rec.Zeitraum)
        return QStringLiteral("Pflanzenschutz-Aufzeichnung_%1_%2").arg(m_rec.Von.toString(Qt::ISODate), m_rec.Bis.toString(Qt::ISODate));
    return QStringLiteral("Pflanzenschutz-Aufzeichnung_%1").arg(m_rec.Erntejahr);
}

} // namespace kw
