#pragma once
// TfrPicture: the two picture slots of a fertilisation, sowing or plant protection pass. A slot remembers
// the full path it was loaded from; storing copies each filled slot into the picture folder under a new
// number (core/fieldcard/picture_store.h) and hands back the file names for Bild1 and Bild2.

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace kw {

class TfrPicture : public QWidget {
    Q_OBJECT
public:
    explicit TfrPicture(QWidget* parent = nullptr);

    // Shows the stored pictures of a pass: the names come from the record and are resolved inside the
    // picture folder only (a refused or missing name leaves its slot empty).
    void ShowStoredPictures(const QString& name1, const QString& name2);
    // Shows pictures from full paths; a missing or unreadable file leaves its slot as it is.
    void ShowPictures(const QString& path1, const QString& path2);
    // Copies the filled slots into the picture folder; a slot that stores nothing leaves its name as passed.
    void StorePictures(QString& name1, QString& name2);

    // Loads a chosen file into slot 1 or 2 as the add button does; false when it is no readable picture.
    bool SetSlotFile(int slot, const QString& path);
    void ClearSlot(int slot);
    QString SlotPath(int slot) const;
    QPushButton* AddButton(int slot) const;
    QPushButton* DelButton(int slot) const;
    QLabel* ImageLabel(int slot) const;

    // Test hook: how the add buttons ask for a file (default: a file dialog starting in BilderDir).
    using FileChooser = std::function<QString(QWidget* parent, const QString& startDir)>;
    static void setFileChooser(FileChooser chooser);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Slot {
        QLabel* image = nullptr;
        QPushButton* add = nullptr;
        QPushButton* del = nullptr;
        QString path;
    };
    void AddBtnClick(int slot);
    void DelBtnClick(int slot);
    void ImageDblClick(int slot);
    void updateButtons();
    Slot m_slots[2];
};

// TPictureView: one picture, enlarged, in a modal window.
class TPictureView : public QWidget {
public:
    static void showPicture(QWidget* parent, const QString& path);
};

} // namespace kw
