/*
 * MDI window that draws the fields of one harvest year as a map and keeps it in step with the main
 * window. FieldMapView is the graphics view: wheel zoom within limits, hand-drag panning,
 * decorations drawn in screen pixels, and clicks turned into field keys read from the items' data.
 * TSchlagkarte loads a FieldMap for a year in showYear, builds the scene, legend and list of
 * fields without boundary in rebuild, and answers the view's click signals by selecting the field
 * in the main list or opening its card. The theme combo and the label box feed rebuild and the
 * scene; the map can also go to a print preview or a PNG file.
 */
#include "gui/map/schlagkarte.h"

#include "core/base/log.h"
#include "core/base/user_message.h"
#include "core/store/multi_year_store.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/shell/field_list_panel.h"
#include "gui/shell/haupt.h"
#include "report/report_output.h"
#include "report/report_preview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGraphicsItem>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

namespace kw {

FieldMapView::FieldMapView(QWidget* parent) : QGraphicsView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    // Left-button dragging pans; mouseReleaseEvent tells a click from a drag by the distance
    // moved.
    setDragMode(QGraphicsView::ScrollHandDrag);
    // Zooming keeps the scene point under the mouse in place.
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    setBackgroundBrush(Qt::white);
    setMouseTracking(true);
}

void FieldMapView::showAll()
{
    // The cast relies on the scene being a FieldMapScene, as TSchlagkarte sets it.
    auto* s = static_cast<FieldMapScene*>(scene());
    // A map without any field boundaries keeps the current zoom instead of fitting an empty area.
    if (!s || s->fieldsRect().isNull())
        return;
    // The old zoom is dropped and the whole scene rect fitted, keeping the aspect ratio.
    resetTransform();
    fitInView(s->sceneRect(), Qt::KeepAspectRatio);
}

double FieldMapView::metresPerPixel() const
{
    // m11 is the horizontal scale in pixels per scene unit, and scene units are metres, so e.g.
    // m11 0.5 gives 2 metres per pixel; a non-positive scale gives 0.
    const double m = transform().m11();
    return m > 0 ? 1 / m : 0;
}

void FieldMapView::wheelEvent(QWheelEvent* e)
{
    // A standard wheel notch is 120 units, so steps is 1 per notch and fractional for finer
    // devices.
    const double steps = e->angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    // Each notch scales by 1.25; e.g. two notches back give 1.25^-2 = 0.64.
    const double f = std::pow(1.25, steps);
    // Between a whole county and a few metres on the screen.
    const double next = transform().m11() * f;
    // A step that would leave the range is dropped whole, not clamped.
    if (next < 1e-4 || next > 200)
        return;
    scale(f, f);
    e->accept();
}

bool FieldMapView::keyAt(const QPoint& pos, int* nr, int* teil) const
{
    // items(pos) lists the items under the point topmost first, so the first one holding a
    // "Nr/Teil" key wins and items without such data are skipped.
    for (QGraphicsItem* i : items(pos)) {
        const QStringList k = i->data(0).toString().split(QLatin1Char('/'));
        if (k.size() == 2) {
            *nr = k[0].toInt();
            *teil = k[1].toInt();
            return true;
        }
    }
    return false;
}

void FieldMapView::mousePressEvent(QMouseEvent* e)
{
    // Kept for the click test in mouseReleaseEvent.
    m_pressPos = e->position().toPoint();
    QGraphicsView::mousePressEvent(e);
}

void FieldMapView::mouseReleaseEvent(QMouseEvent* e)
{
    // The base class finishes any drag first.
    QGraphicsView::mouseReleaseEvent(e);
    // A click, not the end of a drag.
    if (e->button() == Qt::LeftButton && (e->position().toPoint() - m_pressPos).manhattanLength() < 4) {
        // E.g. a press at (10,10) and a release at (12,11) are 3 apart and count as a click.
        int nr = 0, teil = 0;
        if (keyAt(e->position().toPoint(), &nr, &teil))
            Q_EMIT fieldClicked(nr, teil);
    }
}

void FieldMapView::mouseDoubleClickEvent(QMouseEvent* e)
{
    int nr = 0, teil = 0;
    // A double click on a field is consumed; anywhere else it goes to the base class.
    if (e->button() == Qt::LeftButton && keyAt(e->position().toPoint(), &nr, &teil)) {
        Q_EMIT fieldDoubleClicked(nr, teil);
        return;
    }
    QGraphicsView::mouseDoubleClickEvent(e);
}

