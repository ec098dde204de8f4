#pragma once
// What the records for the authorities share: the farm lines, the field block list of a field, the main
// line of a pass, dates as YYYY-MM-DD and the plain-text forms of numbers for CSV files.

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "core/base/number_text.h"

namespace kw {

class TSchlag5;
class toArb;

// The farm lines of the settings ("Betrieb"), printed and exported whatever "Report" says: a record for
// the authorities names its farm.
struct BetriebAngaben {
    QString Name, Nummer, Strasse, Ort;
    static BetriebAngaben ausEinstellungen();
    QJsonObject json() const;
    // "Betrieb: name  Betriebsnummer: nr" and "Anschrift: street, town", as far as set.
    QStringList zeilen() const;
};

// Every field block identifier of the field's parcel shares, distinct, in share order, joined by ",".
QString FlikListe(const TSchlag5& field);

// The main lines of a field's passes by group value, so a further line finds the line it belongs to.
class PassMainLines {
public:
    // kind < 0: main lines of any kind.
    PassMainLines(const TSchlag5& field, int kind);
    // The main line of op's pass: the nearest main line with op's group value before it in list order, else
    // the first one after it; op itself when it is a main line or its pass has none.
    const toArb* of(const toArb& op) const;

private:
    QHash<const toArb*, const toArb*> m_main;
};

// A day number as "YYYY-MM-DD"; empty for no date.
QString IsoDatum(double day);
// Whole day of a day number (the time of day dropped); 0 for no date.
int TagNummer(double day);

// CSV, screen numbers and rounding: core/base/number_text.h.

} // namespace kw
