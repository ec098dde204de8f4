/*
 * Edits a column map as a list of checkable lines whose order is the grid order and whose check
 * marks mean visible. SetData stores the section and names, fills the lines from the map and loads
 * the preset names from that store section. Up/down buttons and mouse drags swap lines through
 * moveLine. Presets are stored as map texts under their names and are written, read and deleted
 * through the settings store. GetMap turns the current lines back into a signed map; Execute runs
 * the dialog and returns it.
 */
#include "gui/shell/spalten_cfg.h"

#include "core/base/log.h"
#include "core/base/settings_store.h"
#include "core/base/user_message.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

namespace kw {

TSpaltenCfg::TSpaltenCfg(SettingsStore& store, QWidget* parent) : QDialog(parent), m_store(store)
{
    setWindowTitle(QStringLiteral("Spalten Konfiguration"));
    auto* group = new QGroupBox(QStringLiteral("Aktive Spalten"), this);
    m_list = new QListWidget(group);
    // The viewport filter supports drag-to-swap: a left press records the row and the release
    // swaps it with the row underneath.
    m_list->viewport()->installEventFilter(this);
    m_up = new QPushButton(QStringLiteral("\u25B2"), group);
    m_down = new QPushButton(QStringLiteral("\u25BC"), group);
    for (QPushButton* b : {m_up, m_down}) {
        b->setFixedWidth(32);
        b->setAutoDefault(false);
    }
    auto* arrows = new QVBoxLayout;
    arrows->addStretch();
    arrows->addWidget(m_up);
    arrows->addWidget(m_down);
    arrows->addStretch();
    auto* gl = new QHBoxLayout(group);
    gl->addWidget(m_list, 1);
    gl->addLayout(arrows);

    m_preset = new QComboBox(this);
    m_preset->setEditable(true);
    // A typed name is not added to the list; it only appears after savePreset has stored it and
    // the list is reloaded.
    m_preset->setInsertPolicy(QComboBox::NoInsert);
    m_default = new QCheckBox(QStringLiteral("Voreinstellung"), this);
    m_default->setEnabled(false);
    auto* save = new QPushButton(QStringLiteral("Speichern"), this);
    auto* del = new QPushButton(QStringLiteral("Löschen"), this);
    save->setAutoDefault(false);
    del->setAutoDefault(false);
    auto* right = new QVBoxLayout;
    right->addWidget(m_preset);
    right->addWidget(m_default);
    right->addWidget(save);
    right->addWidget(del);
    right->addStretch();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Ok"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* body = new QHBoxLayout;
    body->addWidget(group, 1);
    body->addLayout(right);
    auto* top = new QVBoxLayout(this);
    top->addLayout(body);
    top->addWidget(buttons);

    connect(m_list, &QListWidget::currentRowChanged, this, &TSpaltenCfg::updateButtons);
    // The moved line stays current, so repeated clicks keep moving the same column.
    connect(m_up, &QPushButton::clicked, this, [this] {
        const int r = m_list->currentRow();
        if (r > 0) {
            moveLine(r, r - 1);
            m_list->setCurrentRow(r - 1);
        }
    });
    connect(m_down, &QPushButton::clicked, this, [this] {
        const int r = m_list->currentRow();
        if (r >= 0 && r + 1 < m_list->count()) {
            moveLine(r, r + 1);
            m_list->setCurrentRow(r + 1);
        }
    });
    connect(m_preset, &QComboBox::textActivated, this, &TSpaltenCfg::choosePreset);
    // The preset check box is enabled only while a preset name is typed.
    connect(m_preset, &QComboBox::editTextChanged, this,
            [this](const QString& t) { m_default->setEnabled(!t.isEmpty()); });
    connect(save, &QPushButton::clicked, this, &TSpaltenCfg::savePreset);
    connect(del, &QPushButton::clicked, this, &TSpaltenCfg::deletePreset);
}

// Empty parts are skipped, so the trailing comma written by PresetText is harmless. "-1,2,3," with
// n = 3 gives {-1, 2, 3}. A non-numeric part, or any count other than n, yields an empty vector.
std::vector<int> TSpaltenCfg::ParsePreset(const QString& text, int n)
{
    std::vector<int> map;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int v = part.trimmed().toInt(&ok);
        if (!ok)
            return {};
        map.push_back(v);
    }
    if (int(map.size()) != n)
        return {};
    return map;
}

