#pragma once
// TNotizen: the notes pad, a tool window of the main window kept in DatenDir + "Notiz.txt". Closing only
// hides it; changed text is saved on hiding and when the program ends.

#include <QWidget>

class QPlainTextEdit;

namespace kw {

class TNotizen final : public QWidget {
    Q_OBJECT
public:
    explicit TNotizen(QWidget* parent = nullptr, const QString& path = QString());
    ~TNotizen() override;

    QPlainTextEdit* editor() const { return m_edit; }
    QString path() const { return m_path; }
    // Writes the text when it changed; false (after a German message) when that failed.
    bool saveIfChanged();

protected:
    void closeEvent(QCloseEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

private:
    QPlainTextEdit* m_edit = nullptr;
    QString m_path;
};

// The program's notes window (created hidden on first use, child of the main window).
TNotizen* notizen(QWidget* mainWindow);

} // namespace kw
