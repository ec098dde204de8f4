#include "gui/help/about_dialog.h"

#include "core/base/library_versions.h"
#include "core/base/version.h"
#include "gui/shell/program_icon.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace kw {

namespace {
// One row of the library table; an empty version shows as an empty cell.
struct Library {
    QString name;
    QString version;
    QString licence;
    QString use;
};

// Both Qt rows report the Qt version found at run time; the library rows are listed in table
// order.
QList<Library> libraries()
{
    QList<Library> l{
        {QStringLiteral("Qt (Core, Gui, Widgets, PrintSupport, Network)"), QString::fromLatin1(qVersion()),
         QStringLiteral("GNU LGPL 3"), QStringLiteral("Fenster, Druck, Netz")},
        {QStringLiteral("Qt Charts"), QString::fromLatin1(qVersion()), QStringLiteral("GNU GPL 3"),
         QStringLiteral("Diagramme")},
        {QStringLiteral("zlib"), zlibVersionText(), QStringLiteral("zlib-Lizenz"),
         QStringLiteral("Entpacken der Programm-Aktualisierungen")},
        {QStringLiteral("libsodium"), sodiumVersionText(), QStringLiteral("ISC-Lizenz"),
         QStringLiteral("Prüfung der Signatur von Aktualisierungen")},
    };
#ifdef KW_GDAL_VERSION
    // This row appears only when KW_GDAL_VERSION is defined at build time.
    l.append({QStringLiteral("GDAL/OGR"), QStringLiteral(KW_GDAL_VERSION), QStringLiteral("MIT-Lizenz"),
              QStringLiteral("Schlaggrenzen lesen, umrechnen und schreiben")});
#endif
    // The fonts have no version, so their version cell stays empty.
    l.append({QStringLiteral("DejaVu-Schriften"), QString(), QStringLiteral("freie Bitstream-Vera-Lizenz"),
              QStringLiteral("Schrift der Ausdrucke")});
    return l;
}
} // namespace

// Every cell is HTML-escaped, so a name containing "&" or "<" cannot break the table markup.
QString AboutDialog::librariesHtml()
{
    QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"3\" border=\"1\">"
                                  "<tr><th>Bibliothek</th><th>Version</th><th>Lizenz</th><th>wofür</th></tr>");
    for (const Library& lib : libraries())
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td></tr>")
                    .arg(lib.name.toHtmlEscaped(), lib.version.toHtmlEscaped(), lib.licence.toHtmlEscaped(),
                         lib.use.toHtmlEscaped());
    return html + QStringLiteral("</table>");
}

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Info"));
    auto* pic = new QLabel(this);
    const QIcon icon = programIcon();
    // Falls back to a 64-pixel standard style icon when no program icon is available.
    pic->setPixmap(icon.isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(64) : icon.pixmap(96));
    pic->setAlignment(Qt::AlignTop);
    // The version text is trimmed and escaped before it goes into the rich-text label.
    auto* head = new QLabel(QStringLiteral("<h2>Krumenwart</h2><p>Schlagkartei für Ackerbaubetriebe<br>Version %1</p>"
                                           "<p>© 2026 Krumenwart-Entwickler. Alle Rechte vorbehalten.<br>"
                                           "Lizenzbedingungen: Datei <i>copyright</i> unter /usr/share/doc/krumenwart.</p>")
                                .arg(ProgramVersion().trimmed().toHtmlEscaped()),
                            this);
    head->setWordWrap(true);
    // The text can be selected, so the version can be copied out.
    head->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* libs = new QTextBrowser(this);
    libs->setHtml(QStringLiteral("<p>Das Programm verwendet diese Bibliotheken:</p>") + librariesHtml()
                  + QStringLiteral("<p>Die Lizenztexte liegen unter /usr/share/doc/&lt;Paketname&gt;/copyright. "
                                   "Qt wird als eigene Bibliothek geladen und kann gegen eine andere Fassung "
                                   "getauscht werden.</p>"));
    libs->setMinimumSize(560, 260);
    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(pic);
    row->addWidget(head, 1);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(row);
    lay->addWidget(libs, 1);
    lay->addWidget(ok);
}

} // namespace kw
