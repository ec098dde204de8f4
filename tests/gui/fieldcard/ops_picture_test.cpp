/*
 * Tests the two-slot picture panel: a file chooser installed through setFileChooser supplies
 * paths, and StorePictures copies the chosen files into the picture folder under new, counted
 * names and returns those names. ShowStoredPictures resolves names taken from records, but only
 * inside the picture folder. A slot's add button is enabled only once the slot before it holds a
 * picture, and the remove button is enabled only when its slot is filled. SetUp writes a real JPEG
 * into the data folder and routes log output to collect, so tests can count errors.
 */
#include "gui/fieldcard/picture_panel.h"

#include "core/fieldcard/picture_store.h"
#include "ops_fixture.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>

namespace kw::opstest {
namespace {

QStringList g_errors;
// Log sink that keeps only the texts whose category, trimmed, reads ERROR; the tests count these.
void collect(const QString& category, const QString& text)
{
    if (category.trimmed() == "ERROR")
        g_errors << text;
}

class OpsPictureTest : public OpsDialogTest {
protected:
    void SetUp() override
    {
        OpsDialogTest::SetUp();
        g_errors.clear();
        setLogSink(&collect);
        // A real 64x48 JPEG in the data folder, so loading it succeeds where the broken file in a
        // later test fails.
        jpeg = dataDir.path() + "/foto.jpg";
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        ASSERT_TRUE(img.save(jpeg, "JPG"));
    }
    void TearDown() override
    {
        // Sink and chooser are process-wide; resetting them keeps one test's lambdas out of the
        // next.
        setLogSink(nullptr);
        TfrPicture::setFileChooser({});
        OpsDialogTest::TearDown();
    }
    QString jpeg;
};

TEST_F(OpsPictureTest, ChosenPicturesAreCopiedUnderNewNumbers)
{
    TfrPicture panel;
    // Slot 2 cannot be filled before slot 1, and an empty slot has nothing to remove.
    EXPECT_FALSE(panel.AddButton(2)->isEnabled());
    EXPECT_FALSE(panel.DelButton(1)->isEnabled());
    TfrPicture::setFileChooser([&](QWidget*, const QString&) { return jpeg; });
    QTest::mouseClick(panel.AddButton(1), Qt::LeftButton);
    EXPECT_EQ(panel.SlotPath(1), jpeg);
    EXPECT_TRUE(panel.AddButton(2)->isEnabled());
    EXPECT_TRUE(panel.DelButton(1)->isEnabled());
    // Choosing a file stores its folder in the program settings.
    EXPECT_EQ(programSettings().BilderDir, dataDir.path());
    QTest::mouseClick(panel.AddButton(2), Qt::LeftButton);
    QString n1, n2;
    panel.StorePictures(n1, n2);
    // Names count up from KQIMG_0001, and the copies lie in the picture folder.
    EXPECT_EQ(n1, "KQIMG_0001.jpg");
    EXPECT_EQ(n2, "KQIMG_0002.jpg");
    EXPECT_TRUE(QFile::exists(pictureFolder() + "/KQIMG_0002.jpg"));

    // removed before saving: an empty name
    QTest::mouseClick(panel.DelButton(2), Qt::LeftButton);
    QString m1, m2;
    panel.StorePictures(m1, m2);
    // The next store continues the count: slot 1's file is copied again under number 3.
    EXPECT_EQ(m1, "KQIMG_0003.jpg");
    EXPECT_EQ(m2, "");
}

TEST_F(OpsPictureTest, AFileThatIsNoPictureIsReportedAndLeavesTheSlotEmpty)
{
    const QString bad = dataDir.path() + "/kaputt.jpg";
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("kein Bild");
    f.close();
    TfrPicture panel;
    TfrPicture::setFileChooser([&](QWidget*, const QString&) { return bad; });
    QTest::mouseClick(panel.AddButton(1), Qt::LeftButton);
    // A file that does not decode leaves the slot empty and still addable, and raises one message
    // naming the path.
    EXPECT_EQ(panel.SlotPath(1), "");
    EXPECT_TRUE(panel.AddButton(1)->isEnabled());
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().startsWith("Das Bild " + bad + " kann nicht geladen werden"));
    QString n1, n2;
    panel.StorePictures(n1, n2);
    EXPECT_EQ(n1, "");
}

TEST_F(OpsPictureTest, NamesFromRecordsAreOnlyResolvedInsideThePictureFolder)
{
    QDir().mkpath(pictureFolder());
    ASSERT_TRUE(QFile::copy(jpeg, pictureFolder() + "/KQIMG_0001.jpg"));
    TfrPicture panel;
    // The second name would lead out of the picture folder; it is refused, and one error naming it
    // is logged.
    panel.ShowStoredPictures("KQIMG_0001.jpg", "../foto.jpg");
    EXPECT_EQ(panel.SlotPath(1), pictureFolder() + "/KQIMG_0001.jpg");
    EXPECT_EQ(panel.SlotPath(2), "");
    ASSERT_EQ(g_errors.size(), 1);
    EXPECT_TRUE(g_errors.first().contains("../foto.jpg"));

    // a stored name whose file is gone leaves the slot empty and addable
    TfrPicture other;
    other.ShowStoredPictures("KQIMG_0077.jpg", "");
    EXPECT_EQ(other.SlotPath(1), "");
    EXPECT_TRUE(other.AddButton(1)->isEnabled());
}

// A button that cannot act looks disabled: the remove button is red only while enabled.
TEST_F(OpsPictureTest, DisabledRemoveButtonIsNotRed)
{
    TfrPicture panel;
    showActive(&panel);
    // Counts the pixels that are strongly red: red above 180, green and blue below 90.
    auto redPixels = [](QWidget* w) {
        const QImage img = w->grab().toImage();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                n += c.red() > 180 && c.green() < 90 && c.blue() < 90;
            }
        return n;
    };
    ASSERT_FALSE(panel.DelButton(1)->isEnabled());
    EXPECT_EQ(redPixels(panel.DelButton(1)), 0);
    TfrPicture::setFileChooser([&](QWidget*, const QString&) { return jpeg; });
    QTest::mouseClick(panel.AddButton(1), Qt::LeftButton);
    ASSERT_TRUE(panel.DelButton(1)->isEnabled());
    EXPECT_GT(redPixels(panel.DelButton(1)), 0);
}

} // namespace
} // namespace kw::opstest
