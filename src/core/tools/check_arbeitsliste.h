#pragma once
// The model of the operation check list (TCheckArbeitsliste and "krumenwart-cli pruefliste"): the raw
// contents of one harvest year as grid rows, key corrections that tie operations and parcel shares to
// fields, inserting and deleting fields, deleting operations, and storing the year with numbered copies
// of its files. Records of the year that belong to no field are listed under "(ohne Schlag)" so that
// their keys can be mended too.
//
// The rows hold pointers into the store's year; the model remembers the store's change count when it
// builds them and refuses to write once the store changed by other hands.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace kw {

class tGesamt_Schlagdaten;
class TOSchlaege;
class TSchlag5;
class toArb;
class toFlur;

class CheckArbeitsliste {
public:
    enum class Ansicht { Jahr, Arbeiten, Schlaege };
    enum class RowKind { Empty, Field, Operation, Parcel, Removed, Heading };
    enum class Answer { Yes, No, Cancel };

    static constexpr int kLeftColumns = 9;
    static constexpr int kRightColumns = 4;

    struct Row {
        RowKind kind = RowKind::Empty;
        TSchlag5* field = nullptr;
        toArb* op = nullptr;
        toFlur* parcel = nullptr;
        QStringList cells;
    };

    // Key panel values.
    struct Keys {
        int nr = 0;
        int teil = 0;
        int jahr = 0;
        bool geparkt = false; // fields only
        int nummer = 0;       // fields only ("Betr.-Nr")
    };

    CheckArbeitsliste(tGesamt_Schlagdaten& store, int year);

    int year() const { return m_year; }
    // False when the store changed (other than through this model) since the rows were built.
    bool valid() const;

    void Start(Ansicht ansicht = Ansicht::Jahr);
    void setAnsicht(Ansicht ansicht) { Start(ansicht); }
    Ansicht ansicht() const { return m_ansicht; }

    const std::vector<Row>& Links() const { return m_left; }
    const std::vector<Row>& Rechts() const { return m_right; }

    // The panel values of a row; false for a row without field, operation or share.
    bool LeftKeys(int row, Keys* keys) const;
    bool RightKeys(int row, Keys* keys) const;
    // Writes the panel values back ("Ok"); false with a German text for a key out of range.
    bool SetLeftKeys(int row, const Keys& keys, QString* error);
    bool SetRightKeys(int row, const Keys& keys, QString* error);
    // "Ins" (fields view): a new field "Neuer Schlag" placed in the order of number and part; false with
    // "Indexfehler" when a field with these keys exists.
    bool InsertField(const Keys& keys, QString* error);
    // "Löschen" on a left row; ask answers the questions about the field's operations and shares (Yes
    // deletes them, No keeps them as records without a field, Cancel ends). False when nothing changed.
    bool DeleteLeft(int row, const std::function<Answer(const QString&)>& ask);

    bool changed() const { return m_changed; }

    // Copies the year's files to "Arbeiten"/"Schlaege"/"Fluren"/"Schlaggrenzen" + EJ + "(n).bak" (the smallest free n)
    // and saves the year. On failure nothing is saved (the files stay as they were) and error tells why.
    bool Store(QStringList* copies, QString* error);

    // Range of the keys a panel accepts.
    static bool CheckKeys(const Keys& keys, bool field, QString* error);

private:
    void buildYearView();
    void buildOperationsView();
    void buildFieldsView();
    void addRightYear();
    Row fieldRow(TSchlag5* f) const;
    Row opRow(toArb* op, bool withName) const;
    Row parcelRow(toFlur* p, const char* keyFormat) const;
    Row emptyRow(int columns) const;
    Row headingRow(int columns) const;
    TOSchlaege* yearObject() const;
    // After a change made here: the rows are current again.
    void ownChange();

    tGesamt_Schlagdaten& m_store;
    int m_year;
    TOSchlaege* m_built = nullptr;
    quint64 m_changeCount = 0;
    Ansicht m_ansicht = Ansicht::Jahr;
    std::vector<Row> m_left;
    std::vector<Row> m_right;
    bool m_changed = false;
};

// Texts of the grids.
QChar KindLetter(int art);
QChar LineTypeLetter(int zeilentyp);

} // namespace kw
