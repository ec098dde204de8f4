/*
 * Shows the fertiliser record of one harvest year, for all fields or a chosen one, in a single
 * grid. The year box lists the store's years, and fillFields refills the field box from the chosen
 * year; Aktualisieren builds the record with chosenField(), fills the grid from the report's first
 * table and puts its closing lines into the summary. m_filling keeps the field box's own refill
 * from starting a second rebuild.
 */
#include "gui/records/duenge_doku_fenster.h"

#include "core/store/multi_year_store.h"
#include "gui/controls/ex_stringgrid.h"
#include "report/records_report.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace kw {

TDuengeDokuFenster::TDuengeDokuFenster(tGesamt_Schlagdaten& store, int year, QWidget* parent) : TAufzeichnungBasis(store, parent)
{
    setWindowTitle(QStringLiteral("Düngedokumentation"));
    JahrBox = new QComboBox(this);
    QStringList years;
    store.YearList(years);
    JahrBox->addItems(years);
    const int at = int(years.indexOf(QString::number(year)));
    // A year missing from the list falls back to the last one; with no years the index is -1 and
    // the record stays empty.
    JahrBox->setCurrentIndex(at >= 0 ? at : int(years.size()) - 1);
    SchlagBox = new QComboBox(this);
    SchlagBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    QHBoxLayout* h = headLayout();
    h->addWidget(new QLabel(QStringLiteral("Erntejahr"), this));
    h->addWidget(JahrBox);
    h->addSpacing(16);
    h->addWidget(new QLabel(QStringLiteral("Schlag"), this));
    h->addWidget(SchlagBox);
    h->addStretch();
    Grid = addGrid();
    bodyLayout()->addWidget(Grid);
    // Filled before the signals are connected, so the first fill starts no rebuild.
    fillFields();
    // A new year changes the field list first, so chosenField() looks in that year.
    connect(JahrBox, &QComboBox::currentIndexChanged, this, [this] {
        fillFields();
        Aktualisieren();
    });
    connect(SchlagBox, &QComboBox::currentIndexChanged, this, [this] {
        // Index changes caused by fillFields itself are ignored.
        if (!m_filling)
            Aktualisieren();
    });
    Aktualisieren();
    fitWindowToGrids();
}

void TDuengeDokuFenster::fillFields()
{
    m_filling = true;
    // The chosen field's key, kept so the same field stays chosen when the list is refilled.
    const QString before = SchlagBox->currentData().toString();
    SchlagBox->clear();
    // The empty key stands for all fields; chosenField() turns it into nullptr.
    SchlagBox->addItem(QStringLiteral("Alle Schläge"), QString());
    if (const TOSchlaege* y = JahrBox->currentIndex() >= 0 ? m_store.GetYear(JahrBox->currentText().toInt()) : nullptr)
        for (const auto& f : *y) {
            // The key is number and part, e.g. "12/3"; chosenField() matches the same text.
            const QString key = QStringLiteral("%1/%2").arg(f->SchlagNr()).arg(f->Teil());
            SchlagBox->addItem(QStringLiteral("%1 (%2)").arg(f->Name().trimmed(), key), key);
        }
    const int keep = SchlagBox->findData(before);
    // A field no longer in the year falls back to all fields.
    SchlagBox->setCurrentIndex(keep >= 0 ? keep : 0);
    m_filling = false;
}

const TSchlag5* TDuengeDokuFenster::chosenField() const
{
    const QString key = SchlagBox->currentData().toString();
    const TOSchlaege* y = JahrBox->currentIndex() >= 0 ? m_store.GetYear(JahrBox->currentText().toInt()) : nullptr;
    if (key.isEmpty() || !y)
        return nullptr;
    // A key not found, e.g. a field removed since the list was filled, gives nullptr, the same as
    // all fields.
    for (const auto& f : *y)
        if (QStringLiteral("%1/%2").arg(f->SchlagNr()).arg(f->Teil()) == key)
            return f.get();
    return nullptr;
}

void TDuengeDokuFenster::Aktualisieren()
{
    // Checked before rememberStoreState, which resets the comparison.
    if (storeChanged())
        fillFields(); // fields may have come or gone
    const int year = JahrBox->currentIndex() >= 0 ? JahrBox->currentText().toInt() : 0;
    // Year 0 (no entry in the box) gives an empty record.
    m_doc = year > 0 ? BuildDuengeDoku(m_store, year, chosenField()) : DuengeDoku{};
    rememberStoreState();
    setWindowTitle(year > 0 ? m_doc.Titel() : QStringLiteral("Düngedokumentation"));
    const RecordReport r = report();
    // Only the first table is shown; without tables the grid keeps its previous rows.
    if (!r.tables.empty())
        fillGrid(*Grid, r.tables.front());
    setSummary(r.closingLines);
}

RecordReport TDuengeDokuFenster::report() const { return DuengeDokuReport(m_doc, BetriebAngaben::ausEinstellungen()); }

QJsonObject TDuengeDokuFenster::json() const { return DuengeDokuJson(m_doc, BetriebAngaben::ausEinstellungen()); }

QByteArray TDuengeDokuFenster::csv() const { return DuengeDokuCsv(m_doc); }

QString TDuengeDokuFenster::fileBase() const
{
    QString base = QStringLiteral("Duengedokumentation_%1").arg(m_doc.Erntejahr);
    if (const QString key = SchlagBox->currentData().toString(); !key.isEmpty())
        base += QStringLiteral("_Schlag_") + QString(key).replace(QLatin1Char('/'), QLatin1Char('-'));
    return base;
}

} // namespace kw
