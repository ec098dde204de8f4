#pragma once
// Class limits of the soil test values ("NKlassen.dat") and the three questions asked of them: the class
// letter of a value, the refined class text and the fertilisation factor.
//
// The table owns its rows: ten lists, one per nutrient index 0..9, each in display order. Only the lists
// of nutrients 2..9 are written to the file.

#include "core/base/bytes.h"

#include <QString>
#include <array>
#include <memory>
#include <vector>

namespace kw {

// Nutrient index of every nutrient table.
enum TNaehrstoffIndex : std::uint8_t {
    nsN = 0, nsMinN = 1, nsP2O5 = 2, nsK2O = 3, nsMgO = 4, nsS = 5, nsCaO = 6, nsCu = 7, nsMn = 8, nsB = 9,
    nsNH4N = 10, nsUnused = 11, nsCHumus = 12
};
inline constexpr int NaehrstoffAnzahl = 13;
QString NaehrstoffName(int index);           // "N", "minN", "P2O5" ... "C-Humus"; empty outside 0..12

// The soil type codes a row can carry, slot 1..8 in this order.
inline constexpr int NKBodenartSlots = 8;
QString NKBodenartCode(int slot);            // slot 0..7: "S", "lS", "LS", "sL", "L", "lT", "T", "hS"

// One row of the table and one record of "NKlassen.dat" (86 bytes, packed).
struct TNKZeile : FixedRecord<86> {
    std::uint8_t nutrient() const { return getU8(bytes(), 0); }
    void setNutrient(std::uint8_t v) { setU8(bytes(), 0, v); }
    QString bodenart(int slot) const { return getShortString(bytes(), 1 + 6 * std::size_t(slot), 5); }
    void setBodenart(int slot, const QString& code) { setShortString(bytes(), 1 + 6 * std::size_t(slot), 5, code); }
    bool hasBodenart(const QString& code) const;
    QString bodenartenText() const;          // the used codes joined by ","
    std::int16_t prozent(int k) const { return getI16(bytes(), 51 + 2 * std::size_t(k)); }  // k 0..4 = A..E
    void setProzent(int k, std::int16_t v) { setI16(bytes(), 51 + 2 * std::size_t(k), v); }
    bool flachgruendig() const { return getBool(bytes(), 61); }
    void setFlachgruendig(bool v) { setBool(bytes(), 61, v); }
    double grenze(int k) const { return getReal48(bytes(), 62 + 6 * std::size_t(k)); }     // k 0..3 = A..D
    void setGrenze(int k, double v) { setReal48(bytes(), 62 + 6 * std::size_t(k), v); }
    // 0.1 when a limit has a decimal part, else 1.
    double Schrittweite() const;
};

class TNaehrstoffklassen {
public:
    static constexpr int ListCount = 10;
    static QString FileName() { return QStringLiteral("NKlassen.dat"); }

    // Loads "NKlassen.dat" from the folder (with or without trailing separator); an empty folder means
    // the master-data folder of the settings.
    explicit TNaehrstoffklassen(const QString& folder = {});

    QString filePath() const;
    void Load();
    bool Save();                              // false when the file could not be written

    char Klasse(std::uint8_t nutrient, bool flach, double wert, const QString& bodenart) const;
    QString KlasseDiff(std::uint8_t nutrient, bool flach, double wert, const QString& bodenart) const;
    double Faktor(std::uint8_t nutrient, bool flach, double wert, const QString& bodenart) const;

    // The first row of the nutrient's list that carries the soil type (and, for P2O5, the shallow flag).
    const TNKZeile* FindRow(std::uint8_t nutrient, bool flach, const QString& bodenart) const;

    // ---- editing (the table window) --------------------------------------------------------------------
    const std::vector<TNKZeile>& rows(int nutrient) const { return m_lists.at(std::size_t(nutrient)); }
    std::vector<TNKZeile>& rows(int nutrient) { return m_lists.at(std::size_t(nutrient)); }
    bool modified() const { return m_modified; }
    void setModified(bool m) { m_modified = m; }
    // Fills the row's slots from the checked soil types, leaving out codes that another row of the same
    // nutrient and shallow flag already carries (ownIndex: the row's own position, -1 for a new row).
    // With at least one slot set the limits and percentages are copied in and true is returned.
    bool FillRow(int nutrient, TNKZeile& row, int ownIndex, const std::array<bool, NKBodenartSlots>& checked,
                 bool flach, const std::array<double, 4>& grenzen, const std::array<int, 5>& prozente) const;
    bool AddRow(int nutrient, const std::array<bool, NKBodenartSlots>& checked, bool flach,
                const std::array<double, 4>& grenzen, const std::array<int, 5>& prozente);
    bool ChangeRow(int nutrient, int index, const std::array<bool, NKBodenartSlots>& checked, bool flach,
                   const std::array<double, 4>& grenzen, const std::array<int, 5>& prozente);
    void RemoveRow(int nutrient, int index);

private:
    QString m_folder;
    std::array<std::vector<TNKZeile>, ListCount> m_lists;
    bool m_modified = false;
};

// The one table of the running program, created at start-up after the folders are known. Callers other
// than the fertiliser plan use it; nullptr before start-up created it.
TNaehrstoffklassen* naehrstoffklassen();
// Creates (or re-creates) the program's table from the master-data folder; logs
// "Nährstoffklassen anlegen " + the error on failure and leaves the table empty.
TNaehrstoffklassen* createNaehrstoffklassen(const QString& folder = {});

} // namespace kw
