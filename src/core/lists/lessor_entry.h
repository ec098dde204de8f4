#pragma once
// toVRP: a lessor ("Verpächter"), 206-byte base record plus 121 bytes. The base record carries the surname
// in Name, the first name in Maschine, the street in Schlepper and two more strings at 128 and 154.

#include "core/lists/base_entry.h"

namespace kw {

#define KW_VRP_FIELDS(V, S, A)                   \
    S(Telefon, 128, 25)                          \
    S(Fax, 154, 25)                              \
    S(PLZ, 206, 25)                              \
    S(Ort, 232, 25)                              \
    V(Stichtag1, F64, 258)                       \
    V(Stichtag2, F64, 266)                       \
    V(Modus, U8, 274)                            \
    S(Bank, 275, 25)                             \
    S(IBAN, 301, 25)

class toVRP final : public tORecordEntry<327> {
public:
    // Records of the previous generation's lessor file.
    static constexpr std::size_t OldVrpSize = 175;

    toVRP() { InitRecord(hVerpaechter); }
    std::unique_ptr<tOBaseListe> NewOfSameClass() const override { return std::make_unique<toVRP>(); }

    KW_VRP_FIELDS(KW_REC_VALUE, KW_REC_STRING, KW_REC_ARRAY)

    QString Vorname() const { return Maschine(); }
    void setVorname(const QString& v) { setMaschine(v); }
    QString Strasse() const { return Schlepper(); }
    void setStrasse(const QString& v) { setSchlepper(v); }

    // Payment modes (Modus).
    static QStringList ModusTexte();

    // Fills the entry from a 175-byte old lessor record (shorter input is zero-padded).
    void ReadOldVrp(ConstBytes old);
};

} // namespace kw
