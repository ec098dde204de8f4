/*
 * Builds a standalone window that shows the custom input controls with fixed sample values. A
 * group box on the left lays out fertilisation entry controls in a grid. Two TExStringgrid lists
 * on the right are filled from constant tables. The name box's two signals write into a status
 * label, so its leaving rules can be watched. showControlGallery only adds show() to
 * buildControlGallery.
 */
#include "gui/controls/control_gallery.h"

#include "core/base/units.h"
#include "gui/controls/dropped_combo_box.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/controls/num_edit.h"
#include "gui/controls/time_edit.h"
#include "gui/controls/unit_selector.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace kw {

namespace {

// One row of the field list; the area is kept as a decimal text, not a number.
struct FieldSample {
    const char* nr;
    const char* name;
    const char* frucht;
    const char* sorte;
    const char* flaeche;
};

// The field grid's row count is derived from this table's size plus the header row, so adding an
// entry grows the grid.
const FieldSample kFields[] = {
    {"1", "Am Hohlweg", "Winterweizen", "Akteur", "12.4500"},
    {"2", "Große Breite", "Wintergerste", "Lomerit", "8.2000"},
    {"3", "Kirchacker", "Winterraps", "Avatar", "15.0300"},
    {"4", "Lange Wiese", "Zuckerrüben", "Annalisa", "6.7500"},
    {"5", "Mühlenfeld", "Silomais", "Ronaldinio", "9.1000"},
    {"6", "Ölberg", "Sommergerste", "Avalon", "4.3800"},
    {"7", "Pfarrstück", "Winterweizen", "JB Asano", "11.6200"},
    {"8", "Sandkuhle", "Kartoffeln", "Belana", "3.9500"},
    {"9", "Unterm Wald", "Triticale", "Tulus", "7.2400"},
    {"10", "Bruchwiese", "Grünland", "", "5.5000"},
};

// Used by both the name box and the second grid; the nGehalt and preise arrays below are indexed
// by position in this table and must hold as many entries (10).
const char* const kDuenger[] = {
    "Kalkammonsalpeter", "Harnstoff", "Diammonphosphat", "Kornkali", "Triple-Superphosphat",
    "Kieserit", "Rindergülle", "Schweinegülle", "Ammonsulfatsalpeter", "Piamon 33-S",
};

// The buddy makes the "&" shortcut in the label text move focus to that control.
QLabel* label(const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text);
    l->setBuddy(buddy);
    return l;
}

} // namespace

