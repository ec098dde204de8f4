/*
 * Runs a backup or a restore of the data files through a Datensicherung model held in m_ds. The
 * constructor saves the master-data lists, builds the widgets, seeds the model from program
 * settings and the settings store, and fills the file list. The direction buttons, the path edit
 * and the folder chooser each change the model and then rebuild the list. The check list and
 * "Alle" write marks into the model's Dateien, and m_filling keeps list refills from feeding back.
 * Start runs the model with a DialogFragen that answers its questions, then calls the restore
 * hooks and saves the settings.
 */
#include "gui/tools/datensicherung_dlg.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/settings_store.h"
#include "core/base/user_message.h"
#include "core/lists/hilfslisten.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kw {

// Answers the model's questions while Start runs. A handler injected through the dialog takes
// precedence over the message boxes, and the class reaches the dialog's private handlers as a
// friend.
class DialogFragen final : public SicherungsFragen {
public:
    explicit DialogFragen(TDatensicherung& dlg) : m_dlg(dlg) {}
    ReplaceAnswer askReplace(const QString& text) override
    {
        if (m_dlg.m_replace)
            return m_dlg.m_replace(text);
        QMessageBox box(QMessageBox::Question, m_dlg.windowTitle(), text,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::YesToAll, &m_dlg);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("Ja"));
        box.button(QMessageBox::No)->setText(QStringLiteral("Nein"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("Abbrechen"));
        box.button(QMessageBox::YesToAll)->setText(QStringLiteral("Alle"));
        // Any result other than the three named buttons maps to Cancel, including closing the box.
        switch (box.exec()) {
        case QMessageBox::Yes: return ReplaceAnswer::Yes;
        case QMessageBox::No: return ReplaceAnswer::No;
        case QMessageBox::YesToAll: return ReplaceAnswer::All;
        default: return ReplaceAnswer::Cancel;
        }
    }
    FailureAnswer copyFailed(const QString& text) override
    {
        if (m_dlg.m_failure)
            return m_dlg.m_failure(text);
        QMessageBox box(QMessageBox::Critical, m_dlg.windowTitle(), text, QMessageBox::Ok | QMessageBox::Cancel, &m_dlg);
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("Abbrechen"));
        // Ok asks the model to retry the failed copy; Cancel or closing the box stops the run.
        return box.exec() == QMessageBox::Ok ? FailureAnswer::Retry : FailureAnswer::Stop;
    }
    void error(const QString& text) override { showUserMessage(MessageKind::Error, text); }
    void information(const QString& text) override { showUserMessage(MessageKind::Information, text); }

private:
    TDatensicherung& m_dlg;
};

TDatensicherung::TDatensicherung(QWidget* parent)
    : QDialog(parent)
    , m_ds(programSettings().DatenDir, programSettings().HilfslistenDir)
{
    setWindowTitle(QStringLiteral("Datensicherung"));
    setObjectName(QStringLiteral("TDatensicherung"));
    LogCall(QStringLiteral("[Datensicherung] Start"));
    // The master-data files on disk must be current before they are copied.
    QStringList errors;
    // A failed save is only logged, and the dialog still opens with whatever files are on disk.
    if (!SaveHilfslisten(&errors))
        for (const QString& e : errors)
            LogError(e);

    auto* richtung = new QGroupBox(QStringLiteral("Richtung"), this);
    m_backup = new QRadioButton(QStringLiteral("Sicherung"), richtung);
    m_restore = new QRadioButton(QStringLiteral("R\u00FCcksicherung"), richtung);
    m_backup->setChecked(true);
    auto* rl = new QHBoxLayout(richtung);
    rl->addWidget(m_backup);
    rl->addWidget(m_restore);
    rl->addStretch(1);
    // Only the restore button is connected. The two buttons share one parent and are
    // auto-exclusive, so switching to backup also toggles restore off and reaches setDirection(0).
    connect(m_restore, &QRadioButton::toggled, this, [this](bool on) { setDirection(on ? 1 : 0); });

    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("Sicherungspfad"));
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setFixedWidth(32);
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, &TDatensicherung::chooseFolder);
    // editingFinished also fires when the field loses focus, so the comparison skips a rebuild
    // when nothing was changed.
    connect(m_path, &QLineEdit::editingFinished, this, [this] {
        if (m_path->text() != m_ds.Sicherungspfad())
            setBackupFolder(m_path->text());
    });
    m_last = new QLineEdit(this);
    m_last->setReadOnly(true);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("Dateien"));
    // itemChanged also fires when the list sets check states itself, which is why listClicked
    // checks m_filling.
    connect(m_list, &QListWidget::itemChanged, this, &TDatensicherung::listClicked);
    m_alle = new QCheckBox(QStringLiteral("Alle"), this);
    // clicked fires only on user clicks, not when listClicked calls setChecked(false), so
    // unchecking "Alle" there does not unmark every file.
    connect(m_alle, &QCheckBox::clicked, this, &TDatensicherung::alleToggled);

    m_start = new QPushButton(QStringLiteral("Start"), this);
    m_start->setAutoDefault(false);
    connect(m_start, &QPushButton::clicked, this, &TDatensicherung::Start);
    auto* close = new QPushButton(QStringLiteral("Schlie\u00DFen"), this);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(QStringLiteral("Sicherungsordner:"), this));
    pathRow->addWidget(m_path, 1);
    pathRow->addWidget(browse);
    auto* lastRow = new QHBoxLayout;
    lastRow->addWidget(new QLabel(QStringLiteral("letzte Sicherung:"), this));
    lastRow->addWidget(m_last, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_alle);
    buttons->addStretch(1);
    buttons->addWidget(m_start);
    buttons->addWidget(close);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(richtung);
    lay->addLayout(pathRow);
    lay->addLayout(lastRow);
    lay->addWidget(new QLabel(QStringLiteral("Dateien"), this));
    lay->addWidget(m_list, 1);
    lay->addLayout(buttons);

    // The last backup date is put into the model before BuildFileList so the read-only field shows
    // it.
    m_ds.LetzteSicherung = programSettings().LastBackup;
    m_ds.readSettings(settingsStore());
    m_path->setText(QDir::toNativeSeparators(m_ds.Sicherungspfad()));
    BuildFileList();
    resize(520, 480);
}

