/*
 * The lease window builds its data with m_daten.Execute, merges it with Zusammenfassen, and shows
 * it through FillStringgrid and ShowTable. Execute keeps the year and the lessors so that Refill
 * can rebuild the data later at a new area resolution. The number of area decimals is read from
 * section "Pachtvertrag" in the constructor and written back in the destructor.
 */
#include "gui/land/pachtvertraege.h"

#include "core/base/log.h"
#include "core/base/settings_store.h"
#include "core/base/user_message.h"
#include "core/store/harvest_year.h"
#include "gui/controls/ex_stringgrid.h"

namespace kw {

namespace {
const QString kSection = QStringLiteral("Pachtvertrag");
const QString kKey = QStringLiteral("NachKomma");
} // namespace

TPachtvertraege::TPachtvertraege(QWidget* parent) : TLandGridFenster(parent)
{
    LogCall(QStringLiteral("[Pachtverträge] Start"));
    const int d = settingsStore().readInteger(kSection, kKey, 4);
    // Only 2 is kept; any other stored value, including the default, gives 4.
    SetAreaDecimals(d == 2 ? 2 : 4);
    haDarstellung->setText(QStringLiteral("m² Auflösung"));
    arDarstellung->setText(QStringLiteral("ar Auflösung"));
    resize(980, 380);
}

TPachtvertraege::~TPachtvertraege()
{
    settingsStore().writeInteger(kSection, kKey, AreaDecimals());
    LogCall(QStringLiteral("[Pachtverträge] Ende"));
}

bool TPachtvertraege::Execute(const TOSchlaege& year, const QStringList& lessors)
{
    m_year = &year;
    m_lessors = lessors;
    // The year and lessors are kept even when the list is empty. With no lessors the function
    // returns false before setting the title or collecting data.
    if (lessors.isEmpty())
        return false;
    setWindowTitle(QStringLiteral("Pachtverträge %1").arg(year.Jahr));
    m_daten.Execute(year, lessors, AreaDecimals());
    if (m_daten.Vertraege().empty()) {
        showUserMessage(MessageKind::Warning, m_daten.Meldung());
        return false;
    }
    Zusammenfassen();
    FillStringgrid();
    return true;
}

void TPachtvertraege::Refill()
{
    // The areas are rounded when the entries are made: a new resolution makes them again.
    if (m_year) {
        // Without a prior Execute there is no year, and Refill only redraws the current data.
        m_daten.Execute(*m_year, m_lessors, AreaDecimals());
        Zusammenfassen();
    }
    FillStringgrid();
}

void TPachtvertraege::FillStringgrid()
{
    try {
        const LandTable t = m_daten.Table(AreaDecimals());
        std::vector<int> logical;
        // The logical columns are the shown columns one to one, so sorting and stored widths use
        // the grid's own column numbers.
        for (int c = 0; c < int(t.columns.size()); ++c)
            logical.push_back(c);
        ShowTable(t, logical, int(t.columns.size()));
        // Columns 4 to 6 sort numerically; this must follow ShowTable, which switches numeric sort
        // off for every column.
        for (int c : {4, 5, 6})
            Stringgrid1->SetColNumericSort(c, true);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[Pachtverträge]Fillgrid : ") + QString::fromLocal8Bit(e.what()));
    }
}

} // namespace kw
