#pragma once
// TBetriebsmittelSub ("Betriebsmittel Aufschlüsselung"): the operations behind one line of a consumption or
// balance list, shown modally. Fill returns the number of rows; callers show the window only when it is
// above 0. The window shows the operations, it never owns or changes them.

#include <QDialog>
#include <vector>

namespace kw {

class toArb;
class tGesamt_Schlagdaten;
class TExStringgrid;

class TBetriebsmittelSub : public QDialog {
    Q_OBJECT
public:
    explicit TBetriebsmittelSub(QWidget* parent = nullptr);
    // name: the product (caption "Aufschlüsselung " + name); store: field names and areas (may be null);
    // areaDecimals: 4 (ha display) or 2 (ar display).
    int Fill(const QString& name, const std::vector<const toArb*>& ops, const tGesamt_Schlagdaten* store,
             int areaDecimals = 4);
    int Fill(const QString& name, const std::vector<toArb*>& ops, const tGesamt_Schlagdaten* store,
             int areaDecimals = 4);

    TExStringgrid* Grid = nullptr;
};

} // namespace kw