TDatensicherung::~TDatensicherung() = default;

void TDatensicherung::done(int r)
{
    // done runs for both accept and reject, so every close logs the number of transferred files.
    LogCall(QStringLiteral("[Datensicherung] Ende. %1 Files").arg(m_ds.Uebertragen));
    QDialog::done(r);
}

void TDatensicherung::setDirection(int richtung)
{
    // The blockers stop setChecked from emitting toggled, which would re-enter this method through
    // the lambda. Direction 0 is backup and 1 is restore.
    const QSignalBlocker b1(m_backup), b2(m_restore);
    m_backup->setChecked(richtung == 0);
    m_restore->setChecked(richtung == 1);
    m_ds.Richtung = richtung;
    BuildFileList();
}

void TDatensicherung::setBackupFolder(const QString& dir)
{
    m_ds.setSicherungspfad(dir);
    // The edit shows the path as the model stores it, converted to native separators.
    m_path->setText(QDir::toNativeSeparators(m_ds.Sicherungspfad()));
    BuildFileList();
}

void TDatensicherung::chooseFolder()
{
    const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("Verzeichnis"), m_ds.Sicherungspfad());
    if (dir.isEmpty())
        return;
    LogDetail(QStringLiteral(" Ausgew\u00E4hlter Sicherungspfad ") + dir);
    // An identical source and target folder is only reported; the folder is still taken.
    if (SameFolder(dir, m_ds.datenDir()))
        showUserMessage(MessageKind::Error, QStringLiteral("Quell- und Zielverzeichnis sind identisch!"));
    setBackupFolder(dir);
}

void TDatensicherung::BuildFileList()
{
    m_ds.BuildFileList();
    m_last->setText(m_ds.LetzteSicherung);
    // m_filling covers the clear and each setCheckState so that listClicked ignores them and does
    // not clear "Alle".
    m_filling = true;
    m_list->clear();
    for (const SicherungsDatei& d : m_ds.Dateien) {
        auto* item = new QListWidgetItem(d.Name + QStringLiteral("   ") + d.Geaendert.toString(QStringLiteral("dd.MM.yy hh:mm")),
                                         m_list);
        item->setToolTip(QDir::toNativeSeparators(d.path()));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(d.Markiert ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
}

void TDatensicherung::listClicked(QListWidgetItem* item)
{
    if (m_filling)
        return;
    // Rows match indices in Dateien because the list was filled in that order. The bounds check
    // drops rows outside that range.
    const int row = m_list->row(item);
    if (row >= 0 && std::size_t(row) < m_ds.Dateien.size())
        m_ds.Dateien[std::size_t(row)].Markiert = item->checkState() == Qt::Checked;
    m_alle->setChecked(false);
}

void TDatensicherung::alleToggled(bool on)
{
    m_ds.markAll(on);
    m_filling = true;
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    m_filling = false;
}

void TDatensicherung::Start()
{
    // A typed path that was never confirmed still wins. Only the model's path is set; the list is
    // not rebuilt, so the current marks stay.
    if (m_path->text() != QDir::toNativeSeparators(m_ds.Sicherungspfad()))
        m_ds.setSicherungspfad(m_path->text());
    const bool restore = m_ds.Richtung == Datensicherung::Ruecksicherung;
    // Open windows hold pointers into the years a restore replaces.
    if (restore && m_beforeRestore && !m_beforeRestore())
        return;
    DialogFragen fragen(*this);
    const bool finished = m_ds.Start(fragen);
    // Reloading depends only on files having been copied, so it also runs after a restore that
    // stopped part way.
    if (restore && m_ds.Uebertragen > 0 && m_afterRestore)
        m_afterRestore();
    // An unfinished run leaves the dialog open and writes no settings.
    if (!finished)
        return;
    SettingsStore& st = settingsStore();
    // Only a backup records the new date, both in memory and in the store under
    // EINSTELLUNGEN/LASTBACKUP.
    if (!restore) {
        programSettings().LastBackup = m_ds.LetzteSicherung;
        st.writeString(QStringLiteral("EINSTELLUNGEN"), QStringLiteral("LASTBACKUP"), m_ds.LetzteSicherung);
    }
    m_ds.writeSettings(st);
    // The store is flushed before the dialog closes.
    st.sync();
    accept();
}

} // namespace kw