void FieldMapView::drawForeground(QPainter* p, const QRectF&)
{
    p->save();
    // With the transform reset, decorations are drawn in viewport pixels and keep their size at
    // any zoom; metresPerPixel gives them the current scale.
    p->resetTransform();
    drawMapDecorations(*p, QRectF(viewport()->rect()), metresPerPixel());
    p->restore();
}

TSchlagkarte::TSchlagkarte(THaupt& haupt, QWidget* parent) : MdiChild(parent), m_haupt(haupt)
{
    // The window is deleted on close, so openSchlagkarte then makes a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    m_scene = new FieldMapScene(this);
    m_view = new FieldMapView(this);
    m_view->setScene(m_scene);
    m_view->setMinimumSize(400, 300);

    m_theme = new QComboBox(this);
    m_theme->addItem(mapThemeTitle(MapTheme::Frucht), int(MapTheme::Frucht));
    m_theme->addItem(mapThemeTitle(MapTheme::Bedarf), int(MapTheme::Bedarf));
    m_theme->addItem(mapThemeTitle(MapTheme::Db), int(MapTheme::Db));
    m_labels = new QCheckBox(QStringLiteral("Beschriftung"), this);
    m_labels->setChecked(true);
    auto* all = new QPushButton(QStringLiteral("Alles zeigen"), this);
    auto* png = new QPushButton(QStringLiteral("Als PNG speichern…"), this);
    auto* preview = new QPushButton(QStringLiteral("Seitenansicht"), this);
    m_info = new QLabel(this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Thema:"), this));
    top->addWidget(m_theme);
    top->addWidget(m_labels);
    top->addWidget(all);
    top->addStretch();
    top->addWidget(m_info);
    top->addWidget(preview);
    top->addWidget(png);

    m_legend = new QListWidget(this);
    m_legend->setSelectionMode(QAbstractItemView::NoSelection);
    m_legend->setFocusPolicy(Qt::NoFocus);
    m_ohne = new QListWidget(this);
    m_ohne->setSelectionMode(QAbstractItemView::NoSelection);
    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("Legende"), this));
    side->addWidget(m_legend, 1);
    side->addWidget(new QLabel(QStringLiteral("Ohne Schlaggrenze"), this));
    side->addWidget(m_ohne, 1);
    auto* sideWidget = new QWidget(this);
    sideWidget->setLayout(side);
    sideWidget->setFixedWidth(230);
    side->setContentsMargins(0, 0, 0, 0);

    auto* middle = new QHBoxLayout;
    middle->addWidget(m_view, 1);
    middle->addWidget(sideWidget);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addLayout(middle, 1);

    // A theme change rebuilds the scene, while the label box only toggles labels in the existing
    // scene.
    connect(m_theme, &QComboBox::currentIndexChanged, this, [this] { rebuild(); });
    connect(m_labels, &QCheckBox::toggled, this, [this](bool on) { m_scene->setLabels(on); });
    connect(all, &QPushButton::clicked, m_view, &FieldMapView::showAll);
    connect(png, &QPushButton::clicked, this, [this] { askPng(); });
    connect(preview, &QPushButton::clicked, this, [this] { printDocument(true); });
    // A single click marks the field in the map and selects its row in the main window's field
    // list.
    connect(m_view, &FieldMapView::fieldClicked, this, [this](int nr, int teil) {
        m_scene->setSelectedField(nr, teil);
        selectInList(nr, teil);
    });
    connect(m_view, &FieldMapView::fieldDoubleClicked, this, [this](int nr, int teil) { openCard(nr, teil); });
    // The map follows the year the main window shows.
    connect(&m_haupt, &THaupt::yearShown, this, [this](int year) { showYear(year); });
    resize(1000, 650);
}

MapTheme TSchlagkarte::theme() const
{
    return MapTheme(m_theme->currentData().toInt());
}

void TSchlagkarte::setTheme(MapTheme theme)
{
    m_theme->setCurrentIndex(m_theme->findData(int(theme)));
}

void TSchlagkarte::setLabels(bool on)
{
    m_labels->setChecked(on);
}

void TSchlagkarte::showYear(int year)
{
    LogAblauf(QStringLiteral("[Schlagkarte] Jahr %1").arg(year));
    // Without a store an empty map is used; the year is set afterwards in either case, so title
    // and lookups use the requested year.
    m_map = m_haupt.store() ? loadFieldMap(*m_haupt.store(), year) : FieldMap{};
    m_map.year = year;
    setWindowTitle(QStringLiteral("Schlagkarte %1").arg(year));
    if (!m_map.error.isEmpty())
        showUserMessage(MessageKind::Warning, m_map.error, MessageButtons::Ok);
    rebuild();
    // A new year fits the whole map, whereas rebuild alone keeps the zoom.
    m_view->showAll();
}