// Each value is followed by a comma: {-1, 2, 3} becomes "-1,2,3,".
QString TSpaltenCfg::PresetText(const std::vector<int>& map)
{
    QString s;
    for (int v : map)
        s += QString::number(v) + QLatin1Char(',');
    return s;
}

void TSpaltenCfg::SetData(const QString& section, const std::vector<int>& map, const QStringList& names)
{
    m_section = section;
    m_names = names;
    try {
        // Lines are filled before the presets are loaded; an exception from either is logged and
        // the dialog stays open.
        fillLines(map);
        reloadPresets();
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Spaltenauswahl SetData: ") + QString::fromLocal8Bit(e.what()));
    }
}

void TSpaltenCfg::fillLines(const std::vector<int>& map)
{
    const int n = int(m_names.size());
    // Line p shows the logical column whose map value has magnitude p; columns without a valid place
    // follow in their own order.
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        order[std::size_t(k)] = k;
    // Example: names A, B, C with the map {2, -1, 3} have magnitudes 2, 1, 3, so the lines read B,
    // A, C. Columns beyond the map get 1000 plus their index and therefore follow in index order.
    // stable_sort keeps equal magnitudes in column order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int pa = a < int(map.size()) ? std::abs(map[std::size_t(a)]) : 1000 + a;
        const int pb = b < int(map.size()) ? std::abs(map[std::size_t(b)]) : 1000 + b;
        return pa < pb;
    });
    m_list->clear();
    for (int k : order) {
        auto* item = new QListWidgetItem(m_names[k], m_list);
        // Each line carries its logical column index in UserRole; GetMap and moveLine depend on
        // it.
        item->setData(Qt::UserRole, k);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // A column is checked when its map value is zero or positive. A column with no map entry
        // is unchecked.
        const bool shown = k < int(map.size()) && map[std::size_t(k)] >= 0;
        item->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
    }
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    updateButtons();
}

std::vector<int> TSpaltenCfg::GetMap() const
{
    // Line p writes p + 1 for its column, made negative when unchecked. For example, lines B
    // (unchecked), A, C give {2, -1, 3}.
    std::vector<int> map(std::size_t(m_names.size()), 0);
    for (int p = 0; p < m_list->count(); ++p) {
        const QListWidgetItem* item = m_list->item(p);
        const int k = item->data(Qt::UserRole).toInt();
        map[std::size_t(k)] = item->checkState() == Qt::Checked ? p + 1 : -(p + 1);
    }
    return map;
}

QString TSpaltenCfg::ConfigName() const { return m_preset->currentText(); }

void TSpaltenCfg::reloadPresets()
{
    // clear() would also wipe the edit text, so the typed or chosen name is saved first and
    // restored afterwards.
    const QString current = m_preset->currentText();
    m_preset->clear();
    m_preset->addItems(m_store.keys(m_section));
    m_preset->setEditText(current);
}

void TSpaltenCfg::updateButtons()
{
    const int r = m_list->currentRow();
    m_up->setEnabled(r > 0);
    // Down is enabled only when a current row exists and a row follows it.
    m_down->setEnabled(r >= 0 && r + 1 < m_list->count());
}

