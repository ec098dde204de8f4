#pragma once
// What the period dialog TAuswertungszeitraum2 hands back: harvest years ("Erntejahr") or a date range
// ("Zeitraum"), or entries of a saved list ("Gespeicherte").

#include <QStringList>

namespace kw {

struct AuswertungszeitraumAuswahl {
    QStringList Jahre;      // the chosen years in list order; empty in range mode
    double Von = 0.0;       // day numbers; both 0 in year mode
    double Bis = 0.0;
    QStringList Gespeicherte; // the chosen saved entries ("Gespeicherte" mode only)
};

enum class ZeitraumModus { Erntejahr, Zeitraum, Gespeicherte };

// years: the years of the list with their selection state; from/to: the two dates (day numbers, the time of
// day dropped so that a range takes whole days). A range whose end lies before its start is turned round.
AuswertungszeitraumAuswahl AuswertungszeitraumErgebnis(ZeitraumModus modus, const QStringList& jahre,
                                                       const QList<bool>& jahrGewaehlt, double von, double bis,
                                                       const QStringList& gespeichert = {},
                                                       const QList<bool>& gespeichertGewaehlt = {});

// True when a date (day number, with a time of day) lies on a day of the range [von, bis], both days included.
bool DatumImZeitraum(double datum, double von, double bis);

} // namespace kw
