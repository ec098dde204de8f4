#pragma once
// The year pair of the period dialog TAuswertungszeitraum ("von Erntejahr" / "bis Erntejahr").

namespace kw {

// A year typed with two digits: below 70 it is this century, below 100 the last (5 -> 2005, 85 -> 1985).
int ErntejahrAusEingabe(int value);

struct AuswertungszeitraumModel {
    int Von = 0;
    int Bis = 0;
    bool Einzeln = false; // only one year ("Auswahl Erntejahr")

    void SetVon(int typed) { Von = ErntejahrAusEingabe(typed); }
    void SetBis(int typed) { Bis = ErntejahrAusEingabe(typed); }
    // "bis" never lies before "von"; in single mode it is "von".
    int ResultVon() const { return Von; }
    int ResultBis() const { return Einzeln || Bis < Von ? Von : Bis; }
};

} // namespace kw
