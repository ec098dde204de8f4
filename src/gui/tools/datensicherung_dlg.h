#pragma once
// TDatensicherung: the modal backup dialog over the Datensicherung model (core). A restore closes the
// child windows first and afterwards re-reads the master data and every year (hooks set by the opener).

#include "core/tools/datensicherung.h"

#include <QDialog>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;

namespace kw {

class TDatensicherung final : public QDialog {
    Q_OBJECT
public:
    explicit TDatensicherung(QWidget* parent = nullptr);
    ~TDatensicherung() override;

    Datensicherung& model() { return m_ds; }
    QListWidget* fileList() const { return m_list; }
    QCheckBox* alleBox() const { return m_alle; }
    QLineEdit* pathEdit() const { return m_path; }
    QRadioButton* restoreButton() const { return m_restore; }
    QPushButton* startButton() const { return m_start; }

    // Before a restore: closes the child windows; false when one stayed open (the restore is not started).
    void setBeforeRestore(std::function<bool()> f) { m_beforeRestore = std::move(f); }
    // After a restore: re-reads master data and years.
    void setAfterRestore(std::function<void()> f) { m_afterRestore = std::move(f); }
    // Tests answer the replace and failure questions here; by default message boxes ask.
    void setReplaceHandler(std::function<ReplaceAnswer(const QString&)> f) { m_replace = std::move(f); }
    void setFailureHandler(std::function<FailureAnswer(const QString&)> f) { m_failure = std::move(f); }

    void setDirection(int richtung);
    void setBackupFolder(const QString& dir);
    void chooseFolder();
    void BuildFileList();
    void Start();

protected:
    void done(int r) override;

private:
    friend class DialogFragen;
    void listClicked(QListWidgetItem* item);
    void alleToggled(bool on);

    Datensicherung m_ds;
    QRadioButton* m_backup = nullptr;
    QRadioButton* m_restore = nullptr;
    QLineEdit* m_path = nullptr;
    QLineEdit* m_last = nullptr;
    QListWidget* m_list = nullptr;
    QCheckBox* m_alle = nullptr;
    QPushButton* m_start = nullptr;
    std::function<bool()> m_beforeRestore;
    std::function<void()> m_afterRestore;
    std::function<ReplaceAnswer(const QString&)> m_replace;
    std::function<FailureAnswer(const QString&)> m_failure;
    bool m_filling = false;
};

} // namespace kw
