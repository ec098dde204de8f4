/*
 * Modal dialog that writes one harvest year's field boundaries to a file in a chosen format. The
 * constructor builds a format combo and a path field prefilled with a GeoJSON name in the home
 * directory, and keeps the file suffix in step with the selected format. Pressing the accept
 * button runs exportNow, which looks the year up in the main window's store and hands it, with the
 * store's data directory, to exportBoundaries. On failure the German error is shown and the dialog
 * stays open; on success it closes.
 */
#include "gui/map/grenzen_export_dialog.h"

#include "core/base/user_message.h"
#include "core/store/multi_year_store.h"
#include "gui/shell/haupt.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kw {

TGrenzenExport::TGrenzenExport(THaupt& haupt, int year, QWidget* parent) : QDialog(parent), m_haupt(haupt), m_year(year)
{
    setWindowTitle(QStringLiteral("Schlaggrenzen exportieren – Erntejahr %1").arg(year));
    m_format = new QComboBox(this);
    // Each item carries its enum value as int data, and format() reads it back, so the display
    // order can change without breaking the mapping.
    m_format->addItem(QStringLiteral("GeoJSON (WGS 84)"), int(ExportFormat::GeoJson));
    m_format->addItem(QStringLiteral("Shapefile als Zip (UTM, .prj, .cpg UTF-8)"), int(ExportFormat::Shapefile));
    m_format->addItem(QStringLiteral("KML (Google Earth)"), int(ExportFormat::Kml));
    m_file = new QLineEdit(this);
    auto* browse = new QPushButton(QStringLiteral("Datei wählen…"), this);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(browse);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Format:"), m_format);
    form->addRow(QStringLiteral("Datei:"), fileRow);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Exportieren"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addWidget(buttons);
    // The default name ends in .geojson, which matches the first combo item, the one selected at
    // start.
    setFile(QDir::home().filePath(QStringLiteral("Schlaggrenzen%1.geojson").arg(year)));
    // On a format change only the text after the last dot is replaced; e.g.
    // "Schlaggrenzen2024.geojson" becomes "Schlaggrenzen2024" plus the new format's suffix. A name
    // with no dot, or whose only dot is its first character, is left as it is.
    connect(m_format, &QComboBox::currentIndexChanged, this, [this] {
        QString f = m_file->text();
        const int dot = f.lastIndexOf(QLatin1Char('.'));
        if (dot > 0)
            m_file->setText(f.left(dot) + exportSuffix(format()));
    });
    connect(browse, &QPushButton::clicked, this, [this] { chooseFile(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &TGrenzenExport::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(560, 140);
}

ExportFormat TGrenzenExport::format() const
{
    return ExportFormat(m_format->currentData().toInt());
}

void TGrenzenExport::setFormat(ExportFormat f)
{
    // The format is selected by its data value, not by its position in the list.
    m_format->setCurrentIndex(m_format->findData(int(f)));
}

void TGrenzenExport::setFile(const QString& file)
{
    // Shown with native separators; exportNow converts back with fromNativeSeparators before
    // writing.
    m_file->setText(QDir::toNativeSeparators(file));
}

void TGrenzenExport::chooseFile()
{
    const QString suffix = exportSuffix(format());
    // The current text is the start path and the filter is the selected format's suffix; an empty
    // result means the user cancelled.
    const QString file = QFileDialog::getSaveFileName(this, windowTitle(), m_file->text(),
                                                      QStringLiteral("*%1").arg(suffix));
    if (!file.isEmpty())
        setFile(file.endsWith(suffix, Qt::CaseInsensitive) ? file : file + suffix);
}

bool TGrenzenExport::exportNow(QString* error)
{
    // A missing store and a year missing from the store both give the same refusal.
    const TOSchlaege* year = m_haupt.store() ? m_haupt.store()->GetYear(m_year) : nullptr;
    if (!year) {
        *error = QStringLiteral("Das Erntejahr %1 ist nicht vorhanden.").arg(m_year);
        return false;
    }
    int count = 0;
    return exportBoundaries(m_haupt.store()->dataDir(), *year, format(), QDir::fromNativeSeparators(m_file->text()), &count, error);
}

void TGrenzenExport::accept()
{
    QString error;
    if (!exportNow(&error)) {
        // A failed export keeps the dialog open so the user can change format or path and try
        // again.
        showUserMessage(MessageKind::Warning, error, MessageButtons::Ok);
        return;
    }
    QDialog::accept();
}

} // namespace kw