// Swaps the text, column index and check state of two lines; the items themselves stay in place.
// Equal or out-of-range rows are ignored.
void TSpaltenCfg::moveLine(int from, int to)
{
    try {
        if (from == to || from < 0 || to < 0 || from >= m_list->count() || to >= m_list->count())
            return;
        QListWidgetItem* a = m_list->item(from);
        QListWidgetItem* b = m_list->item(to);
        const QString text = a->text();
        const QVariant data = a->data(Qt::UserRole);
        const Qt::CheckState check = a->checkState();
        a->setText(b->text());
        a->setData(Qt::UserRole, b->data(Qt::UserRole));
        a->setCheckState(b->checkState());
        b->setText(text);
        b->setData(Qt::UserRole, data);
        b->setCheckState(check);
        updateButtons();
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Spaltenauswahl Exchange ") + QString::fromLocal8Bit(e.what()));
    }
}

void TSpaltenCfg::choosePreset(const QString& name)
{
    try {
        // A stored text that does not parse into exactly one value per column is logged and leaves
        // the lines unchanged.
        const std::vector<int> map = ParsePreset(m_store.readString(m_section, name), int(m_names.size()));
        if (map.empty()) {
            LogError(QStringLiteral("Spaltenauswahl Lesen \"") + name + QStringLiteral("\"  ungültiger Eintrag"));
            return;
        }
        fillLines(map);
        // fillLines resets the current row, so the chosen name is written back into the edit
        // field.
        m_preset->setEditText(name);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Spaltenauswahl Lesen \"") + name + QStringLiteral("\"  ") + QString::fromLocal8Bit(e.what()));
    }
}

void TSpaltenCfg::savePreset()
{
    const QString name = m_preset->currentText().trimmed();
    if (name.isEmpty()) {
        showUserMessage(MessageKind::Information, QStringLiteral("Bitte geben Sie einen Namen für diese Einstellung ein"));
        m_preset->setFocus();
        return;
    }
    // Saving under an existing name overwrites that entry. The current lines are stored as their
    // map text.
    m_store.writeString(m_section, name, PresetText(GetMap()));
    reloadPresets();
    m_preset->setEditText(name);
}

void TSpaltenCfg::deletePreset()
{
    const QString name = m_preset->currentText();
    const int index = m_preset->findText(name);
    if (name.isEmpty() || index < 0)
        return;
    m_store.deleteKey(m_section, name);
    reloadPresets();
    // After deletion, the entry that stood just before the deleted one is loaded. If the first
    // entry was deleted, the name field is cleared instead.
    if (index > 0 && index - 1 < m_preset->count())
        choosePreset(m_preset->itemText(index - 1));
    else
        m_preset->setEditText(QString());
}

bool TSpaltenCfg::eventFilter(QObject* watched, QEvent* ev)
{
    if (watched == m_list->viewport()) {
        if (ev->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(ev);
            // A press that is not a left click, or a press on an empty spot, sets the drag row to
            // -1, so the release that follows does nothing.
            m_dragRow = me->button() == Qt::LeftButton ? m_list->row(m_list->itemAt(me->position().toPoint())) : -1;
        } else if (ev->type() == QEvent::MouseButtonRelease && m_dragRow >= 0) {
            auto* me = static_cast<QMouseEvent*>(ev);
            const int target = m_list->row(m_list->itemAt(me->position().toPoint()));
            if (target >= 0 && target != m_dragRow) {
                moveLine(m_dragRow, target);
                m_list->setCurrentRow(target);
                // After a drag, the lines no longer match any stored preset, so the preset choice
                // is cleared.
                m_preset->setCurrentIndex(-1);
                m_preset->setEditText(QString());
            }
            m_dragRow = -1;
        }
    }
    // The event is still passed on, so presses and releases keep selecting and checking items as
    // usual.
    return QDialog::eventFilter(watched, ev);
}

bool TSpaltenCfg::Execute(QWidget* parent, SettingsStore& store, const QString& section, std::vector<int>& map,
                          const QStringList& names, QString* name)
{
    TSpaltenCfg dlg(store, parent);
    dlg.SetData(section, map, names);
    // On Cancel, the map and name are left untouched.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    map = dlg.GetMap();
    if (name)
        *name = dlg.ConfigName();
    return true;
}

} // namespace kw
