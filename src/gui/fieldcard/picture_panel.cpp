/*
 * A two-slot picture panel: each slot shows a thumbnail of a chosen JPEG with an add and a remove
 * button, and a double-click opens the image in a scrollable dialog. A slot's path is set only
 * when its image loads, and updateButtons recomputes the buttons after every change so the second
 * slot can only be added once the first holds a picture. ShowStoredPictures turns stored names
 * into paths before loading them. StorePictures passes each filled slot's path to storePicture and
 * writes a non-empty returned name back to the caller.
 */
#include "gui/fieldcard/picture_panel.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/user_message.h"
#include "core/fieldcard/picture_store.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kw {

namespace {
// A function-local static, so setFileChooser can replace the open dialog, for example in tests;
// while it is empty, AddBtnClick falls back to QFileDialog.
TfrPicture::FileChooser& chooser()
{
    static TfrPicture::FileChooser c;
    return c;
}

// EXIF orientation is applied while reading; on failure the reader's error text is written back
// only when error is non-null.
QImage readImage(const QString& path, QString* error)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage img = reader.read();
    if (img.isNull() && error)
        *error = reader.errorString();
    return img;
}
} // namespace

void TfrPicture::setFileChooser(FileChooser c) { chooser() = std::move(c); }

TfrPicture::TfrPicture(QWidget* parent)
    : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 2; ++i) {
        Slot& s = m_slots[i];
        s.image = new QLabel(this);
        s.image->setFixedSize(120, 90);
        s.image->setFrameShape(QFrame::StyledPanel);
        s.image->setAlignment(Qt::AlignCenter);
        s.image->setToolTip(QStringLiteral("Doppelklick zeigt das Bild vergrößert"));
        s.image->installEventFilter(this);
        s.add = new QPushButton(QStringLiteral("+"), this);
        s.add->setToolTip(QStringLiteral("Bild hinzufügen"));
        s.add->setFixedWidth(28);
        s.del = new QPushButton(QStringLiteral("X"), this);
        s.del->setToolTip(QStringLiteral("Bild entfernen"));
        s.del->setFixedWidth(28);
        // Red only while it can act: a disabled button must look disabled.
        s.del->setStyleSheet(QStringLiteral("QPushButton { font-weight: bold; } QPushButton:enabled { color: red; }"));
        // Each slot uses two grid columns: the image spans two rows in column i*2 and the buttons
        // are stacked in column i*2+1, so slot 2 uses columns 2 and 3, and the stretch on column 4
        // keeps both slots at the left.
        grid->addWidget(s.image, 0, i * 2, 2, 1);
        grid->addWidget(s.add, 0, i * 2 + 1);
        grid->addWidget(s.del, 1, i * 2 + 1);
        // Slots are numbered from 1 outside this class, so the index is shifted here.
        connect(s.add, &QPushButton::clicked, this, [this, i] { AddBtnClick(i + 1); });
        connect(s.del, &QPushButton::clicked, this, [this, i] { DelBtnClick(i + 1); });
    }
    grid->setColumnStretch(4, 1);
    updateButtons();
}

// Only 2 selects the second slot; 0, 1 or any other value selects the first.
QPushButton* TfrPicture::AddButton(int slot) const { return m_slots[slot == 2 ? 1 : 0].add; }
QPushButton* TfrPicture::DelButton(int slot) const { return m_slots[slot == 2 ? 1 : 0].del; }
QLabel* TfrPicture::ImageLabel(int slot) const { return m_slots[slot == 2 ? 1 : 0].image; }
QString TfrPicture::SlotPath(int slot) const { return m_slots[slot == 2 ? 1 : 0].path; }

void TfrPicture::updateButtons()
{
    for (int i = 0; i < 2; ++i) {
        const bool filled = !m_slots[i].path.isEmpty();
        m_slots[i].del->setEnabled(filled);
        // Add is enabled only on an empty slot, and on the second only while the first is filled,
        // so pictures are added in order.
        m_slots[i].add->setEnabled(!filled && (i == 0 || !m_slots[0].path.isEmpty()));
    }
}

