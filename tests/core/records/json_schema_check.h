/*
 * Validates a parsed JSON value against a schema object in one recursive walk, starting at the
 * root path $ and appending German problem texts to a shared list. check is the entry point. load
 * returns an empty object when the file cannot be opened or parsed, and an empty schema raises no
 * problems. At each level, walk flags unknown keywords, then tests the type and stops on a
 * mismatch. It then applies the value keywords and descends into object properties and array items
 * with the path extended. oneOf runs the same walk into scratch lists to count the alternatives
 * that fit.
 */
#pragma once
// A small JSON Schema checker for the keywords the record schemas in docs/ use: type, properties, required,
// additionalProperties (false), items, enum, const, pattern, minimum, oneOf. It keeps the test free of a
// Python dependency; a keyword it does not know fails the check, so the schemas cannot outgrow it unnoticed.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace kw::test {

// Holds no state, so one instance can check any number of values.
class JsonSchemaCheck {
public:
    // Problems found, each with its JSON path; empty when the value fits.
    QStringList check(const QJsonValue& value, const QJsonObject& schema) const
    {
        QStringList problems;
        walk(value, schema, QStringLiteral("$"), problems);
        return problems;
    }

    static QJsonObject load(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }

private:
    // QJsonValue stores every number as a double, so integer means a double without a fraction:
    // 3.0 passes and 3.5 fails. An unknown type name never matches.
    static bool hasType(const QJsonValue& v, const QString& t)
    {
        if (t == QLatin1String("object"))
            return v.isObject();
        if (t == QLatin1String("array"))
            return v.isArray();
        if (t == QLatin1String("string"))
            return v.isString();
        if (t == QLatin1String("boolean"))
            return v.isBool();
        if (t == QLatin1String("null"))
            return v.isNull();
        if (t == QLatin1String("number"))
            return v.isDouble();
        if (t == QLatin1String("integer"))
            return v.isDouble() && std::floor(v.toDouble()) == v.toDouble();
        return false;
    }

    void walk(const QJsonValue& v, const QJsonObject& s, const QString& path, QStringList& out) const
    {
        // Annotation keys such as title and description are accepted here but have no effect on
        // the result.
        static const QStringList known{QStringLiteral("$schema"), QStringLiteral("$id"), QStringLiteral("title"),
                                       QStringLiteral("description"), QStringLiteral("type"), QStringLiteral("properties"),
                                       QStringLiteral("required"), QStringLiteral("additionalProperties"),
                                       QStringLiteral("items"), QStringLiteral("enum"), QStringLiteral("const"),
                                       QStringLiteral("pattern"), QStringLiteral("minimum"), QStringLiteral("oneOf")};
        for (const QString& k : s.keys())
            if (!known.contains(k))
                out << path + QStringLiteral(": unbekanntes Schlüsselwort ") + k;
        if (s.contains(QStringLiteral("type"))) {
            const QJsonValue t = s.value(QStringLiteral("type"));
            QStringList types;
            // type may be one name or an array of names, and the value needs to fit at least one
            // of them.
            if (t.isArray())
                for (const QJsonValue& x : t.toArray())
                    types << x.toString();
            else
                types << t.toString();
            bool ok = false;
            for (const QString& x : types)
                ok = ok || hasType(v, x);
            if (!ok) {
                out << path + QStringLiteral(": Typ ist nicht ") + types.join(QLatin1Char('|'));
                // Returning here skips all further checks and the children, so a wrongly typed
                // value yields just this one problem.
                return;
            }
        }
        // const and enum compare the whole value with QJsonValue equality, for objects and arrays
        // as well as scalars.
        if (s.contains(QStringLiteral("const")) && v != s.value(QStringLiteral("const")))
            out << path + QStringLiteral(": nicht der feste Wert");
        if (s.contains(QStringLiteral("enum")) && !s.value(QStringLiteral("enum")).toArray().contains(v))
            out << path + QStringLiteral(": nicht in enum");
        // QRegularExpression::match searches anywhere in the string, so a pattern must anchor
        // itself with ^ and $ to constrain the whole text. Non-strings skip this check.
        if (s.contains(QStringLiteral("pattern")) && v.isString()
            && !QRegularExpression(s.value(QStringLiteral("pattern")).toString()).match(v.toString()).hasMatch())
            out << path + QStringLiteral(": passt nicht zum Muster");
        // minimum is inclusive, so a value equal to it passes; only numbers are checked.
        if (s.contains(QStringLiteral("minimum")) && v.isDouble() && v.toDouble() < s.value(QStringLiteral("minimum")).toDouble())
            out << path + QStringLiteral(": unter dem Minimum");
        // The problems of each alternative are discarded and only the count of clean ones matters.
        // A value fitting two alternatives fails just as one fitting none does.
        if (s.contains(QStringLiteral("oneOf"))) {
            int fits = 0;
            for (const QJsonValue& alt : s.value(QStringLiteral("oneOf")).toArray()) {
                QStringList p;
                walk(v, alt.toObject(), path, p);
                fits += p.isEmpty() ? 1 : 0;
            }
            if (fits != 1)
                out << path + QStringLiteral(": passt auf %1 statt genau eine Alternative").arg(fits);
        }
        // Object rules apply whenever the value is an object, whether or not the schema names a
        // type.
        if (v.isObject()) {
            const QJsonObject o = v.toObject();
            const QJsonObject props = s.value(QStringLiteral("properties")).toObject();
            for (const QJsonValue& r : s.value(QStringLiteral("required")).toArray())
                if (!o.contains(r.toString()))
                    out << path + QStringLiteral(": es fehlt ") + r.toString();
            // Keys without a property schema pass unless additionalProperties is exactly false; a
            // schema object given there is not applied.
            for (auto it = o.begin(); it != o.end(); ++it) {
                if (props.contains(it.key()))
                    walk(it.value(), props.value(it.key()).toObject(), path + QLatin1Char('.') + it.key(), out);
                else if (s.value(QStringLiteral("additionalProperties")) == QJsonValue(false))
                    out << path + QStringLiteral(": nicht vorgesehen: ") + it.key();
            }
        }
        // items is one schema applied to every element, with the index added to the path, as in
        // $.Zeilen[1].
        if (v.isArray() && s.contains(QStringLiteral("items"))) {
            const QJsonArray a = v.toArray();
            for (int i = 0; i < a.size(); ++i)
                walk(a.at(i), s.value(QStringLiteral("items")).toObject(), path + QStringLiteral("[%1]").arg(i), out);
        }
    }
};

} // namespace kw::test
