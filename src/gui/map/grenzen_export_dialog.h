#pragma once
// "Schlaggrenzen exportieren…": the year's boundaries as GeoJSON, Shapefile (zip) or KML.

#include "core/geo/boundary_export.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace kw {

class THaupt;

class TGrenzenExport : public QDialog {
    Q_OBJECT
public:
    TGrenzenExport(THaupt& haupt, int year, QWidget* parent = nullptr);
    void setFormat(ExportFormat format);
    void setFile(const QString& file);
    // Writes the file; false with the German message.
    bool exportNow(QString* error);

private:
    void accept() override;
    void chooseFile();
    ExportFormat format() const;

    THaupt& m_haupt;
    int m_year;
    QComboBox* m_format = nullptr;
    QLineEdit* m_file = nullptr;
};

} // namespace kw
