#pragma once
// TPachtvertraege ("Pachtverträge " + year): the leased land and rents of chosen lessors in one year.

#include "core/land/pachtvertraege_daten.h"
#include "gui/land/land_grid_fenster.h"

namespace kw {

class TOSchlaege;

class TPachtvertraege : public TLandGridFenster {
    Q_OBJECT
public:
    explicit TPachtvertraege(QWidget* parent = nullptr);
    ~TPachtvertraege() override;

    // Collects, merges and shows the leases. Without any it shows the warning and returns false (the
    // caller closes the window).
    bool Execute(const TOSchlaege& year, const QStringList& lessors);
    void Zusammenfassen() { m_daten.Zusammenfassen(); }
    void FillStringgrid();
    const TPachtvertraegeDaten& Daten() const { return m_daten; }

    void Refill() override;

private:
    TPachtvertraegeDaten m_daten;
    const TOSchlaege* m_year = nullptr;
    QStringList m_lessors;
};

} // namespace kw
