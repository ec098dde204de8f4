#pragma once
// The data-folder dialog of the first start (caption "Krumenwart Login"): a drive list and a folder tree
// under the label "Datenordner:"; OK takes the folder selected in the tree.

#include <QDialog>

class QComboBox;
class QFileSystemModel;
class QPushButton;
class QTreeView;

namespace kw {

class TLoginDialog final : public QDialog {
    Q_OBJECT
public:
    explicit TLoginDialog(QWidget* parent = nullptr);

    // Shows the tree at dir (when it exists); false when it could not be set.
    bool setStartFolder(const QString& dir);
    // The folder selected in the tree (without trailing separator); empty when none.
    QString selectedFolder() const;

    QTreeView* tree() const { return m_tree; }
    QComboBox* drives() const { return m_drives; }
    QPushButton* okButton() const { return m_ok; }

private:
    void driveChosen(int index);
    void newFolder();

    QComboBox* m_drives = nullptr;
    QTreeView* m_tree = nullptr;
    QFileSystemModel* m_model = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace kw
