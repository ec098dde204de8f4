#pragma once
// Headless export of the field record: every year, field, operation and parcel share with every named
// field of its record, as JSON (one document) or CSV (one file per record kind, semicolon-separated).
// Texts are decoded from code page 1252, dates written as YYYY-MM-DD (null or empty for no date).

#include <QString>

class QIODevice;

namespace kw {

class tGesamt_Schlagdaten;
class toArb;
class TSchlag5;

// year 0 exports every year.
void WriteStoreJson(QIODevice& out, tGesamt_Schlagdaten& store, int year = 0);
// One operation as a JSON object; one field with its operations and parcel shares, keyed like the export.
void WriteOperationJson(QIODevice& out, const toArb& op);
void WriteFieldJson(QIODevice& out, const TSchlag5& field);
// Writes Schlaege.csv, Arbeiten.csv and Fluren.csv into dir; false with a German error text on failure.
bool WriteStoreCsv(const QString& dir, tGesamt_Schlagdaten& store, int year, QString* error);

} // namespace kw
