#pragma once
// DVDat: one 95-byte line of the farm balance (a category list entry, an animal excretion table line),
// and the two files made of them: the saved balance of a period ("Duengerbilanz*.DBL" in the data folder)
// and the excretion table ("Tierausscheidung.dat" in the master-data folder). Real48 numbers, packed.
//
// Readers never trust a file: what is sound is loaded, every damaged or unknown record is skipped and
// named in the problems list; the caller shows them.

#include "core/base/bytes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace kw {

class DVDat : public FixedRecord<95> {
public:
    static constexpr int NameLen = 40;

    DVDat() { raw[1] = 1; }

    std::uint8_t Kategorie() const { return raw[0]; }
    void setKategorie(int k) { raw[0] = std::uint8_t(k); }
    std::uint8_t Angelegt() const { return raw[1]; }
    QString Name() const { return getShortString(bytes(), 2, NameLen); }
    // The name cut to 40 characters; the bytes behind it are zeroed.
    void setName(const QString& name);
    // 0 "Hauptpflanze", 1 "Restpflanze" for harvest lines.
    std::uint8_t ErnteTeil() const { return raw[43]; }
    void setErnteTeil(int t) { raw[43] = std::uint8_t(t); }
    // Animal kind of an excretion line (0 Rind, 1 Schwein, 2 Geflügel, 3 Sonstige) or the fertiliser's
    // Zuordnung for fertiliser lines.
    std::int32_t Zuordnung() const { return getI32(bytes(), 44); }
    void setZuordnung(std::int32_t v) { setI32(bytes(), 44, v); }
    double N() const { return getReal48(bytes(), 48); }
    void setN(double v) { setReal48(bytes(), 48, v); }
    double P2O5() const { return getReal48(bytes(), 54); }
    void setP2O5(double v) { setReal48(bytes(), 54, v); }
    double K2O() const { return getReal48(bytes(), 60); }
    void setK2O(double v) { setReal48(bytes(), 60, v); }
    // Content by index 0 N, 1 P2O5, 2 K2O.
    double Gehalt(int i) const { return getReal48(bytes(), 48 + 6 * std::size_t(i)); }
    double Menge() const { return getReal48(bytes(), 66); }
    void setMenge(double v) { setReal48(bytes(), 66, v); }
    std::uint8_t Einh() const { return raw[72]; }
    void setEinh(int e) { raw[72] = std::uint8_t(e); }
    double Dichte() const { return getReal48(bytes(), 73); }
    void setDichte(double v) { setReal48(bytes(), 73, v); }
    double GewichtAnfang() const { return getReal48(bytes(), 79); }
    void setGewichtAnfang(double v) { setReal48(bytes(), 79, v); }
    std::uint16_t Anfang() const { return getU16(bytes(), 85); }
    void setAnfang(std::uint16_t v) { setU16(bytes(), 85, v); }
    std::uint16_t Tiere() const { return getU16(bytes(), 87); }
    void setTiere(std::uint16_t v) { setU16(bytes(), 87, v); }
    double GewichtEnde() const { return getReal48(bytes(), 89); }
    void setGewichtEnde(double v) { setReal48(bytes(), 89, v); }

    // The amount in dt: Menge × MengePreisFaktor(Einh, dt, Dichte).
    double MengeDt() const;
};

using DVListe = std::vector<DVDat>;
constexpr int kDVListCount = 20;
// Lists 0 to 17 go into the balance file; 18 and 19 are only gathered.
constexpr int kDVSavedLists = 18;
using DVListen = std::array<DVListe, kDVListCount>;

// --- saved balance (".DBL") ---
struct DVBilanzDatei {
    static constexpr int HeaderSize = 50;
    double Datum = 0;      // day number of the balance
    int StartMonat = 1;    // 1 or 7
    int Jahr = 0;
    double Flaeche = 0;    // used agricultural area, ha
    DVListen Listen;
};

// "Duengerbilanz2020.DBL" or, for a period from 1 July, "Duengerbilanz2020_2021.DBL".
QString DVBilanzDateiname(int startMonat, int jahr);
// The file bytes: header, then lists 0 to 17 in order, each record with its list index in byte 0.
QByteArray DVBilanzToBytes(const DVBilanzDatei& d);
// Reads the bytes into d (its lists emptied first). Returns false when nothing could be read; problems
// receives a German text per damaged part (the sound records are loaded all the same).
bool DVBilanzFromBytes(const QByteArray& data, DVBilanzDatei& d, QStringList* problems);
// Whole-file write through the ".bak" copy and an atomic replace; false with a German error on failure.
bool SaveDVBilanz(const QString& dir, const DVBilanzDatei& d, QString* error);
// Reads the period's file from dir; false when it is missing or unreadable (problems says why).
bool LoadDVBilanz(const QString& dir, int startMonat, int jahr, DVBilanzDatei& d, QStringList* problems);
bool DVBilanzExists(const QString& dir, int startMonat, int jahr);

// --- animal excretion table ---
inline constexpr const char* kTierausscheidungDatei = "Tierausscheidung.dat";
QByteArray TierausscheidungToBytes(const DVListe& list);
// Appends the sound records; false when the header or a record was damaged (problems says which).
bool TierausscheidungFromBytes(const QByteArray& data, DVListe& list, QStringList* problems);
// A missing file gives an empty table and true.
bool LoadTierausscheidung(const QString& dir, DVListe& list, QStringList* problems);
bool SaveTierausscheidung(const QString& dir, const DVListe& list, QString* error);

// The animal kinds of the excretion table.
QString TierartText(int zuordnung);

} // namespace kw
