/*
 * A calculator tool window built on a CalcEngine held in m_calc. Buttons and typed keys go to the
 * engine, and refresh mirrors the engine's display and tape into the window. A hidden group edits
 * the two VAT rates, which are stored in the "Rechner" section. focusChanged remembers the last
 * focused widget in another window, and Transfer finishes the calculation and types the result
 * into that widget as key events. formCalc keeps one calculator per main window, and closing the
 * window only hides it.
 */
#include "gui/tools/form_calc.h"

#include "core/base/log.h"
#include "core/base/settings_store.h"
#include "gui/controls/num_edit.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <exception>

namespace kw {

namespace {

const QString kSection = QStringLiteral("Rechner");
// This is both the caption of the transfer key and its key in m_keys.
const QString kUebername = QStringLiteral("\u00DCbername");

// A tape line: the left part ends where eighteen zeros placed before it would end at the right edge, the
// right part stands right-aligned 2 pixels before the edge.
class TapeDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // A line such as "+;12,50" is split at the first semicolon. "+" is drawn right-aligned so that
    // it ends eighteen zero-widths before the right edge, and "12,50" ends 2 pixels before the
    // edge. A left part containing "=" is drawn as a plain "=", and a line without a semicolon is
    // drawn right-aligned as a whole.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString line = opt.text;
        // The text is cleared so the style paints only the background and the selection; the text
        // is then drawn by hand.
        opt.text.clear();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, p, opt.widget);
        p->save();
        // The pen follows the selection state so the text stays readable on the highlight.
        p->setPen(opt.state & QStyle::State_Selected ? opt.palette.highlightedText().color() : opt.palette.text().color());
        const QRect r = opt.rect.adjusted(0, 0, -2, 0);
        const qsizetype semi = line.indexOf(QLatin1Char(';'));
        if (semi < 0) {
            p->drawText(r, Qt::AlignRight | Qt::AlignVCenter, line);
        } else {
            QString left = line.left(semi);
            if (left.contains(QLatin1Char('=')))
                left = QStringLiteral("=");
            const int zeros = opt.fontMetrics.horizontalAdvance(QString(18, QLatin1Char('0')));
            QRect lr = r;
            lr.setRight(r.right() - zeros);
            p->drawText(lr, Qt::AlignRight | Qt::AlignVCenter, left);
            p->drawText(r, Qt::AlignRight | Qt::AlignVCenter, line.mid(semi + 1));
        }
        p->restore();
    }
};

// Keys hold themselves down while pressed but never take the focus, so typing always reaches the window.
QPushButton* makeKey(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumSize(40, 30);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return b;
}

// Turns one character of the result into a Qt key code for the synthetic key events. Digits map to
// Key_0 plus their value, and the four punctuation signs map to their own keys. Other characters
// use their uppercase code, which equals Qt's code for ASCII letters (for example 'e' becomes
// Key_E); anything from 128 upward becomes Key_unknown.
int keyOf(QChar c)
{
    if (c.isDigit())
        return Qt::Key_0 + c.digitValue();
    switch (c.unicode()) {
    case '.': return Qt::Key_Period;
    case ',': return Qt::Key_Comma;
    case '-': return Qt::Key_Minus;
    case '+': return Qt::Key_Plus;
    default: break;
    }
    const int u = c.toUpper().unicode();
    return u < 128 ? u : int(Qt::Key_unknown);
}

} // namespace

