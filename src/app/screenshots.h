#pragma once
// Pictures of every window for the handbook: opens each window registered with the main window on a farm
// folder (the demo farm), offscreen, and writes "<menu id>.png" (selection dialogs asked first:
// "<menu id>-auswahl.png"), plus "hauptfenster.png".

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

namespace kw {

struct Screenshot {
    QString id;   // menu id, "hauptfenster"
    QString file; // full path of the PNG
    QSize size;
    bool blank = false; // one colour only: the window did not paint
};

struct ScreenshotRun {
    QList<Screenshot> shots;
    QStringList notes; // windows that showed nothing, with the messages they gave instead
};

// Needs a QApplication. Loads the farm in dataDir (year files and master data); give it a copy, since a window
// asked whether to go on is told yes. The ids in skip are left out.
ScreenshotRun writeScreenshots(const QString& dataDir, const QString& outDir, const QStringList& skip = {});

} // namespace kw
