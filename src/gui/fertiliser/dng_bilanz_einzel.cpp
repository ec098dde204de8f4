/*
 * A window for one field's nutrient balance over a chosen range of harvest years. The field is
 * identified by its number, part and name, copied at construction, so the window holds no
 * reference to the TSchlag5. Berechnen recomputes m_result through ComputeFieldBalance whenever
 * the year range or the Nmin option changes. Refill only redraws the grid and the sum grid from
 * m_result, so showing or hiding a column needs no recomputation. The visible optional columns and
 * the Nmin option are read from the settings section on opening and written back when the window
 * is destroyed.
 */
#include "gui/fertiliser/dng_bilanz_einzel.h"
#include "core/base/number_text.h"

#include "core/base/log.h"
#include "core/base/settings_store.h"
#include "core/base/user_message.h"
#include "core/base/utils.h"
#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/shell/haupt.h"
#include "report/balance_tables.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QVBoxLayout>

namespace kw {

namespace {
const QString kSection = QStringLiteral("DngEinzel");
// Position i stands for nutrient index 4 + i, the same offset used for m_shown below.
const char* const kOptional[] = {"MgO", "S", "CaO", "Cu", "Mn", "B"}; // nutrient indexes 4 to 9
} // namespace

TDngBilanzEinzel::TDngBilanzEinzel(tGesamt_Schlagdaten& store, const TSchlag5& field, QWidget* parent)
    : TGridBasis(parent), m_store(store), m_schlagNr(field.SchlagNr()), m_teil(field.Teil()), m_name(field.Name())
{
    setObjectName(QStringLiteral("DngBilanzEinzel"));
    setWindowTitle(FieldBalanceCaption(m_name, m_teil));
    SettingsStore& s = settingsStore();
    // Nutrients 0 to 3 (N, minN, P2O5, K2O) are always shown. Nutrients 4 to 9 are hidden unless
    // the settings say otherwise.
    m_shown.assign(kNaehrstoffCount, false);
    for (int k = 0; k <= 3; ++k)
        m_shown[std::size_t(k)] = true;
    for (int i = 0; i < 6; ++i)
        m_shown[std::size_t(4 + i)] = s.readBool(kSection, QString::fromLatin1(kOptional[i]), false);
    // Nmin basing is on unless the settings turn it off.
    m_nmin = s.readBool(kSection, QStringLiteral("NMin"), true);
    SetAreaDecimals(0);

    auto* top = new QWidget(this);
    auto* hl = new QHBoxLayout(top);
    hl->setContentsMargins(4, 4, 4, 4);
    hl->addWidget(new QLabel(QStringLiteral("Von Erntejahr :"), top));
    VonBox = new QComboBox(top);
    VonBox->setObjectName(QStringLiteral("VonBox"));
    hl->addWidget(VonBox);
    hl->addSpacing(20);
    hl->addWidget(new QLabel(QStringLiteral("Bis Erntejahr:"), top));
    BisBox = new QComboBox(top);
    BisBox->setObjectName(QStringLiteral("BisBox"));
    hl->addWidget(BisBox);
    hl->addStretch();
    QStringList years;
    store.YearList(years);
    years.sort();
    VonBox->addItems(years);
    BisBox->addItems(years);
    const QString own = QString::number(field.Erntejahr());
    // Both combos are filled before their signals are connected, so selecting the field's year
    // here triggers no computation. The single Berechnen comes at the end of the constructor.
    VonBox->setCurrentText(own);
    BisBox->setCurrentText(own);
    if (auto* v = qobject_cast<QVBoxLayout*>(layout()))
        v->insertWidget(0, top);

    PopupMenu1->addSeparator();
    for (int i = 0; i < 6; ++i) {
        // Position 3 (Cu) is labelled "CU" in the menu, while the setting key stays "Cu".
        QAction* a = PopupMenu1->addAction(i == 3 ? QStringLiteral("CU") : QString::fromLatin1(kOptional[i]));
        a->setCheckable(true);
        a->setChecked(m_shown[std::size_t(4 + i)]);
        connect(a, &QAction::toggled, this, [this, i](bool on) {
            m_shown[std::size_t(4 + i)] = on;
            // Showing or hiding a nutrient only changes column widths, so a redraw is enough.
            Refill();
        });
    }
    NMinAction = PopupMenu1->addAction(QStringLiteral("Nmin basierd"));
    NMinAction->setCheckable(true);
    NMinAction->setChecked(m_nmin);
    connect(NMinAction, &QAction::toggled, this, [this](bool on) {
        m_nmin = on;
        // Nmin is an input of ComputeFieldBalance, so this toggle needs a full recomputation.
        Berechnen();
    });
    connect(VonBox, &QComboBox::currentTextChanged, this, [this] { Berechnen(); });
    connect(BisBox, &QComboBox::currentTextChanged, this, [this] { Berechnen(); });
    ShowSumGrid(true);
    resize(820, 420);
    Berechnen();
}

TDngBilanzEinzel::~TDngBilanzEinzel()
{
    SettingsStore& s = settingsStore();
    // The key "ha" is always written as 1.
    s.writeInteger(kSection, QStringLiteral("ha"), 1);
    for (int i = 0; i < 6; ++i)
        s.writeBool(kSection, QString::fromLatin1(kOptional[i]), m_shown[std::size_t(4 + i)]);
    s.writeBool(kSection, QStringLiteral("NMin"), m_nmin);
    LogAblauf(QStringLiteral("[Einzelschlagbilanz] Ende"));
}

bool TDngBilanzEinzel::columnShown(int nutrient) const
{
    // Any index outside 0 to kNaehrstoffCount - 1 counts as hidden instead of reading past
    // m_shown.
    return nutrient >= 0 && nutrient < kNaehrstoffCount && m_shown[std::size_t(nutrient)];
}

void TDngBilanzEinzel::Berechnen()
{
    // toInt gives 0 for empty combo text, and that 0 is passed on as the year.
    const int von = VonBox->currentText().toInt();
    const int bis = BisBox->currentText().toInt();
    m_result = ComputeFieldBalance(m_store, FruchtListe(), m_schlagNr, m_teil, m_name, von, bis, m_nmin);
    Refill();
    // The messages appear after the grid already shows the new result.
    for (const auto& m : m_result.Meldungen)
        showUserMessage(m.kind, m.text);
}

void TDngBilanzEinzel::Refill()
{
    Stringgrid1->BeginUpdate();
    // Fixed column layout: Datum, Bezeichnung, Menge, /ha, N ... B, C-Humus (hidden).
    const int cols = 4 + 10 + 1;
    Stringgrid1->SetColCount(cols);
    // There is always at least one data row below the header, even when there is no result row.
    Stringgrid1->SetRowCount(std::max(2, int(m_result.Zeilen.size()) + 1));
    Stringgrid1->ClearCells();
    const QStringList heads{QStringLiteral("Datum"), QStringLiteral("Bezeichnung"), QStringLiteral("Menge"),
                            QStringLiteral("/ha"),   QStringLiteral("N"),           QStringLiteral("minN"),
                            QStringLiteral("P2O5"),  QStringLiteral("K2O"),         QStringLiteral("MgO"),
                            QStringLiteral("S"),     QStringLiteral("CaO"),         QStringLiteral("Cu"),
                            QStringLiteral("Mn"),    QStringLiteral("B"),           QStringLiteral("C-Humus")};
    const int widths[] = {80, 200, 60, 40};
    for (int c = 0; c < cols; ++c) {
        Stringgrid1->SetCells(c, 0, heads[c]);
        int w = c < 4 ? widths[c] : 50;
        // A hidden column gets width 0 instead of being removed, so value k always stays in column
        // 4 + k. For example, S (nutrient 5, column 9) is 40 wide when shown and 0 when hidden.
        // minN (column 5) is shown at 50.
        if (c >= 4 && c < 14 && !columnShown(c - 4))
            w = 0;
        if (c == 14)
            w = 0;
        if (c >= 8 && c < 14 && columnShown(c - 4))
            w = 40;
        Stringgrid1->SetColWidths(c, w);
        if (c == 2 || c >= 4)
            Stringgrid1->SetColAlignment(c, caRight);
    }
    for (std::size_t i = 0; i < m_result.Zeilen.size(); ++i) {
        const FieldBalanceRow& z = m_result.Zeilen[i];
        const int row = int(i) + 1;
        Stringgrid1->SetCells(0, row, DoubleToDate(z.Datum).toString(QStringLiteral("dd.MM.yyyy")));
        Stringgrid1->SetCells(1, row, z.Bezeichnung);
        Stringgrid1->SetCells(2, row, z.Menge ? ZahlFormat("%7.1f", *z.Menge) : QString());
        Stringgrid1->SetCells(3, row, z.Einheit);
        for (int k = 0; k <= 10; ++k) {
            QString text = z.Werte[std::size_t(k)] ? BalanceCell(*z.Werte[std::size_t(k)], "%6.1f") : QString();
            // A text for N from the computation replaces the number in the N column.
            if (k == 0 && !z.NText.isEmpty())
                text = z.NText;
            Stringgrid1->SetCells(4 + k, row, text.trimmed());
        }
    }
    Stringgrid1->EndUpdate();
    // The sum grid has two rows: the totals, and the yearly organic values from
    // OrganischJaehrlich.
    Sum_Grid->SetColCount(cols);
    Sum_Grid->SetRowCount(2);
    Sum_Grid->SetCells(1, 0, QStringLiteral("Nährstoffbilanz"));
    Sum_Grid->SetCells(1, 1, QStringLiteral("aus WD jährlich : "));
    const NaehrstoffWerte perYear = m_result.OrganischJaehrlich();
    for (int k = 0; k <= 10; ++k) {
        Sum_Grid->SetCells(4 + k, 0, ZahlFormat("%5.1f", m_result.Summe[std::size_t(k)]).trimmed());
        Sum_Grid->SetCells(4 + k, 1, ZahlFormat("%5.1f", perYear[std::size_t(k)]).trimmed());
    }
    for (int c = 0; c < cols; ++c) {
        // Widths are copied from the main grid after it is laid out, so the sums line up under
        // their columns, hidden ones included.
        Sum_Grid->SetColWidths(c, Stringgrid1->ColWidths(c));
        if (c >= 4)
            Sum_Grid->SetColAlignment(c, caRight);
    }
    TGridBasis::Refill();
}

void registerFieldBalanceWindow()
{
    THaupt::registerFieldWindow(QStringLiteral("einzelschlagbilanz"), QStringLiteral("schlagbilanz"), [](THaupt& h, TSchlag5& field) {
        if (!h.store())
            return;
        // The window only reads the field's number, part, name and year, so the TSchlag5 need not
        // outlive it.
        if (QMdiSubWindow* sub = h.addChild(new TDngBilanzEinzel(*h.store(), field)))
            sub->resize(860, 460);
    });
}

} // namespace kw
