/*
 * Shows a TErwartungErnte: one tab per year slot with a grid of the harvests taken and a line of
 * their sums, a summary grid of the averages, and the result in bold. The constructor only builds
 * empty grids with headers. Berechne runs the calculation for the crop and year on the store and
 * crop list, then fill redraws every part from m_e, so the getters show data only after Berechne
 * has run.
 */
#include "gui/fertiliser/erwartung_ernte_fenster.h"
#include "core/base/number_text.h"

#include "core/base/utils.h"
#include "gui/controls/ex_stringgrid.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kw {

TErwartungErnteFenster::TErwartungErnteFenster(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ErwartungErnte"));
    setWindowTitle(QStringLiteral("Ertragserwartung"));
    auto* lay = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    // One tab title per slot; the array has exactly TErwartungErnte::Jahre entries, matching the
    // loop below.
    static const char* const pages[TErwartungErnte::Jahre] = {"Vorjahr", "VorVorjahr", "Jahr - 3", "Jahr-4", "Jahr-5",
                                                             "Kontrolle"};
    for (int k = 0; k < TErwartungErnte::Jahre; ++k) {
        auto* page = new QWidget(m_tabs);
        auto* pl = new QVBoxLayout(page);
        auto* g = new TExStringgrid(page);
        g->SetColCount(6);
        g->SetFixedRows(1);
        // Only the header row exists until fill sets the count.
        g->SetRowCount(1);
        const QStringList heads{QStringLiteral("Datum"), QStringLiteral("Schlag"), QStringLiteral("Nr"),
                                QStringLiteral("Teil"), QStringLiteral("Ertrag"), QStringLiteral("Fl\u00E4che")};
        g->SetRows(0, heads);
        for (int c : {2, 3, 4, 5})
            g->SetColAlignment(c, caRight);
        g->SetColWidths(0, 84);
        g->SetColWidths(1, 170);
        g->SetColWidths(4, 90);
        g->SetColWidths(5, 90);
        m_grids[k] = g;
        m_sums[k] = new QLabel(page);
        pl->addWidget(g, 1);
        pl->addWidget(m_sums[k]);
        m_tabs->addTab(page, QString::fromUtf8(pages[k]));
    }
    lay->addWidget(m_tabs, 1);
    m_summen = new TExStringgrid(this);
    m_summen->SetColCount(3);
    m_summen->SetFixedRows(1);
    m_summen->SetRowCount(1);
    m_summen->SetRows(0, {QStringLiteral("Jahr"), QStringLiteral("Durchschnitt"), QStringLiteral("verwendet")});
    m_summen->SetColWidths(1, 110);
    m_summen->SetColWidths(2, 110);
    m_summen->SetColAlignment(1, caRight);
    m_summen->SetColAlignment(2, caRight);
    m_summen->setMinimumHeight(170);
    lay->addWidget(m_summen);
    m_result = new QLabel(this);
    QFont f = m_result->font();
    f.setBold(true);
    m_result->setFont(f);
    lay->addWidget(m_result);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    lay->addWidget(box);
    resize(620, 560);
}

double TErwartungErnteFenster::Berechne(const tGesamt_Schlagdaten& store, const toFruchtListe& crops,
                                        const QString& crop, int year)
{
    // The title comes from the result, so it is replaced on each call.
    m_e.Berechne(store, crops, crop, year);
    setWindowTitle(m_e.Titel);
    fill();
    return m_e.Ergebnis;
}

void TErwartungErnteFenster::fill()
{
    for (int k = 0; k < TErwartungErnte::Jahre; ++k) {
        const auto& list = m_e.Ernten[std::size_t(k)];
        TExStringgrid* g = m_grids[k];
        // The grid is cleared and resized to header plus harvests within one update, so rows of an
        // earlier, longer list do not remain.
        g->BeginUpdate();
        g->ClearCells();
        g->SetRowCount(1 + int(list.size()));
        for (int i = 0; i < int(list.size()); ++i) {
            const tErnte& e = list[std::size_t(i)];
            g->SetRows(1 + i, {DoubleToDate(e.Datum).toString(QStringLiteral("dd.MM.yyyy")), e.Schlagname,
                               QString::number(e.SchlagNr), QString::number(e.Teil),
                               QString::asprintf("%5.2f dt", e.Ertrag), QString::asprintf("%5.2f ha", e.Flaeche)});
        }
        g->EndUpdate();
        const double s = m_e.Summe[std::size_t(k)], a = m_e.Flaeche[std::size_t(k)];
        // The per-hectare figure is shown only for an area above zero: 120 dt on 2 ha gives 60.00
        // dt/ha, while 0 ha gives "-".
        m_sums[k]->setText(QStringLiteral("Gesamtmenge %1 dt     GesamtFl\u00E4che %2 ha     %3 dt/ha")
                               .arg(ZahlFormat("%.2f", s), ZahlFormat("%.2f", a),
                                    a > 0 ? ZahlFormat("%.2f", s / a) : QStringLiteral("-")));
        // The tooltip shows the calendar year that slot stands for, since the tab titles are
        // relative.
        m_tabs->setTabToolTip(k, QString::number(m_e.JahrVon(k)));
    }
    m_summen->BeginUpdate();
    m_summen->ClearCells();
    m_summen->SetRowCount(1 + TErwartungErnte::Jahre);
    for (int k = 0; k < TErwartungErnte::Jahre; ++k) {
        const std::size_t i = std::size_t(k);
        // The average is left blank for a year without area, and the used value only appears when
        // Zaehlt marks the year as counted.
        m_summen->SetRows(1 + k, {QString::number(m_e.JahrVon(k)),
                                  m_e.Flaeche[i] > 0 ? ZahlFormat("%5.1f", m_e.Schnitt[i]) : QString(),
                                  m_e.Zaehlt[i] ? ZahlFormat("%5.2f", m_e.Verwendet[i]) : QString()});
    }
    m_summen->EndUpdate();
    // The header row is kept; each call writes one row per slot below it.
    m_result->setText(QStringLiteral("Duchschnittsertrag  ") + ZahlFormat("%.1f", m_e.Ergebnis)
                      + QStringLiteral(" dt/ha"));
}

} // namespace kw
