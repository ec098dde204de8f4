#pragma once
// The one way every krumenwart-cli command opens a data folder, checks its harvest year and finds a field.
//
// Field keys are "NR/TEIL". A bare "NR" names the field when the year holds exactly one part of that
// number; with several parts it is refused with exit code 2 and a German message listing them, so a
// script never works on a part it did not mean. A key naming no field of the year gives exit code 1.

#include <QList>
#include <QString>
#include <vector>

namespace kw {
class tGesamt_Schlagdaten;
class TOSchlaege;
class TSchlag5;
} // namespace kw

namespace kw::cli {

class Options;

// Makes the existing folder this run's data folder (settings and log point at it) and loads every year
// into store. -1 to go on; 2 when no folder was given, 1 when it does not exist (message printed).
int openDataFolder(const Options& opt, const QString& data, tGesamt_Schlagdaten& store);

// -1 when the store holds the year, else 1 after the German message.
int requireYear(const tGesamt_Schlagdaten& store, int year);

// openDataFolder and requireYear in one; *jahr is the year on success.
int openYear(const Options& opt, const QString& data, tGesamt_Schlagdaten& store, int year, TOSchlaege** jahr);

// A field key as written: teil is -1 for a bare number.
struct FieldKey {
    int nr = 0;
    int teil = -1;
    QString text() const;
};
// Reads "NR/TEIL" or "NR" without looking at any data; false with a German message.
bool parseFieldKey(const QString& text, FieldKey* key, QString* error);

// Resolves a key against one year by the rule above. -1 and *nr, *teil set when found; otherwise the
// exit code (2 or 1) after the message.
int resolveField(const Options& opt, const TOSchlaege& year, const QString& key, int* nr, int* teil);
// The same, handing back the field itself.
int findField(const Options& opt, const TOSchlaege& year, const QString& key, TSchlag5** field);
// A comma-separated list of keys ("1/1,2,5/2"), each resolved as above; a field named twice is refused
// with exit code 2.
int findFields(const Options& opt, const TOSchlaege& year, const QString& list, std::vector<TSchlag5*>* fields);
// A key for a command over several years: a bare number is the one part held under that number in the
// given years (all years when the list is empty); several different parts are refused with exit code 2.
int resolveFieldInYears(const Options& opt, const tGesamt_Schlagdaten& store, const QList<int>& years,
                        const QString& key, int* nr, int* teil);

} // namespace kw::cli