bool TfrPicture::SetSlotFile(int slot, const QString& path)
{
    Slot& s = m_slots[slot == 2 ? 1 : 0];
    QString error;
    // An unreadable file changes nothing and returns false, so any earlier picture in the slot
    // stays.
    const QImage img = readImage(path, &error);
    if (img.isNull())
        return false;
    s.path = path;
    // The thumbnail is 4 pixels smaller than the 120x90 label in each direction, leaving room for
    // the frame, and keeps its aspect ratio.
    s.image->setPixmap(QPixmap::fromImage(img.scaled(s.image->size() - QSize(4, 4), Qt::KeepAspectRatio,
                                                     Qt::SmoothTransformation)));
    updateButtons();
    return true;
}

void TfrPicture::ClearSlot(int slot)
{
    Slot& s = m_slots[slot == 2 ? 1 : 0];
    s.path.clear();
    s.image->clear();
    updateButtons();
}

void TfrPicture::ShowStoredPictures(const QString& name1, const QString& name2)
{
    ShowPictures(resolvePictureName(name1), resolvePictureName(name2));
}

void TfrPicture::ShowPictures(const QString& path1, const QString& path2)
{
    const QString paths[2] = {path1, path2};
    // Empty or missing paths leave the slot as it was rather than clearing it.
    for (int i = 0; i < 2; ++i)
        if (!paths[i].isEmpty() && QFileInfo::exists(paths[i]))
            SetSlotFile(i + 1, paths[i]);
}

void TfrPicture::StorePictures(QString& name1, QString& name2)
{
    QString* out[2] = {&name1, &name2};
    for (int i = 0; i < 2; ++i) {
        // Empty slots and failed stores leave the caller's name unchanged.
        if (m_slots[i].path.isEmpty())
            continue;
        const QString name = storePicture(m_slots[i].path);
        if (!name.isEmpty())
            *out[i] = name;
    }
}

void TfrPicture::AddBtnClick(int slot)
{
    ProgramSettings& ps = programSettings();
    QString path;
    if (chooser())
        path = chooser()(this, ps.BilderDir);
    else
        path = QFileDialog::getOpenFileName(this, QStringLiteral("Bild auswählen"), ps.BilderDir,
                                            QStringLiteral("JPEG-Bilder (*.jpg *.jpeg)"));
    if (path.isEmpty())
        return;
    // The folder is remembered for the next selection even if the image then fails to load.
    ps.BilderDir = QFileInfo(path).absolutePath();
    if (!SetSlotFile(slot, path)) {
        QString error;
        // The file is read again only to get the error text, which SetSlotFile does not return.
        readImage(path, &error);
        LogError(QStringLiteral("Bild laden ") + path + QStringLiteral(": ") + error);
        showUserMessage(MessageKind::Error, QStringLiteral("Das Bild %1 kann nicht geladen werden: %2").arg(path, error),
                        MessageButtons::Ok);
    }
}

void TfrPicture::DelBtnClick(int slot) { ClearSlot(slot); }

void TfrPicture::ImageDblClick(int slot)
{
    const QString path = SlotPath(slot);
    if (!path.isEmpty())
        TPictureView::showPicture(this, path);
}

bool TfrPicture::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (int i = 0; i < 2; ++i)
            if (watched == m_slots[i].image) {
                ImageDblClick(i + 1);
                // The double-click is consumed so the label gets no further handling of it.
                return true;
            }
    }
    return QWidget::eventFilter(watched, event);
}

void TPictureView::showPicture(QWidget* parent, const QString& path)
{
    const QImage img = readImage(path, nullptr);
    if (img.isNull())
        return;
    QDialog dlg(parent);
    dlg.setWindowTitle(QFileInfo(path).fileName());
    auto* lay = new QVBoxLayout(&dlg);
    auto* area = new QScrollArea(&dlg);
    auto* label = new QLabel(area);
    // Images wider than 1200 pixels are scaled to that width; the dialog is capped at 1200x800
    // plus room for margins and the button box, so a 3000x2000 image gives a 1240x880 dialog.
    label->setPixmap(QPixmap::fromImage(img.width() > 1200 ? img.scaledToWidth(1200, Qt::SmoothTransformation) : img));
    area->setWidget(label);
    lay->addWidget(area);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Close, &dlg);
    QObject::connect(box, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    lay->addWidget(box);
    dlg.resize(qMin(img.width(), 1200) + 40, qMin(img.height(), 800) + 80);
    dlg.exec();
}

} // namespace kw
