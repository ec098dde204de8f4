/*
 * Fills a dialog grid with the single entries behind one contribution-margin line, in the order
 * NachDatum returns them. FillMaterial and FillMachines each set the title and call shape with
 * their own ten headings, widths and alignments. They then write one row per entry from row 1
 * onwards and return the entry count, which TAuswertung checks before showing the dialog. Amounts
 * are padded text with units or currency symbols appended.
 */
#include "gui/evaluation/auswertung_sub.h"

#include "core/base/number_text.h"

#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/evaluation/db_aufschluesselung.h"
#include "gui/controls/ex_stringgrid.h"

#include <QDate>
#include <cmath>
#include <QVBoxLayout>

namespace kw {

namespace {

QString dateText(double d)
{
    const QDate date = DoubleToDate(d);
    // A zero or invalid date gives an empty cell.
    return date.isValid() && d != 0.0 ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// Two decimals when asked for 2; any other value gives 4.
QString areaText(double a, int dec) { return ZahlText(a, dec == 2 ? 2 : 4) + QStringLiteral(" ha"); }

} // namespace

TAuswertungSub::TAuswertungSub(QWidget* parent) : QDialog(parent)
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    Grid = new TExStringgrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->SetOptions(goRowSelect | goColSizing);
    l->addWidget(Grid);
}

void TAuswertungSub::shape(const QStringList& heads, const std::vector<int>& widths, const std::vector<bool>& right,
                           int rows)
{
    Grid->SetColCount(int(widths.size()));
    // The heading row is fixed only when data rows follow; the row count adds 1 for it.
    Grid->SetFixedRows(rows > 0 ? 1 : 0);
    Grid->SetRowCount(rows + 1);
    Grid->SetRows(0, heads);
    int w = 0;
    for (std::size_t c = 0; c < widths.size(); ++c) {
        Grid->SetColWidths(int(c), widths[c]);
        Grid->SetColAlignment(int(c), right[c] ? caRight : caLeft);
        w += widths[c];
    }
    // Width is the column sum plus 30, so the material layout gets 805 + 30 = 835. Height is 80 +
    // 22 per row, capped at 600 (10 rows give 300; 24 rows would give 608, so 600).
    resize(w + 30, std::min(600, 80 + 22 * rows));
}

int TAuswertungSub::FillMaterial(const QString& title, const DBAufschluesselung& lists, int list, int areaDecimals)
{
    setWindowTitle(QStringLiteral("Aufschlüsselung ") + title);
    const auto lines = lists.NachDatum(list);
    Grid->BeginUpdate();
    shape({QStringLiteral("Datum"), QString(), QStringLiteral("Schlag"), QStringLiteral("Name"), QStringLiteral("Menge"),
           QString(), QStringLiteral("Fläche"), QStringLiteral("Preis"), QString(), QStringLiteral("Kosten")},
          {80, 40, 160, 140, 60, 40, 80, 80, 45, 80},
          {false, true, false, false, true, false, true, true, false, true}, int(lines.size()));
    int row = 1;
    for (const DBPosten* p : lines) {
        // The second column shows field number and part as "%3d/%d", so field 7, part 1 becomes "
        // 7/1 ".
        Grid->SetRows(row++, {dateText(p->Datum), QString::asprintf("%3d/%d ", int(p->SchlagNr), int(p->Teil)),
                              lists.SchlagName(*p), p->Bezeichnung.Text(), ZahlText(p->Menge, 2).rightJustified(6) + QLatin1Char(' '),
                              unitShortName(p->Einh), areaText(p->Flaeche, areaDecimals),
                              ZahlText(p->Preis, 2).rightJustified(4) + QLatin1Char(' '),
                              CurrencySymbolOf(p->Waehrung) + QLatin1Char('/') + unitShortName(p->PEinh),
                              ZahlText(p->Kosten, 2).rightJustified(6) + QLatin1Char(' ') + CurrencySymbolOf(p->Waehrung)});
    }
    Grid->EndUpdate();
    return int(lines.size());
}

int TAuswertungSub::FillMachines(const QString& title, const DBAufschluesselung& lists, int list, int areaDecimals)
{
    setWindowTitle(QStringLiteral("Aufschlüsselung ") + title);
    const auto lines = lists.NachDatum(list);
    Grid->BeginUpdate();
    shape({QStringLiteral("Datum"), QString(), QStringLiteral("Schlag"), QStringLiteral("Name"), QStringLiteral("Fläche"),
           QStringLiteral("Zeit"), QStringLiteral(" Masch/ha"), QStringLiteral(" Masch/h"), QStringLiteral(" Schlepp./h"),
           QStringLiteral("Kosten")},
          {80, 40, 160, 140, 65, 65, 65, 65, 65, 65},
          {false, true, false, false, true, true, true, true, true, true}, int(lines.size()));
    int row = 1;
    for (const DBPosten* p : lines) {
        // Hours are split into whole hours and rounded minutes, so 1.75 shows as " 1:45". A
        // non-finite value shows as 0:00.
        const int h = std::isfinite(p->Stunden) ? int(p->Stunden) : 0;
        const int m = std::isfinite(p->Stunden) ? int(std::lround((p->Stunden - h) * 60)) : 0;
        QString name = p->Maschine.Text();
        const QString tractor = p->Maschine2.Text();
        // The tractor name follows the machine name after " / ", or stands alone when there is no
        // machine name.
        if (!tractor.isEmpty())
            name += (name.isEmpty() ? QString() : QStringLiteral(" / ")) + tractor;
        Grid->SetRows(row++, {dateText(p->Datum), QString::asprintf("%3d/%d ", int(p->SchlagNr), int(p->Teil)),
                              lists.SchlagName(*p), name, areaText(p->Flaeche, areaDecimals),
                              QString::asprintf("%2d:%02d", h, m), ZahlText(p->MKostenHa, 2).rightJustified(4),
                              ZahlText(p->MKostenStd, 2).rightJustified(4) + QLatin1Char(' '), ZahlText(p->SKostenStd, 2).rightJustified(6),
                              ZahlText(p->MKosten, 2).rightJustified(6) + QLatin1Char(' ') + CurrencySymbol()});
    }
    Grid->EndUpdate();
    return int(lines.size());
}

} // namespace kw