// Qt::Tool makes the calculator a separate tool window over its parent.
TFormCalc::TFormCalc(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("TFormCalc"));
    setWindowTitle(QStringLiteral("Rechner"));
    SettingsStore& st = settingsStore();
    // The strings "10.7" and "7" are read when the store has no rate yet.
    m_calc.MwStPlus = parseRate(st.readString(kSection, QStringLiteral("MwSt"), QStringLiteral("10.7")), 10.7);
    m_calc.MwStMinus = parseRate(st.readString(kSection, QStringLiteral("MwStMin"), QStringLiteral("7")), 7);

    m_display = new QLabel(QStringLiteral("0"), this);
    m_display->setObjectName(QStringLiteral("Anzeige"));
    m_display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_display->setFrameShape(QFrame::StyledPanel);
    m_display->setFrameShadow(QFrame::Sunken);
    m_display->setAutoFillBackground(true);
    QFont f = m_display->font();
    f.setPointSize(f.pointSize() + 8);
    f.setBold(true);
    m_display->setFont(f);
    m_display->setMinimumHeight(QFontMetrics(f).height() + 10);

    m_tape = new QListWidget(this);
    m_tape->setObjectName(QStringLiteral("Streifen"));
    m_tape->setFocusPolicy(Qt::NoFocus);
    m_tape->setItemDelegate(new TapeDelegate(m_tape));
    m_tape->setMinimumHeight(90);

    auto* keys = new QGridLayout;
    keys->setSpacing(3);
    // The labels are passed to the engine unchanged except "--". "--" is the minus key, and
    // pressButton turns it into "-".
    const char* grid[5][5] = {{"C", "<--", "CM", "RM", "M+"},
                              {"7", "8", "9", "/", "1/x"},
                              {"4", "5", "6", "*", "V\u00AF"},
                              {"1", "2", "3", "--", "x\u00B2"},
                              {"0", ",", "+/-", "+", "="}};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            const QString label = QString::fromUtf8(grid[r][c]);
            QPushButton* b = makeKey(label, this);
            m_keys[label] = b;
            keys->addWidget(b, r, c);
            // The label is captured by value, so each button sends its own caption.
            connect(b, &QPushButton::clicked, this, [this, label] { pressButton(label); });
        }
    // These keys start without text; updateRateCaptions fills in the current rates, and the keys
    // send "MwSt+" and "MwSt-" regardless of their captions.
    m_vatPlus = makeKey(QString(), this);
    m_vatMinus = makeKey(QString(), this);
    QPushButton* transfer = makeKey(kUebername, this);
    transfer->setToolTip(QStringLiteral("\u00DCbernehmen"));
    m_keys[kUebername] = transfer;
    m_keys[QStringLiteral("MwSt+")] = m_vatPlus;
    m_keys[QStringLiteral("MwSt-")] = m_vatMinus;
    // The last row is MwSt+ over two columns, MwSt- in one column, and the transfer key over the
    // last two.
    keys->addWidget(m_vatPlus, 5, 0, 1, 2);
    keys->addWidget(m_vatMinus, 5, 2);
    keys->addWidget(transfer, 5, 3, 1, 2);
    connect(m_vatPlus, &QPushButton::clicked, this, [this] { pressButton(QStringLiteral("MwSt+")); });
    connect(m_vatMinus, &QPushButton::clicked, this, [this] { pressButton(QStringLiteral("MwSt-")); });
    connect(transfer, &QPushButton::clicked, this, &TFormCalc::Transfer);
    updateRateCaptions();

    m_rateGroup = new QGroupBox(QStringLiteral("Mehrwertsteuersatz"), this);
    auto* rg = new QGridLayout(m_rateGroup);
    m_ratePlus = new TNumEdit(m_rateGroup);
    m_rateMinus = new TNumEdit(m_rateGroup);
    // Both rates are limited to 0 through 100 with five decimals.
    for (TNumEdit* e : {m_ratePlus, m_rateMinus}) {
        e->SetNachkomma(5);
        e->SetMin(0);
        e->SetMax(100);
    }
    auto* ok = new QPushButton(QStringLiteral("ok"), m_rateGroup);
    rg->addWidget(new QLabel(QStringLiteral("+ %"), m_rateGroup), 0, 0);
    rg->addWidget(m_ratePlus, 0, 1);
    rg->addWidget(new QLabel(QStringLiteral("- %"), m_rateGroup), 1, 0);
    rg->addWidget(m_rateMinus, 1, 1);
    rg->addWidget(ok, 0, 2, 2, 1);
    connect(ok, &QPushButton::clicked, this, &TFormCalc::takeRates);
    // The group stays hidden until "MwSt Satz" is chosen in the context menu.
    m_rateGroup->hide();

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(6, 6, 6, 6);
    lay->addWidget(m_display);
    lay->addWidget(m_tape, 1);
    lay->addWidget(m_rateGroup);
    lay->addLayout(keys, 2);

    m_decimalsGroup = new QActionGroup(this);
    const struct {
        const char* text;
        CalcEngine::Decimals mode;
    } modes[] = {{"2 Nachkomma Stellen", CalcEngine::Decimals::Two},
                 {"4 Nachkomma Stellen", CalcEngine::Decimals::Four},
                 {"variabele Nachkommastellen", CalcEngine::Decimals::Variable}};
    for (const auto& m : modes) {
        QAction* a = m_decimalsGroup->addAction(QString::fromUtf8(m.text));
        a->setCheckable(true);
        a->setChecked(m.mode == CalcEngine::Decimals::Two);
        const CalcEngine::Decimals mode = m.mode;
        // The mode is copied so each action sets its own precision.
        connect(a, &QAction::triggered, this, [this, mode] { setDecimals(mode); });
    }
    // Watching focus across the whole application is how the calculator learns which field in
    // another window should get the result.
    connect(qApp, &QApplication::focusChanged, this, &TFormCalc::focusChanged);
    // The calculator keys take no focus, so the window itself must accept it to receive typed
    // input.
    setFocusPolicy(Qt::StrongFocus);
    resize(300, 420);
}

