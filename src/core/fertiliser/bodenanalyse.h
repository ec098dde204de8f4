#pragma once
// The soil and humus analysis values of a field as the two analysis dialogs exchange them with the field
// card. BU slots of the field record: 0 P2O5, 1 K2O, 2 MgO, 3 Cu, 4 Mn, 5 B, 6 S, 7 C, 8 N, 9 humus.

#include <QString>

namespace kw {

class TSchlag5;

struct TBodenanalyseDaten {
    double BU_Datum = 0;   // day number, not positive when no analysis was entered
    double ph = 0;
    int CaOEmpf = 0;       // dt/ha
    double P2O5 = 0, K2O = 0, MgO = 0, S = 0; // mg/100 g soil
    double Cu = 0, Mn = 0, B = 0;             // ppm
    QString BArt;          // at most the first 5 characters of the field's soil type
    bool Flachgruendig = false;

    static TBodenanalyseDaten fromField(const TSchlag5& field);
    void toField(TSchlag5& field) const;      // the analysis values only, not the soil type
};

struct THumusDaten {
    double HumusDatum = 0;
    double Humus = 0, C = 0, N = 0;

    static THumusDaten fromField(const TSchlag5& field);
    void toField(TSchlag5& field) const;
};

} // namespace kw
