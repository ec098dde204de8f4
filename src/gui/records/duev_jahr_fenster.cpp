/*
 * Shows the yearly record of a fertiliser year in two grids, requirement and nutrients applied,
 * below a label of intro lines. Aktualisieren builds the record for the chosen year with the crop
 * list, fills both grids from the report's first two tables and gathers the closing lines and
 * table notes into the summary; each change of year rebuilds.
 */
#include "gui/records/duev_jahr_fenster.h"

#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"
#include "gui/controls/ex_stringgrid.h"
#include "report/records_report.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kw {

TDuevJahrFenster::TDuevJahrFenster(tGesamt_Schlagdaten& store, int year, QWidget* parent) : TAufzeichnungBasis(store, parent)
{
    setWindowTitle(QStringLiteral("Jährliche Aufzeichnung nach DüV"));
    JahrBox = new QComboBox(this);
    QStringList years;
    store.YearList(years);
    JahrBox->addItems(years);
    const int at = int(years.indexOf(QString::number(year)));
    // A year missing from the list falls back to the last one; with no years the index is -1 and
    // the record stays empty.
    JahrBox->setCurrentIndex(at >= 0 ? at : int(years.size()) - 1);
    QHBoxLayout* h = headLayout();
    h->addWidget(new QLabel(QStringLiteral("Düngejahr (Kalenderjahr)"), this));
    h->addWidget(JahrBox);
    h->addStretch();
    Hinweise = new QLabel(this);
    Hinweise->setWordWrap(true);
    bodyLayout()->addWidget(Hinweise);
    // Each heading is a bold label placed in the body just before its grid.
    auto heading = [this](const QString& text) {
        auto* l = new QLabel(text, this);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        bodyLayout()->addWidget(l);
    };
    heading(QStringLiteral("Düngebedarf"));
    BedarfGrid = addGrid();
    // Both grids get the same stretch, so extra height is shared between them.
    bodyLayout()->addWidget(BedarfGrid, 1);
    heading(QStringLiteral("Nährstoffeinsatz"));
    EinsatzGrid = addGrid();
    bodyLayout()->addWidget(EinsatzGrid, 1);
    connect(JahrBox, &QComboBox::currentIndexChanged, this, [this] { Aktualisieren(); });
    Aktualisieren();
    fitWindowToGrids();
}

void TDuevJahrFenster::Aktualisieren()
{
    const int year = JahrBox->currentIndex() >= 0 ? JahrBox->currentText().toInt() : 0;
    // Year 0 (no entry in the box) gives an empty record.
    m_rec = year > 0 ? BuildDuevJahr(m_store, year, FruchtListe()) : DuevJahr{};
    rememberStoreState();
    setWindowTitle(year > 0 ? m_rec.Titel() : QStringLiteral("Jährliche Aufzeichnung nach DüV"));
    const RecordReport r = report();
    QStringList intro = r.introLines;
    // The record's own notes follow the report's intro lines in the label.
    intro << m_rec.Hinweise;
    Hinweise->setText(intro.join(QLatin1Char('\n')));
    // With fewer than two tables the grids and the summary keep what they showed before.
    if (r.tables.size() >= 2) {
        fillGrid(*BedarfGrid, r.tables[0]);
        fillGrid(*EinsatzGrid, r.tables[1]);
        QStringList lines = r.closingLines;
        // Each table's notes follow the closing lines, in table order.
        for (const auto& t : r.tables)
            lines << t.notes;
        setSummary(lines);
    }
}

RecordReport TDuevJahrFenster::report() const { return DuevJahrReport(m_rec, BetriebAngaben::ausEinstellungen()); }

QJsonObject TDuevJahrFenster::json() const { return DuevJahrJson(m_rec, BetriebAngaben::ausEinstellungen()); }

QByteArray TDuevJahrFenster::csv() const { return DuevJahrCsv(m_rec); }

QString TDuevJahrFenster::fileBase() const { return QStringLiteral("Aufzeichnung_DueV_%1").arg(m_rec.Jahr); }

} // namespace kw
