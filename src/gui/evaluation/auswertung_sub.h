#pragma once
// TAuswertungSub: the lines behind one line of a contribution margin, sorted by date, in the material or
// the machine layout. Shown modally by TAuswertung when it has lines.

#include <QDialog>

namespace kw {

class DBAufschluesselung;
class TExStringgrid;

class TAuswertungSub : public QDialog {
    Q_OBJECT
public:
    explicit TAuswertungSub(QWidget* parent = nullptr);
    // Return the number of lines.
    int FillMaterial(const QString& title, const DBAufschluesselung& lists, int list, int areaDecimals = 4);
    int FillMachines(const QString& title, const DBAufschluesselung& lists, int list, int areaDecimals = 4);

    TExStringgrid* Grid = nullptr;

private:
    void shape(const QStringList& heads, const std::vector<int>& widths, const std::vector<bool>& right, int rows);
};

} // namespace kw
