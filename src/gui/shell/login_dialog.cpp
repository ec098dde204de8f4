/*
 * Lets the user pick a data folder through a drive list and a folder-only tree, and create a
 * folder if needed. The drive list starts with the home folder, followed by each ready mounted
 * volume that is not a system pseudo-filesystem. Choosing a drive, creating a folder and the
 * start-up call all go through setStartFolder, which selects the folder in the tree and enables
 * OK. The tree's current index is the single source of the result, read by selectedFolder. OK
 * accepts only while that result is non-empty.
 */
#include "gui/shell/login_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

namespace kw {

TLoginDialog::TLoginDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Krumenwart Login"));
    setObjectName(QStringLiteral("LoginDialog"));
    auto* lay = new QVBoxLayout(this);

    auto* driveLabel = new QLabel(QStringLiteral("Laufwerk:"), this);
    m_drives = new QComboBox(this);
    // The home folder first, then the mounted volumes.
    m_drives->addItem(QDir::homePath(), QDir::homePath());
    // Volumes that are invalid or not ready are skipped, as are roots under /proc, /sys, /dev and
    // /run.
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady())
            continue;
        const QString root = v.rootPath();
        if (root.startsWith(QStringLiteral("/proc")) || root.startsWith(QStringLiteral("/sys"))
            || root.startsWith(QStringLiteral("/dev")) || root.startsWith(QStringLiteral("/run")))
            continue;
        // findData keeps each root once, so a volume root equal to an earlier entry, such as the
        // home path, is not added twice.
        if (m_drives->findData(root) < 0)
            m_drives->addItem(root, root);
    }
    driveLabel->setBuddy(m_drives);

    auto* label = new QLabel(QStringLiteral("Datenordner:"), this);
    m_model = new QFileSystemModel(this);
    // The tree shows folders only and leaves out the "." and ".." entries.
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_model->setRootPath(QStringLiteral("/"));
    m_tree = new QTreeView(this);
    m_tree->setModel(m_model);
    // Every model column after column 0, the name, is hidden, so each folder takes a single line.
    for (int c = 1; c < m_model->columnCount(); ++c)
        m_tree->hideColumn(c);
    m_tree->header()->hide();
    m_tree->setMinimumSize(360, 320);
    label->setBuddy(m_tree);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QDialogButtonBox::Ok);
    auto* neu = buttons->addButton(QStringLiteral("Neuer Ordner..."), QDialogButtonBox::ActionRole);
    // OK closes the dialog only when a folder is selected; otherwise the click does nothing.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (!selectedFolder().isEmpty())
            accept();
    });
    connect(neu, &QPushButton::clicked, this, &TLoginDialog::newFolder);
    connect(m_drives, &QComboBox::activated, this, &TLoginDialog::driveChosen);
    // Keeps OK in step with the tree, disabling it whenever the current index no longer yields a
    // path.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { m_ok->setEnabled(!selectedFolder().isEmpty()); });

    lay->addWidget(driveLabel);
    lay->addWidget(m_drives);
    lay->addWidget(label);
    lay->addWidget(m_tree, 1);
    lay->addWidget(buttons);
    setStartFolder(QDir::homePath());
}

// Trailing '/' or '\' characters are stripped while more than one character remains, so "/data//"
// becomes "/data" and "/" stays "/". The method returns false for an empty or missing path and for
// a path the model cannot index. On success it enables OK directly.
bool TLoginDialog::setStartFolder(const QString& dir)
{
    QString d = dir;
    while (d.size() > 1 && (d.endsWith(QLatin1Char('/')) || d.endsWith(QLatin1Char('\\'))))
        d.chop(1);
    if (d.isEmpty() || !QDir(d).exists())
        return false;
    const QModelIndex idx = m_model->index(d);
    if (!idx.isValid())
        return false;
    m_tree->setCurrentIndex(idx);
    m_tree->expand(idx);
    m_tree->scrollTo(idx);
    m_ok->setEnabled(true);
    return true;
}

QString TLoginDialog::selectedFolder() const
{
    const QModelIndex idx = m_tree->currentIndex();
    // An invalid index, meaning nothing is selected, yields an empty string, which both OK
    // handlers treat as "no folder".
    return idx.isValid() ? m_model->filePath(idx) : QString();
}

void TLoginDialog::driveChosen(int index)
{
    // Each combo item carries its path as item data, so the shown text and the path can differ.
    setStartFolder(m_drives->itemData(index).toString());
}

void TLoginDialog::newFolder()
{
    // The new folder goes inside the selected folder, or inside the home folder when nothing is
    // selected.
    const QString parent = selectedFolder().isEmpty() ? QDir::homePath() : selectedFolder();
    bool ok = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("Neuer Ordner"),
                                               QStringLiteral("Name des neuen Ordners in ") + parent + QLatin1Char(':'),
                                               QLineEdit::Normal, QStringLiteral("Krumenwart"), &ok)
                             .trimmed();
    if (!ok || name.isEmpty())
        return;
    // Names containing '/' and the names "." and ".." are refused with a warning before anything
    // is created.
    if (name.contains(QLatin1Char('/')) || name == QStringLiteral("..") || name == QStringLiteral(".")) {
        QMessageBox::warning(this, windowTitle(), QStringLiteral("Der Name darf keinen Schr\u00E4gstrich enthalten."));
        return;
    }
    QDir p(parent);
    // An already existing folder of that name is not an error: mkdir is skipped and the folder is
    // simply selected.
    if (!p.exists(name) && !p.mkdir(name)) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("Der Ordner ") + p.filePath(name) + QStringLiteral(" konnte nicht angelegt werden."));
        return;
    }
    setStartFolder(p.filePath(name));
}

} // namespace kw
