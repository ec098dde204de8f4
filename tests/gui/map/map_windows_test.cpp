// The map window, the boundary import and export dialogs offscreen on a small farm with boundaries
// written in the test; with KW_SHOT_DIR screenshots of the three windows.

#include "../shell/haupt_test_support.h"

#include "app/composition_root.h"
#include "core/geo/field_boundaries.h"
#include "core/geo/geodesic_area.h"
#include "gui/map/grenzen_export_dialog.h"
#include "gui/map/grenzen_import_dialog.h"
#include "gui/map/schlagkarte.h"

#include <QAction>
#include <QComboBox>
#include <QCheckBox>
#include <QFile>
#include <QGraphicsItem>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>

using namespace kw;

namespace {

// Builds a boundary for part 1 of field nr as one closed ring, with the first point repeated at
// the end. Its longitude side is 1.6 times its latitude side in degrees. At latitude 51.5 a degree
// of longitude is about 0.62 of a degree of latitude, so 1.6 · 0.62 ≈ 1 and the sides come out
// roughly equal in metres. The area is computed geodesically from that ring.
FieldBoundary square(int nr, double lon, double lat, double deg)
{
    FieldBoundary b;
    b.schlagNr = nr;
    b.teil = 1;
    b.polygons = {{{QPointF(lon, lat), QPointF(lon + deg * 1.6, lat), QPointF(lon + deg * 1.6, lat + deg), QPointF(lon, lat + deg),
                    QPointF(lon, lat)}}};
    b.flaecheHa = geodesicAreaHa(b.polygons);
    return b;
}

// Fixture on a saved two-year farm. In 2024 fields 1 to 3 have boundaries and field 4 has none. In
// 2025 only field 2 has one. The main window is opened on 2024.
class MapWindowTest : public kw::testing::HauptFixture {
protected:
    void SetUp() override
    {
        HauptFixture::SetUp();
        registerProgramWindows();
        addYear(2024, {{1, 1, "Mühlenbreite", "Winterweizen", "Asory", 4.1},
                       {2, 1, "Anger", "Wintergerste", "", 2.3},
                       {3, 1, "Hinterm Hof", "Winterweizen", "", 3.0},
                       {4, 1, "Neues Stück", "Mais", "", 1.2}});
        addYear(2025, {{1, 1, "Mühlenbreite", "Zuckerrüben", "", 4.1}, {2, 1, "Anger", "Winterweizen", "", 2.3}});
        ASSERT_TRUE(store->SaveYear(2024));
        ASSERT_TRUE(store->SaveYear(2025));
        ASSERT_TRUE(saveBoundaries(dir.path(), 2024, {square(1, 9.90, 51.50, 0.002), square(2, 9.905, 51.50, 0.0015),
                                                      square(3, 9.90, 51.503, 0.0018)}));
        ASSERT_TRUE(saveBoundaries(dir.path(), 2025, {square(2, 9.905, 51.50, 0.0015)}));
        openWindow(2024);
    }
    // Closes the map and dialogs while haupt still exists, before the base fixture tears it down.
    void TearDown() override
    {
        if (haupt)
            haupt->closeAllChildren();
        HauptFixture::TearDown();
    }
    // Writes a screenshot only when KW_SHOT_DIR is set. Pending events are processed first so the
    // grab shows the finished layout.
    void shot(QWidget& w, const char* name)
    {
        if (!qEnvironmentVariableIsSet("KW_SHOT_DIR"))
            return;
        QApplication::processEvents();
        w.grab().save(qEnvironmentVariable("KW_SHOT_DIR") + QLatin1Char('/') + QLatin1String(name));
    }
    // Opens the map through its menu id as a user would and returns the first map child window, or
    // null if none exists.
    TSchlagkarte* openMap()
    {
        haupt->runMenuId(QStringLiteral("schlagkarte"));
        QApplication::processEvents();
        const auto maps = haupt->findChildren<TSchlagkarte*>();
        return maps.isEmpty() ? nullptr : maps.first();
    }
};

TEST_F(MapWindowTest, MapShowsFieldsFollowsYearAndSelectsInList)
{
    ASSERT_TRUE(haupt->menuAction(QStringLiteral("schlagkarte")));
    EXPECT_TRUE(haupt->menuAction(QStringLiteral("schlagkarte"))->isEnabled());
    TSchlagkarte* map = openMap();
    ASSERT_TRUE(map);
    EXPECT_EQ(THaupt::helpAnchor(QStringLiteral("schlagkarte")), QStringLiteral("schlagkarte"));
    EXPECT_EQ(map->windowTitle(), QStringLiteral("Schlagkarte 2024"));
    // Three boundaries give three projected fields. EPSG 25832 is ETRS89 / UTM zone 32N, the zone
    // that covers longitude 9.9. Field 4, which has no boundary, is listed separately.
    EXPECT_EQ(map->map().projected.fields.size(), 3);
    EXPECT_EQ(map->map().projected.epsg, 25832);
    ASSERT_EQ(map->withoutBoundaryList()->count(), 1);
    EXPECT_TRUE(map->withoutBoundaryList()->item(0)->text().contains(QStringLiteral("Neues Stück")));
    // A second open brings the same window.
    EXPECT_EQ(openMap(), map);

    // A click on field 2 selects it in the main window's list.
    map->parentWidget()->resize(1000, 650);
    QApplication::processEvents();
    // Fits every field into the view so the field's item is visible before its centre is mapped to
    // viewport coordinates.
    map->view()->showAll();
    QGraphicsItem* item = map->scene()->fieldItem(2, 1);
    ASSERT_TRUE(item);
    const QPoint at = map->view()->mapFromScene(item->sceneBoundingRect().center());
    QTest::mouseClick(map->view()->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(panel().currentField());
    EXPECT_EQ(panel().currentField()->SchlagNr(), 2);
    shot(*map->parentWidget(), "schlagkarte.png");

    // The themes ask core for their numbers; without operations every field is "ohne Daten".
    map->setTheme(MapTheme::Db);
    const QList<LegendEntry> legend = mapLegend(map->map(), MapTheme::Db);
    EXPECT_TRUE(legend.last().hatched);
    map->setLabels(false);
    shot(*map->parentWidget(), "schlagkarte_db.png");

    // Changing the main window's year is expected to reload the map. 2025 has one boundary, for
    // field 2, and one field without, field 1.
    haupt->showYear(2025);
    QApplication::processEvents();
    EXPECT_EQ(map->year(), 2025);
    EXPECT_EQ(map->windowTitle(), QStringLiteral("Schlagkarte 2025"));
    EXPECT_EQ(map->map().projected.fields.size(), 1);
    EXPECT_EQ(map->withoutBoundaryList()->count(), 1);
}

// Import of two features. SCHLAGNR 4 matches by number, and 77 matches nothing until row 2 is
// assigned to 3/1 by hand, which shows "manuell" and a deviation. Applying writes two boundaries,
// and field 3's area then matches its imported boundary.
TEST_F(MapWindowTest, ImportDialogPreviewsMatchesAndWrites)
{
    // A small GeoJSON: field 4 by number, one polygon without match.
    const QString file = dir.filePath(QStringLiteral("antrag.geojson"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"SCHLAGNR":4,"NAME":"Neu"},"geometry":{"type":"Polygon","coordinates":[[[9.91,51.5],[9.912,51.5],[9.912,51.501],[9.91,51.501],[9.91,51.5]]]}},
{"type":"Feature","properties":{"SCHLAGNR":77,"NAME":"Fremd"},"geometry":{"type":"Polygon","coordinates":[[[9.92,51.5],[9.921,51.5],[9.921,51.501],[9.92,51.5]]]}}]})");
    f.close();
    // Gives the store's fourth field Nummer 4, the number the first feature's SCHLAGNR is matched
    // against.
    store->GetYear(2024)->at(3)->setNummer(4);
    TGrenzenImport dlg(*haupt, 2024, haupt.get());
    dlg.show();
    ASSERT_TRUE(dlg.loadFile(file)) << dlg.message().toStdString();
    ASSERT_EQ(dlg.grid()->rowCount(), 2);
    EXPECT_EQ(dlg.grid()->item(0, TGrenzenImport::cZuordnung)->text(), QStringLiteral("Nr"));
    EXPECT_EQ(dlg.grid()->item(1, TGrenzenImport::cZuordnung)->text(), QStringLiteral("keine"));
    // Row 2 goes to field 3 by hand, with its area.
    auto* box = qobject_cast<QComboBox*>(dlg.grid()->cellWidget(1, TGrenzenImport::cSchlag));
    ASSERT_TRUE(box);
    // The combo box items carry "number/part" as their data, so findData picks field 3, part 1.
    box->setCurrentIndex(box->findData(QStringLiteral("3/1")));
    EXPECT_EQ(dlg.grid()->item(1, TGrenzenImport::cZuordnung)->text(), QStringLiteral("manuell"));
    EXPECT_FALSE(dlg.grid()->item(1, TGrenzenImport::cAbweichung)->text().isEmpty());
    qobject_cast<QCheckBox*>(dlg.grid()->cellWidget(1, TGrenzenImport::cUebernehmen))->setChecked(true);
    shot(dlg, "grenzen_import.png");
    QString error;
    ASSERT_TRUE(dlg.apply(&error)) << error.toStdString();
    EXPECT_EQ(dlg.written(), 2);
    const BoundaryYear y = loadBoundaries(dir.path(), 2024);
    EXPECT_TRUE(y.find(4, 1));
    EXPECT_EQ(y.find(3, 1)->name, QStringLiteral("Hinterm Hof"));
    // Applying is expected to copy the boundary's geodesic area into the field, to within 1e-4 ha.
    EXPECT_NEAR(store->GetYear(2024)->at(2)->Flaeche(), y.find(3, 1)->flaecheHa, 1e-4);

    // Export of the year as a zipped Shapefile.
    TGrenzenExport ex(*haupt, 2024, haupt.get());
    ex.setFormat(ExportFormat::Shapefile);
    ex.setFile(dir.filePath(QStringLiteral("grenzen.zip")));
    ex.show();
    shot(ex, "grenzen_export.png");
    // Writes the 2024 boundaries as a zipped Shapefile to the chosen file; only the file's
    // existence is checked.
    ASSERT_TRUE(ex.exportNow(&error)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("grenzen.zip"))));
}

} // namespace
