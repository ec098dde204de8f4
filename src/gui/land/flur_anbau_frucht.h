#pragma once
// TFlurAnbauFrucht ("Anbau ..."): the parcels that carry chosen crops in one year, in the views
// "Flurstücke", "Feldblock Schlag" and "Nur Feldblöcke", with their rents.

#include "core/land/flur_anbau_daten.h"
#include "gui/land/land_grid_fenster.h"

#include <array>

class QAction;

namespace kw {

class TOSchlaege;

class TFlurAnbauFrucht : public TLandGridFenster {
    Q_OBJECT
public:
    explicit TFlurAnbauFrucht(QWidget* parent = nullptr);
    ~TFlurAnbauFrucht() override;

    void Execute(const TOSchlaege& year, const QStringList& crops, bool allCrops);
    void FillStringgrid();
    void SetView(int view);
    int View() const { return m_view; }
    const TFlurAnbauFruchtDaten& Daten() const { return m_daten; }
    std::vector<int>& ColumnMap() { return m_map; }
    QAction* ViewAction(int view) const { return m_viewActions[std::size_t(TFlurAnbauFruchtDaten::ClampView(view))]; }

    void Refill() override { FillStringgrid(); }

private:
    TFlurAnbauFruchtDaten m_daten;
    int m_view = TFlurAnbauFruchtDaten::Flurstuecke;
    std::vector<int> m_map;
    std::array<QAction*, 3> m_viewActions{};
};

} // namespace kw
