// Renders every operation dialog offscreen into PNG files when KW_OPS_SHOTS names a folder, so that their
// look can be checked by eye; without it the test only checks that each dialog lays out and paints.
#include "gui/fieldcard/aussaat_item.h"
#include "gui/fieldcard/bodenbearbeitung_item.h"
#include "gui/fieldcard/duengung_item.h"
#include "gui/fieldcard/ernte_item.h"
#include "gui/fieldcard/indikat_auswahl_dlg.h"
#include "gui/fieldcard/pflanzenschutz_item.h"
#include "gui/fieldcard/sonstige_item.h"
#include "ops_fixture.h"

#include <QPixmap>

namespace kw::opstest {
namespace {

using OpsScreenshotTest = OpsDialogTest;

// Sizes the widget to its own size hint, shows and paints it, then grabs it. A width of 200 or
// less means the dialog did not lay out. A PNG named after the dialog is written only when
// KW_OPS_SHOTS names a folder.
void shoot(QWidget& w, const char* name)
{
    w.adjustSize();
    w.show();
    QApplication::processEvents();
    const QPixmap pix = w.grab();
    EXPECT_FALSE(pix.isNull()) << name;
    EXPECT_GT(pix.width(), 200) << name;
    const QString dir = qEnvironmentVariable("KW_OPS_SHOTS");
    if (!dir.isEmpty()) {
        EXPECT_TRUE(pix.save(dir + "/" + QString::fromUtf8(name) + ".png")) << name;
    }
}

TEST_F(OpsScreenshotTest, EveryDialogPaints)
{
    {
        // Each block owns its dialog, which is destroyed at the closing brace before the next one
        // is built.
        TDuengungItem d;
        d.SetArea(2.5);
        // No existing records: a new fertilisation with two fertilisers typed in.
        d.SetData(nullptr, nullptr, nullptr);
        showActive(&d);
        type(d.FertiliserBox(0), "KAS", d.AmountEdit(0));
        type(d.AmountEdit(0), "200", d.FertiliserBox(1));
        type(d.FertiliserBox(1), "AHL", d.AmountEdit(1));
        type(d.AmountEdit(1), "1000", d.MachineBox());
        shoot(d, "duengung");
    }
    {
        TPflanzenschutzItem d;
        d.SetArea(3);
        d.SetData(TArbeiten(), nullptr, nullptr, 2025, 1, 0);
        showActive(&d);
        type(d.ProductBox(), "Atlantis", d.AmountEdit());
        type(d.AmountEdit(), "0.5", d.PriceEdit());
        // A second row gets a product but no amount, so the shot shows a row still being filled.
        d.SelectRow(2);
        type(d.ProductBox(), "Biathlon", d.AmountEdit());
        shoot(d, "pflanzenschutz");
    }
    {
        TIndikatAuswahlDlg d("Ackerfuchsschwanz, Windhalm, Klettenlabkraut", "Windhalm");
        shoot(d, "indikation");
    }
    {
        TAussaatItem d;
        d.SetArea(2);
        toArb s(aSAT, false, 0, 1, 2025);
        d.SetData(s, nullptr, nullptr);
        showActive(&d);
        type(d.CropBox(), "Winterweizen", d.AmountEdit());
        type(d.AmountEdit(), "180", d.MachineBox());
        shoot(d, "aussaat");
    }
    {
        TErnte2Item d;
        d.SetCrop("Winterweizen");
        d.SetArea(5);
        d.SetData(TArbeiten(), 2025, 0, 1);
        // Single mode, with delivery cells filled in two rows before the shot.
        d.SetMode(TErnte2Item::Einzel);
        d.SetDeliveryCell(1, 0, "100");
        d.SetDeliveryCell(1, 1, "14");
        d.SetDeliveryCell(1, 6, "20");
        d.SetDeliveryCell(2, 0, "300");
        d.SetDeliveryCell(2, 6, "18");
        shoot(d, "ernte");
    }
    {
        TBodenbearbeitungItem d;
        d.SetArea(3);
        toArb r(aBBA, false, 0, 1, 2025);
        d.SetData(r);
        shoot(d, "bodenbearbeitung");
    }
    {
        TSonstigeItem d;
        d.SetArea(3);
        toArb r(aSON, false, 0, 1, 2025);
        d.SetData(r);
        shoot(d, "sonstiges");
    }
    {
        TDuengungItem d;
        d.SetArea(2.5);
        toArb r(aGRD, false, 0, 1, 2025);
        // An occupied record with the NMin flag and one value set opens the dialog in its NMin
        // form.
        r.setBelegt(true);
        r.setNMin(true);
        r.SetNMin(0, 20);
        d.SetData(&r, nullptr, nullptr);
        shoot(d, "duengung_nmin");
    }
    {
        TErnte2Item d;
        d.SetArea(5);
        // The collective variants are filled through SetSammelData instead of SetData.
        d.SetSammelData(4, "Winterweizen", TArbeiten(), "Wintergerste", 17.5);
        d.SetErnteTeil(2);
        shoot(d, "ernte_praemie_sammel");
    }
    {
        TSonstigeItem d;
        d.SetPraemie();
        d.SetSammelData(4, 17.5);
        shoot(d, "sonstiges_praemie");
    }
    {
        TPflanzenschutzItem d;
        d.SetSammelData(4, TArbeiten(), nullptr, nullptr, 17.5);
        shoot(d, "pflanzenschutz_sammel");
    }
}

} // namespace
} // namespace kw::opstest
