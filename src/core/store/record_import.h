#pragma once
// Reading a record from a JSON object written with the keys of the export (record_export.h): each key is
// a field name of the record, dates are "YYYY-MM-DD" (null: no date), arrays hold every element. Keys
// that are not a field of the record are refused, so a misspelt key never goes unnoticed.

#include <QString>

class QJsonObject;

namespace kw {

class toArb;

// Sets the fields named in obj on op; fields not named keep their value. False with a German message on
// an unknown key or a value of the wrong type (op may then be partly set).
bool ReadOperationJson(const QJsonObject& obj, toArb& op, QString* error);

} // namespace kw