TFormCalc::~TFormCalc() = default;

QString TFormCalc::displayText() const { return m_display->text(); }

QPushButton* TFormCalc::key(const QString& label) const
{
    auto it = m_keys.find(label);
    // An unknown label gives nullptr.
    return it == m_keys.end() ? nullptr : it->second;
}

void TFormCalc::refresh()
{
    m_display->setText(m_calc.display());
    const QStringList& tape = m_calc.tape();
    // The list is rebuilt only when the line count or the last line differs from the engine's
    // tape. An unchanged tape of three lines is left alone.
    if (m_tape->count() != tape.size() || (m_tape->count() > 0 && m_tape->item(m_tape->count() - 1)->text() != tape.last())) {
        m_tape->clear();
        m_tape->addItems(tape);
    }
    if (m_tape->count() > 0) {
        m_tape->setCurrentRow(m_tape->count() - 1);
        m_tape->scrollToBottom();
    }
}

void TFormCalc::updateRateCaptions()
{
    m_vatPlus->setText(QStringLiteral("+ ") + rateText(m_calc.MwStPlus) + QStringLiteral(" %"));
    m_vatMinus->setText(QStringLiteral("- ") + rateText(m_calc.MwStMinus) + QStringLiteral(" %"));
}

void TFormCalc::pressButton(const QString& label)
{
    if (label == kUebername) {
        Transfer();
        return;
    }
    QString k = label;
    // The "--" button reaches the engine as "-"; a minus typed on the keyboard goes straight to
    // Operate in keyPressEvent.
    if (k == QLatin1String("--"))
        k = QStringLiteral("-");
    m_calc.pressKey(k);
    refresh();
}

void TFormCalc::setDecimals(CalcEngine::Decimals d)
{
    m_calc.setDecimals(d);
    // The index follows the order of the modes in the constructor (Two, Four, Variable), so a call
    // from code also moves the menu check.
    const int index = d == CalcEngine::Decimals::Two ? 0 : d == CalcEngine::Decimals::Four ? 1 : 2;
    m_decimalsGroup->actions().at(index)->setChecked(true);
}

void TFormCalc::showRates()
{
    m_ratePlus->SetWert(m_calc.MwStPlus);
    m_rateMinus->SetWert(m_calc.MwStMinus);
    m_rateGroup->show();
    m_ratePlus->setFocus();
}

void TFormCalc::takeRates()
{
    // The group is hidden first, so it closes even when a commit throws. The rates and the store
    // change only after both edits have committed.
    m_rateGroup->hide();
    try {
        m_ratePlus->CommitText();
        m_rateMinus->CommitText();
        m_calc.MwStPlus = m_ratePlus->Wert();
        m_calc.MwStMinus = m_rateMinus->Wert();
        updateRateCaptions();
        SettingsStore& st = settingsStore();
        st.writeString(kSection, QStringLiteral("MwSt"), rateText(m_calc.MwStPlus));
        st.writeString(kSection, QStringLiteral("MwStMin"), rateText(m_calc.MwStMinus));
        st.sync();
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[Rechner] Mehrwertsteuer ") + QString::fromLocal8Bit(e.what()));
    }
    // Focus returns to the calculator so typing goes on reaching it.
    setFocus();
}

