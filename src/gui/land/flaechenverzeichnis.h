#pragma once
// TFlaechenverzeichnis ("Flächenverzeichnis " + year): the read-only area register of one year in the
// views "Flurstücke", "Feldblöcke Schlag" and "Feldblöcke".

#include "core/land/flaechenverzeichnis_daten.h"
#include "gui/land/land_grid_fenster.h"

#include <array>

class QAction;

namespace kw {

class TOSchlaege;

class TFlaechenverzeichnis : public TLandGridFenster {
    Q_OBJECT
public:
    explicit TFlaechenverzeichnis(QWidget* parent = nullptr);
    ~TFlaechenverzeichnis() override;

    // Builds the three views of the year and shows the view of the settings (years after 2004) or
    // "Flurstücke". Missing crops are listed in one warning.
    void ShowYear(const TOSchlaege& year);
    void SortierteKopie(const TOSchlaege& year);
    void FillStringgrid();
    void SetView(int view);
    int View() const { return m_view; }
    int Jahr() const { return m_daten.Jahr(); }
    const TFlaechenverzeichnisDaten& Daten() const { return m_daten; }
    std::vector<int>& ColumnMap() { return m_map; }
    QAction* ViewAction(int view) const { return m_viewActions[std::size_t(TFlaechenverzeichnisDaten::ClampView(view))]; }

    void Refill() override { FillStringgrid(); }

protected:
    void closeEvent(QCloseEvent* ev) override;

private:
    TFlaechenverzeichnisDaten m_daten;
    int m_view = TFlaechenverzeichnisDaten::FeldbloeckeSchlag;
    std::vector<int> m_map;
    std::array<QAction*, 3> m_viewActions{};
};

} // namespace kw