void TSchlagkarte::rebuild()
{
    // Transform and the scene point at the viewport centre are saved before the scene is rebuilt
    // and restored after, so a theme change neither moves nor zooms the map.
    const QTransform keep = m_view->transform();
    const QPointF centre = m_view->mapToScene(m_view->viewport()->rect().center());
    m_scene->build(m_map, theme(), m_labels->isChecked());
    m_view->setTransform(keep);
    m_view->centerOn(centre);
    m_legend->clear();
    for (const LegendEntry& e : mapLegend(m_map, theme())) {
        // Each swatch is a 22×14 pixmap; drawing the rect from 0 to 21 and 0 to 13 keeps its
        // one-pixel outline inside it, and hatched entries draw the colour as a diagonal pattern
        // over white.
        QPixmap pm(22, 14);
        pm.fill(Qt::white);
        QPainter p(&pm);
        p.setPen(Qt::black);
        p.setBrush(e.hatched ? QBrush(e.color, Qt::BDiagPattern) : QBrush(e.color));
        p.drawRect(0, 0, 21, 13);
        p.end();
        m_legend->addItem(new QListWidgetItem(QIcon(pm), e.text));
    }
    m_ohne->clear();
    m_ohne->addItems(m_map.withoutBoundary);
    // E.g. 40 fields with a projected boundary out of 45 with values give "40 von 45 Schlägen mit
    // Grenze".
    m_info->setText(QStringLiteral("%1 von %2 Schlägen mit Grenze")
                        .arg(m_map.projected.fields.size())
                        .arg(m_map.values.fields.size()));
}

void TSchlagkarte::selectInList(int schlagNr, int teil)
{
    tGesamt_Schlagdaten* store = m_haupt.store();
    const TOSchlaege* y = store ? store->GetYear(m_map.year) : nullptr;
    // Selection happens only when the main window shows the map's year, since its field list shows
    // that year.
    if (!y || m_haupt.Erntejahr() != m_map.year)
        return;
    const int i = y->FindIndex(schlagNr, teil);
    if (i < 0)
        return;
    const int row = m_haupt.fieldList()->rowOf(y->at(i));
    if (row > 0)
        m_haupt.fieldList()->SchlagGrid()->SetRow(row);
}

void TSchlagkarte::openCard(int schlagNr, int teil)
{
    tGesamt_Schlagdaten* store = m_haupt.store();
    TOSchlaege* y = store ? store->GetYear(m_map.year) : nullptr;
    const int i = y ? y->FindIndex(schlagNr, teil) : -1;
    // A field not found in the year opens nothing.
    if (i >= 0)
        m_haupt.openFieldCard(*y->at(i));
}

void TSchlagkarte::printDocument(bool preview)
{
    const PreparedReport doc = mapReport(m_map, theme(), m_labels->isChecked());
    if (preview) {
        showReportPreview(doc, this);
        return;
    }
    QString error;
    // A false result with an empty error shows no message.
    if (!printReport(doc, &error) && !error.isEmpty())
        showUserMessage(MessageKind::Warning, error, MessageButtons::Ok);
}

bool TSchlagkarte::savePng(const QString& file, QString* error)
{
    // grab renders the view's visible part at the current zoom, decorations included, so the PNG
    // shows what the screen shows.
    const QImage img = m_view->grab().toImage();
    QSaveFile f(file);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves an existing file as it was.
    if (!f.open(QIODevice::WriteOnly) || !img.save(&f, "PNG") || !f.commit()) {
        if (error)
            *error = QStringLiteral("Das Bild %1 kann nicht geschrieben werden.").arg(QDir::toNativeSeparators(file));
        return false;
    }
    return true;
}

void TSchlagkarte::askPng()
{
    // The suggested name carries the map's year and no directory.
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Schlagkarte als PNG speichern"),
                                                      QStringLiteral("Schlagkarte%1.png").arg(m_map.year),
                                                      QStringLiteral("PNG-Bild (*.png)"));
    if (file.isEmpty())
        return;
    QString error;
    if (!savePng(file, &error))
        showUserMessage(MessageKind::Warning, error, MessageButtons::Ok);
}

} // namespace kw
