#pragma once
// The operation lines behind each line of a contribution margin, for the breakdown windows. Each line is
// kept as a snapshot of the values the breakdown shows, taken when the margin is computed, so that a
// breakdown shows what the sums hold even after the field was edited or its year deleted.
// A line that belongs to several lists (a product, its group, its machine) is stored once.

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace kw {

class toArb;

// A string[25] of the record, copied as its bytes and decoded only when shown.
struct DBName {
    std::uint8_t Len = 0;
    std::array<char, 25> Zeichen{};
    void Set(const toArb& op, std::size_t offset);
    QString Text() const;
};

struct DBPosten {
    double Datum = 0.0;
    double Menge = 0.0;    // per ha, in Einh
    double Preis = 0.0;    // per PEinh, in Waehrung
    double Faktor = 0.0;   // Einh -> PEinh
    double Flaeche = 0.0;  // worked area
    double Stunden = 0.0;  // working time in hours
    double MKostenHa = 0.0, MKostenStd = 0.0, SKostenStd = 0.0;
    double Kosten = 0.0;   // material: Faktor x Menge x Preis x Flaeche in Waehrung
    double MKosten = 0.0;  // machine and tractor, in the display currency
    std::int32_t SchlagIndex = -1;
    std::int16_t Erntejahr = 0, SchlagNr = 0, Teil = 0;
    std::uint8_t Art = 0, Einh = 0, PEinh = 0, Waehrung = 0, MWaehrung = 0, SWaehrung = 0;
    DBName Bezeichnung, Maschine, Maschine2;
};

class DBAufschluesselung {
public:
    enum Liste : int {
        Saatgut = 0,
        Duengemittel,
        Pflanzenschutz,
        Sonstiges,
        Ernte,
        Maschinen,
        Gruppe0, // plant-protection group g is Gruppe0 + g
        Anzahl = Gruppe0 + 7,
    };

    void Clear();
    // Room for about n lines, so that a large evaluation does not copy its snapshots while it grows.
    void Reserve(std::size_t n) { posten_.reserve(n); }
    // A field's lines refer to its name by index.
    std::int32_t AddSchlag(const QString& name);
    std::uint32_t Add(DBPosten p);
    void Append(int liste, std::uint32_t index) { lists_[std::size_t(liste)].push_back(index); }

    const std::vector<std::uint32_t>& Indizes(int liste) const { return lists_[std::size_t(liste)]; }
    bool Leer(int liste) const { return liste < 0 || liste >= Anzahl || lists_[std::size_t(liste)].empty(); }
    const DBPosten& Posten(std::uint32_t i) const { return posten_[i]; }
    QString SchlagName(const DBPosten& p) const;
    // The lines of a list sorted by date (stable), for display.
    std::vector<const DBPosten*> NachDatum(int liste) const;
    std::size_t PostenAnzahl() const { return posten_.size(); }

private:
    std::array<std::vector<std::uint32_t>, Anzahl> lists_;
    std::vector<DBPosten> posten_;
    std::vector<QString> schlagNamen_;
};

} // namespace kw
