#pragma once
// The crop list of parcels: the shares of the fields that carry chosen crops in one year, in three views
// ("Flurstücke", "Feldblock Schlag", "Nur Feldblöcke"), with their rents.

#include "core/land/land_common.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace kw {

class TOSchlaege;

// One row: a copy of a share's data with the field's name in place of the lessor, the field's crop and
// the share's whole rent in the display currency.
struct AnbauZeile {
    int SchlagNr = 0;
    int Teil = 0;
    QString Gemarkung;
    QString Flur;
    QString Flurstueck;
    QString Feldblock;
    double GesamtFlaeche = 0;
    double Flaeche = 0;
    QString SchlagName;
    QString Frucht;     // at most 25 characters
    double Pacht = 0;   // whole rent
    QStringList Parcels; // parcels whose total is in GesamtFlaeche
};

class TFlurAnbauFruchtDaten {
public:
    enum View { Flurstuecke = 0, FeldblockSchlag = 1, NurFeldbloecke = 2 };
    static constexpr int kColumnCount = 9;

    // The rows of the first year for the chosen crops (letter case ignored); allCrops takes every crop.
    void Execute(const TOSchlaege& year, const QStringList& crops, bool allCrops);

    const std::vector<AnbauZeile>& Liste(int view) const { return lists_[std::size_t(ClampView(view))]; }
    bool PachtVorhanden() const { return pachtVorhanden_; }
    QString Caption() const { return caption_; }
    static int ClampView(int view) { return view < 0 || view > 2 ? Flurstuecke : view; }
    // "Anbau " + " crop," per chosen crop (none when all were chosen) + two blanks + the year.
    static QString CaptionFor(int year, const QStringList& crops, bool allCrops);

    static const std::vector<LandColumn>& Columns();
    static QStringList Cells(const AnbauZeile& z, int areaDecimals);
    LandTable Table(int view, int areaDecimals, const std::vector<int>& shownColumns) const;
    static int Compare(const QStringList& a, const QStringList& b, int logicalCol, bool numeric);

private:
    std::array<std::vector<AnbauZeile>, 3> lists_;
    bool pachtVorhanden_ = false;
    QString caption_;
};

} // namespace kw
