#pragma once
// Every named field of a master-data entry as a (name, value) pair in record order, for exporters (JSON,
// CSV) and checks. Arrays become JSON arrays, the crop's sowing data a nested object ("Saatdaten"),
// Booleans true/false, the lessor's payment dates "YYYY-MM-DD" or null. A lessor's first name, street,
// telephone and fax appear as "Vorname", "Strasse", "Telefon" and "Fax".

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <utility>
#include <vector>

namespace kw {

class tOBaseListe;
class THilfslisten;

using EntryFieldList = std::vector<std::pair<QString, QJsonValue>>;

EntryFieldList EntryFields(const tOBaseListe& entry);
QJsonObject EntryToJson(const tOBaseListe& entry);

// The whole master data: {"Maschinen": [...], ..., "Verpaechter": [...], "Anwender": [9 names]}.
QJsonObject HilfslistenToJson(THilfslisten& lists);
// The same as CSV: one block per list (a header line "Liste;field;..." and one line per entry), blocks
// separated by an empty line; arrays spread over columns "Name[i]", nested fields as "Saatdaten.Name".
QString HilfslistenToCsv(THilfslisten& lists);

} // namespace kw
