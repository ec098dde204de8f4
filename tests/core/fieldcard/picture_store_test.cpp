/*
 * Exercises the picture store inside a fresh temporary data directory. SetUp points DatenDir
 * there, routes the log into g_errors and writes a small source file. TearDown removes the sink
 * and resets the settings so no test sees another's state. The tests check three things: stored
 * copies get consecutive KQIMG_ numbers after the highest existing one, a missing source stores
 * nothing and logs an error, and names read from records resolve only to plain file names inside
 * the picture folder.
 */
#include "core/fieldcard/picture_store.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace kw {
namespace {

QStringList g_errors;
void collect(const QString& category, const QString& text)
{
    // Only ERROR lines are kept, and trimming lets a padded category still count.
    if (category.trimmed() == "ERROR")
        g_errors << text;
}

class PictureStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        programSettings().DatenDir = dir.path() + "/";
        g_errors.clear();
        setLogSink(&collect);
        source = dir.path() + "/quelle.jpg";
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xFF\xD8\xFF\xE0 not a real picture but bytes to copy");
    }
    void TearDown() override
    {
        setLogSink(nullptr);
        resetProgramSettings();
    }
    // Creates an empty file, making the folder first, so tests can seed names before any picture
    // has been stored.
    void touch(const QString& name)
    {
        QDir().mkpath(pictureFolder());
        QFile f(pictureFolder() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QTemporaryDir dir;
    QString source;
};

TEST_F(PictureStoreTest, FirstPictureCreatesFolderAndSecondFollows)
{
    EXPECT_FALSE(QDir(pictureFolder()).exists());
    EXPECT_EQ(storePicture(source), "KQIMG_0001.jpg");
    EXPECT_EQ(storePicture(source), "KQIMG_0002.jpg");
    QFile copy(pictureFolder() + "/KQIMG_0002.jpg");
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copy.readAll().startsWith("\xFF\xD8\xFF\xE0 not a real"));
}

TEST_F(PictureStoreTest, NumberFollowsHighestAndSkipsForeignNames)
{
    touch("KQIMG_0009.jpg");
    touch("KQIMG_abcd.jpg");
    touch("other.jpg");
    EXPECT_EQ(highestPictureNumber(pictureFolder()), 9);
    // The name without digits and the foreign file are ignored, so 9 is the highest and the next
    // copy gets 10. After a five-digit name the count goes on to 12346, so four digits is a
    // minimum width, not a cap.
    EXPECT_EQ(storePicture(source), "KQIMG_0010.jpg");
    touch("KQIMG_12345.jpg");
    EXPECT_EQ(storePicture(source), "KQIMG_12346.jpg");
}

TEST_F(PictureStoreTest, MissingSourceStoresNothing)
{
    EXPECT_EQ(storePicture(dir.path() + "/fehlt.jpg"), "");
    ASSERT_FALSE(g_errors.isEmpty());
    EXPECT_TRUE(g_errors.last().startsWith("Bilder Speichern"));
}

TEST_F(PictureStoreTest, NamesFromRecordsStayInsideThePictureFolder)
{
    EXPECT_EQ(resolvePictureName("KQIMG_0001.jpg"), pictureFolder() + "/KQIMG_0001.jpg");
    EXPECT_EQ(resolvePictureName(""), "");
    EXPECT_TRUE(g_errors.isEmpty());
    // Each name would leave the folder or point elsewhere: parent step, subfolder, backslashes,
    // drive prefix, absolute path. Each must resolve to empty and log exactly one error that
    // quotes it.
    const char* bad[] = {"../Schlaege2025.dat", "..", "sub/KQIMG_0001.jpg", "..\\..\\boot.ini",
                         "C:KQIMG_0001.jpg", "/etc/passwd"};
    for (const char* name : bad) {
        g_errors.clear();
        EXPECT_EQ(resolvePictureName(name), "") << name;
        ASSERT_EQ(g_errors.size(), 1) << name;
        EXPECT_TRUE(g_errors.first().contains(name)) << name;
    }
}

} // namespace
} // namespace kw