QWidget* buildControlGallery(QWidget* parent)
{
    // Qt::Window makes it a top-level window even when a parent is given; the parent still deletes
    // it.
    auto* w = new QWidget(parent, Qt::Window);
    w->setWindowTitle(QStringLiteral("Eingabeelemente"));
    auto* top = new QHBoxLayout(w);

    // Left: the entry controls of a fertilisation.
    auto* entry = new QGroupBox(QStringLiteral("Düngung"));
    auto* form = new QGridLayout(entry);
    // Column 3 takes the spare width, so columns 0 to 2 keep their natural widths; rows that span
    // to column 3 stretch with it.
    form->setColumnStretch(3, 1);
    int r = 0;

    auto* duenger = new TDroppedComboBox;
    for (const char* d : kDuenger)
        duenger->addItem(QString::fromUtf8(d));
    duenger->setCurrentIndex(0);
    form->addWidget(label(QStringLiteral("&Dünger"), duenger), r, 0);
    // The name box spans columns 1 to 3 and is the only control that uses the stretching column.
    form->addWidget(duenger, r++, 1, 1, 3);

    auto* menge = new TNumEdit;
    menge->SetNachkomma(2);
    menge->SetWert(2.5);
    menge->SetPositivOnly(true);
    auto* einheit = new TEinheitAuswahl;
    einheit->SetEinheiten({eKg, eDt, eT});
    einheit->SetEinheit(eDt);
    einheit->SetZuordnung(menge);
    form->addWidget(label(QStringLiteral("&Menge je ha"), menge), r, 0);
    form->addWidget(menge, r, 1);
    // The unit selectors are aligned top-left, so they do not grow to the row's height.
    form->addWidget(einheit, r++, 2, Qt::AlignTop | Qt::AlignLeft);

    auto* preis = new TNumEdit;
    preis->SetNumericType(ntCurrency);
    preis->SetNachkomma(2);
    preis->SetWert(28.9);
    auto* preisEinheit = new TEinheitAuswahl;
    preisEinheit->SetEinheiten({eKg, eDt, eT});
    preisEinheit->SetEinheit(eDt);
    preisEinheit->SetZuordnung(preis);
    form->addWidget(label(QStringLiteral("&Preis"), preis), r, 0);
    form->addWidget(preis, r, 1);
    form->addWidget(preisEinheit, r++, 2, Qt::AlignTop | Qt::AlignLeft);

    auto* gesamt = new TNumEdit;
    gesamt->SetNachkomma(2);
    gesamt->SetDivisor(12.45);
    gesamt->SetWert(3.2);
    form->addWidget(label(QStringLiteral("Menge (Gesamt&+)"), gesamt), r, 0);
    form->addWidget(gesamt, r++, 1);

    auto* n = new TNumEdit;
    n->SetNumericType(ntPercentage);
    n->SetNachkomma(1);
    n->SetWert(0.27);
    form->addWidget(label(QStringLiteral("&N-Gehalt"), n), r, 0);
    form->addWidget(n, r++, 1);

    auto* fahrten = new TNumEdit;
    fahrten->SetNumericType(ntInteger);
    fahrten->SetWert(3);
    form->addWidget(label(QStringLiteral("&Überfahrten"), fahrten), r, 0);
    form->addWidget(fahrten, r++, 1);

    auto* datum = new TNumEdit;
    datum->SetNumericType(ntDate);
    // The value is a packed integer: 5 in the low byte, 4 shifted left by 8 (1024) and 124 shifted
    // left by 16 (8126464), giving 8127493.
    datum->SetWert(double(5u | (4u << 8) | (124u << 16)));
    form->addWidget(label(QStringLiteral("D&atum"), datum), r, 0);
    form->addWidget(datum, r++, 1);

    auto* zeit = new ttime_ed;
    zeit->SetStundenMinuten(1, 30);
    form->addWidget(label(QStringLiteral("&Zeit je ha"), zeit), r, 0);
    form->addWidget(zeit, r++, 1);

    auto* grau = new TNumEdit;
    grau->SetNumericType(ntCurrency);
    grau->SetNachkomma(2);
    grau->SetWert(359.81);
    // Disabled together with SetUnEnabledGray, so the gallery shows the greyed look of a read-only
    // field.
    grau->SetUnEnabledGray(true);
    grau->setEnabled(false);
    // A plain label with no buddy, because the disabled field cannot take focus.
    form->addWidget(new QLabel(QStringLiteral("Kosten je ha")), r, 0);
    form->addWidget(grau, r++, 1);

    auto* status = new QLabel(QStringLiteral(" "));
    status->setWordWrap(true);
    form->addWidget(status, r++, 0, 1, 4);
    // The stretch on the row after the last control pushes all the controls to the top of the
    // group box.
    form->setRowStretch(r, 1);
    // With status as the context object, both connections end when the label is destroyed.
    QObject::connect(duenger, &TDroppedComboBox::OnDatenuebernahme, status,
                     [status](int, const QString& t) { status->setText(QStringLiteral("Übernommen: ") + t); });
    QObject::connect(duenger, &TDroppedComboBox::OnNeuesElement, status,
                     [status](const QString& t) { status->setText(QStringLiteral("Neuer Dünger: ") + t); });

    // Right: the field list and a list with marked rows.
    auto* lists = new QVBoxLayout;
    auto* fields = new TExStringgrid;
    fields->setObjectName(QStringLiteral("schlaege"));
    fields->SetColCount(5);
    // One header row plus one row per sample field.
    fields->SetRowCount(1 + int(std::size(kFields)));
    const int widths[] = {30, 120, 110, 90, 80};
    for (int c = 0; c < 5; ++c)
        fields->SetColWidths(c, widths[c]);
    fields->SetColAlignment(0, caRight);
    fields->SetColAlignment(4, caRight);
    // Number and area sort by value, not by text ("10" after "9", "15.03 ha" after "9.10 ha").
    fields->SetColNumericSort(0, true);
    fields->SetColNumericSort(4, true);
    fields->SetRows(0, {QStringLiteral("Nr"), QStringLiteral("Schlag"), QStringLiteral("Frucht"),
                        QStringLiteral("Sorte"), QStringLiteral("Fläche ha")});
    // BeginUpdate and EndUpdate bracket the filling of the rows and must stay paired.
    fields->BeginUpdate();
    int row = 1;
    for (const FieldSample& f : kFields) {
        fields->SetRows(row++, {QString::fromUtf8(f.nr), QString::fromUtf8(f.name), QString::fromUtf8(f.frucht),
                                QString::fromUtf8(f.sorte), QString::fromUtf8(f.flaeche)});
    }
    fields->EndUpdate();
    fields->SetOptions(goRowSelect);
    // Clicking a header sorts, and rows can be dragged to move them.
    fields->SetOptions2(goHeadsort | goLinemove);
    // Starts with a row already current, so the row selection is visible at once.
    fields->SetRow(3);
    lists->addWidget(new QLabel(QStringLiteral("Schläge (Kopf klicken sortiert, Zeilen ziehen)")));
    lists->addWidget(fields, 3);

    auto* marked = new TExStringgrid;
    marked->setObjectName(QStringLiteral("duenger"));
    marked->SetColCount(3);
    marked->SetRowCount(1 + int(std::size(kDuenger)));
    marked->SetColWidths(0, 180);
    marked->SetColWidths(1, 70);
    marked->SetColWidths(2, 80);
    marked->SetColAlignment(1, caRight);
    marked->SetColAlignment(2, caRight);
    marked->SetColNumericSort(1, true);
    marked->SetColNumericSort(2, true);
    marked->SetRows(0, {QStringLiteral("Dünger"), QStringLiteral("N %"), QStringLiteral("Preis")});
    // Parallel to kDuenger: entry i goes into grid row i + 1, after the header.
    const char* const nGehalt[] = {"27.0", "46.0", "18.0", "0.0", "0.0", "0.0", "0.4", "0.6", "26.0", "33.0"};
    const char* const preise[] = {"31.50 E", "48.90 E", "62.00 E", "29.40 E", "45.10 E",
                                  "33.80 E", "0.00 ", "0.00 ", "39.70 E", "41.20 E"};
    for (int i = 0; i < int(std::size(kDuenger)); ++i)
        marked->SetRows(i + 1, {QString::fromUtf8(kDuenger[i]), QString::fromLatin1(nGehalt[i]),
                                QString::fromLatin1(preise[i])});
    // Multi-select mode draws marked rows instead of the selected row (see ExGridDelegate::paint).
    marked->SetOptions2(goMultiselect | goHeadsort);
    // Grid rows count the header as row 0, so these marks fall on Harnstoff, Diammonphosphat and
    // Kieserit.
    marked->SetMark(2, true);
    marked->SetMark(3, true);
    marked->SetMark(6, true);
    lists->addWidget(new QLabel(QStringLiteral("Dünger (Strg/Umschalt markiert)")));
    // The stretch factors 3 and 2 split the spare height 3:2 between the two grids.
    lists->addWidget(marked, 2);

    // Stretch 0 keeps the entry group at its natural width and gives all the extra width to the
    // lists.
    top->addWidget(entry, 0);
    top->addLayout(lists, 1);
    w->resize(900, 560);
    return w;
}

QWidget* showControlGallery(QWidget* parent)
{
    QWidget* w = buildControlGallery(parent);
    w->show();
    return w;
}

} // namespace kw