void TFormCalc::focusChanged(QWidget* old, QWidget* now)
{
    (void)old;
    // The field the result goes to: the last focused widget outside the calculator.
    if (now && now->window() != this)
        m_target = now;
    // Leaving the rate group hides it without taking the values.
    if (m_rateGroup->isVisible() && now && now->window() == this && !m_rateGroup->isAncestorOf(now))
        m_rateGroup->hide();
}

void TFormCalc::Transfer()
{
    // "=" completes any pending operation, so the transfer sends the final result.
    m_calc.Operate(QLatin1Char('='));
    refresh();
    const QString text = m_display->text();
    // The calculator hides before the target is activated, so it does not stay in front of the
    // field.
    hide();
    QWidget* target = m_target;
    // Without a remembered target the result is only computed and shown.
    if (!target)
        return;
    // The field gets the focus back before the keys arrive, so it takes them as typed input.
    target->activateWindow();
    QApplication::setActiveWindow(target->window());
    target->setFocus(Qt::OtherFocusReason);
    // If setFocus did not take, a FocusIn event is sent by hand so the target still behaves as
    // focused.
    if (!target->hasFocus()) {
        QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(target, &in);
    }
    // Each character is sent as a press and a release. A result of "12,5" becomes Key_1, Key_2,
    // Key_Comma and Key_5.
    for (QChar c : text) {
        const int k = keyOf(c);
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &release);
    }
}

void TFormCalc::keyPressEvent(QKeyEvent* ev)
{
    if (ev->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    // While the rate group is open, keys get default handling instead of being read as calculator
    // input.
    if (m_rateGroup->isVisible()) {
        QWidget::keyPressEvent(ev);
        return;
    }
    const QString t = ev->text();
    switch (ev->key()) {
    case Qt::Key_Backspace:
        pressButton(QStringLiteral("<--"));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        pressButton(QStringLiteral("="));
        return;
    default:
        break;
    }
    // Only single-character text is interpreted. Digits and the decimal signs go to Digit, and
    // operators go to Operate.
    if (t.size() == 1) {
        const QChar c = t[0];
        if (c.isDigit() || c == QLatin1Char(',') || c == QLatin1Char('.')) {
            m_calc.Digit(c);
            refresh();
            return;
        }
        static const QString ops = QStringLiteral("+-*/=");
        if (ops.contains(c)) {
            m_calc.Operate(c);
            refresh();
            return;
        }
        if (c == QLatin1Char('c') || c == QLatin1Char('C') || c == QLatin1Char('m') || c == QLatin1Char('M')
            || c == QLatin1Char('r') || c == QLatin1Char('R')) {
            // The letters C, M and R reach the engine in lowercase, whichever case was typed.
            m_calc.pressKey(QString(c.toLower()));
            refresh();
            return;
        }
    }
    QWidget::keyPressEvent(ev);
}

void TFormCalc::closeEvent(QCloseEvent* ev)
{
    // The close is ignored so the window only hides; the tape and the rates survive, and formCalc
    // finds the same window again.
    ev->ignore();
    hide();
}

void TFormCalc::contextMenuEvent(QContextMenuEvent* ev)
{
    QMenu menu(this);
    // The menu shows the shared decimal actions, so their check marks show the current mode.
    menu.addActions(m_decimalsGroup->actions());
    menu.addSeparator();
    // The action belongs to the menu and is destroyed with it when this method returns.
    connect(menu.addAction(QStringLiteral("MwSt Satz")), &QAction::triggered, this, &TFormCalc::showRates);
    menu.exec(ev->globalPos());
}

// Returns the calculator that is a direct child of the main window, matched by the object name set
// in the constructor, or creates one. A null main window gives nullptr.
TFormCalc* formCalc(QWidget* mainWindow)
{
    if (!mainWindow)
        return nullptr;
    if (auto* c = mainWindow->findChild<TFormCalc*>(QStringLiteral("TFormCalc"), Qt::FindDirectChildrenOnly))
        return c;
    return new TFormCalc(mainWindow);
}

} // namespace kw
