#pragma once
// "Spalten Konfiguration": which columns of a configurable grid are shown and in which order, with named
// presets kept in one section of the settings store. A column map holds one signed grid position per
// logical column: the magnitude is the position (1-based), a negative value means hidden.

#include <QDialog>
#include <vector>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;

namespace kw {

class SettingsStore;

class TSpaltenCfg : public QDialog {
    Q_OBJECT
public:
    explicit TSpaltenCfg(SettingsStore& store, QWidget* parent = nullptr);

    void SetData(const QString& section, const std::vector<int>& map, const QStringList& names);
    std::vector<int> GetMap() const;          // the map of the lines as they stand
    QString ConfigName() const;               // the preset box's text

    // Shows the dialog; on OK map (and name) receive the new state. Returns true on OK.
    static bool Execute(QWidget* parent, SettingsStore& store, const QString& section, std::vector<int>& map,
                        const QStringList& names, QString* name = nullptr);

    // Parses a preset text ("-1,2,3,") into a map; empty when it does not hold n values.
    static std::vector<int> ParsePreset(const QString& text, int n);
    static QString PresetText(const std::vector<int>& map);

    QListWidget* list() const { return m_list; }
    QComboBox* presetBox() const { return m_preset; }
    QCheckBox* defaultBox() const { return m_default; }
    QPushButton* upButton() const { return m_up; }
    QPushButton* downButton() const { return m_down; }
    void moveLine(int from, int to);          // exchanges two lines with their check marks
    void choosePreset(const QString& name);
    void savePreset();
    void deletePreset();

protected:
    bool eventFilter(QObject* watched, QEvent* ev) override;

private:
    void fillLines(const std::vector<int>& map);
    void reloadPresets();
    void updateButtons();

    SettingsStore& m_store;
    QString m_section;
    QStringList m_names;
    QListWidget* m_list = nullptr;
    QComboBox* m_preset = nullptr;
    QCheckBox* m_default = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
    int m_dragRow = -1;
};

} // namespace kw
