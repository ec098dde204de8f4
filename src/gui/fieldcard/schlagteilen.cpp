/*
 * Dialog that splits a field into the part that stays and a new part, both by area and by parcel
 * shares, while a SplitModel holds all the numbers. Each edit handler hands the user's change to
 * one model method and then calls refresh(), which rewrites every control from the model. The flag
 * m_updating is held during refresh(), so signals raised by its own writes are not taken as new
 * user edits. SetField() and SetYear() must be called before exec(); accept() applies the split in
 * that year, and GetResult() reads the outcome afterwards. Buttons are looked up by their caption,
 * so each caption also serves as its key.
 */
#include "gui/fieldcard/schlagteilen.h"

#include "core/base/log.h"
#include "core/base/user_message.h"
#include "core/store/field_record.h"
#include "core/store/harvest_year.h"
#include "core/store/multi_year_store.h"
#include "gui/controls/num_edit.h"
#include "gui/shell/enter_as_tab.h"
#include "gui/shell/haupt.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace kw {

namespace {

// Roles start above Qt::UserRole, so they never overlap Qt's built-in roles; fillList() writes
// them and ShareDelegate reads them.
enum ShareRole { GemarkungRole = Qt::UserRole + 1, FlurRole, FlurstueckRole, AreaRole };

// One share per line: Gemarkung at the left, Flur 130 and Flurstück 280 pixels in, the area at the right.
class ShareDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Lets the style paint the background, selection and focus, then draws four columns over it.
    // Example: for an item rect starting at x, the Gemarkung starts at x+2, the Flur at x+132, the
    // Flurstück at x+282, and the area is right-aligned 4 pixels before the right edge.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The item's own display text is cleared here, so the style does not draw it beneath the
        // columns.
        opt.text.clear();
        opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, p, opt.widget);
        p->save();
        // The pen follows the selection state, so the text stays readable on the highlight colour.
        p->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect r = opt.rect.adjusted(2, 0, -4, 0);
        p->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, index.data(GemarkungRole).toString());
        p->drawText(r.adjusted(130, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, index.data(FlurRole).toString());
        p->drawText(r.adjusted(280, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, index.data(FlurstueckRole).toString());
        // The area is shown with four decimals and padded to at least seven characters, e.g. 2.5
        // becomes " 2.5000".
        p->drawText(r, Qt::AlignVCenter | Qt::AlignRight, QString::asprintf("%7.4f", index.data(AreaRole).toDouble()));
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // The width is at least 400 pixels, so the Flurstück column at 280 pixels and the area
        // column both fit in one line.
        s.setWidth(std::max(s.width(), 400));
        return s;
    }
};

// Builds every hectare field in the dialog: four decimals, positive values only, 100 pixels wide;
// the read-only edits show totals and sums that only the model sets.
TNumEdit* areaEdit(QWidget* parent, bool readOnly = false)
{
    auto* e = new TNumEdit(parent);
    e->SetNachkomma(4);
    e->SetPositivOnly(true);
    e->setReadOnly(readOnly);
    e->setFixedWidth(100);
    return e;
}

} // namespace

// Builds the top row (total, slider, Teil1 and Teil2), then the parcel panel with both share
// lists, the move buttons and their sums, then the divide panel nested in it, then the button box;
// the signal connections come last because they look buttons up by caption.
TSchlagteilen::TSchlagteilen(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Schlag teilen"));
    setObjectName(QStringLiteral("TSchlagteilen"));
    auto* main = new QVBoxLayout(this);

    auto* top = new QGridLayout;
    m_total = areaEdit(this, true);
    m_teil1 = areaEdit(this);
    m_teil1->setObjectName(QStringLiteral("NE_Schlagteil1"));
    m_teil2 = areaEdit(this);
    m_teil2->setObjectName(QStringLiteral("NE_Schlagteil2"));
    m_track = new QSlider(Qt::Horizontal, this);
    m_track->setTickPosition(QSlider::TicksBelow);
    // Ticks fall every 1000 slider steps; the slider's range and position come from the model in
    // refresh().
    m_track->setTickInterval(1000);
    top->addWidget(new QLabel(QStringLiteral("Gesamtfläche:"), this), 0, 0);
    top->addWidget(m_total, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("ha"), this), 0, 2);
    top->addWidget(m_track, 1, 0, 1, 6);
    top->addWidget(new QLabel(QStringLiteral("Teil1"), this), 2, 0);
    top->addWidget(m_teil1, 2, 1);
    top->addWidget(new QLabel(QStringLiteral("ha"), this), 2, 2);
    top->addWidget(new QLabel(QStringLiteral("Teil2"), this), 2, 3, Qt::AlignRight);
    top->addWidget(m_teil2, 2, 4);
    top->addWidget(new QLabel(QStringLiteral("ha"), this), 2, 5);
    main->addLayout(top);

    m_parcelPanel = new QWidget(this);
    auto* pl = new QGridLayout(m_parcelPanel);
    pl->setContentsMargins(0, 6, 0, 0);
    m_src = new QListWidget(m_parcelPanel);
    m_src->setObjectName(QStringLiteral("SrcList"));
    m_dst = new QListWidget(m_parcelPanel);
    m_dst->setObjectName(QStringLiteral("DstList"));
    // Both lists allow multi-row selection for ">" and "<", and each list owns its own delegate as
    // the delegate's parent.
    for (QListWidget* l : {m_src, m_dst}) {
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        l->setItemDelegate(new ShareDelegate(l));
        l->setMinimumSize(420, 160);
    }
    auto* buttons = new QVBoxLayout;
    // These captions are the keys that button() searches for in the connections and in refresh(),
    // so renaming one means changing every lookup.
    for (const char* t : {">", ">>", "<", "<<", "<=>"}) {
        auto* b = new QPushButton(QString::fromUtf8(t), m_parcelPanel);
        b->setFixedWidth(44);
        // Turning off auto-default stops a focused move button from becoming the default button
        // and taking Enter presses.
        b->setAutoDefault(false);
        m_buttons << b;
        buttons->addWidget(b);
    }
    buttons->addStretch();
    m_summe1 = areaEdit(m_parcelPanel, true);
    m_summe1->setObjectName(QStringLiteral("NE_Summe1"));
    m_summe2 = areaEdit(m_parcelPanel, true);
    m_summe2->setObjectName(QStringLiteral("NE_Summe2"));
    pl->addWidget(new QLabel(QStringLiteral("bleibt beim Schlag"), m_parcelPanel), 0, 0);
    pl->addWidget(new QLabel(QStringLiteral("neuer Teil"), m_parcelPanel), 0, 2);
    pl->addWidget(m_src, 1, 0);
    pl->addLayout(buttons, 1, 1);
    pl->addWidget(m_dst, 1, 2);
    pl->addWidget(m_summe1, 2, 0, Qt::AlignRight);
    pl->addWidget(m_summe2, 2, 2, Qt::AlignRight);

    m_dividePanel = new QWidget(m_parcelPanel);
    auto* dl = new QHBoxLayout(m_dividePanel);
    dl->setContentsMargins(0, 0, 0, 0);
    m_parcelText = new QLabel(m_dividePanel);
    m_splitt1 = areaEdit(m_dividePanel);
    m_splitt1->setObjectName(QStringLiteral("NE_Splitt1"));
    m_splitt2 = areaEdit(m_dividePanel);
    m_splitt2->setObjectName(QStringLiteral("NE_Splitt2"));
    auto* teilen = new QPushButton(QStringLiteral("Teilen"), m_dividePanel);
    teilen->setAutoDefault(false);
    m_buttons << teilen;
    dl->addWidget(m_parcelText, 1);
    dl->addWidget(m_splitt1);
    dl->addWidget(m_splitt2);
    dl->addWidget(teilen);
    pl->addWidget(m_dividePanel, 3, 0, 1, 3);
    // The divide panel stays hidden until the model reports dividing; refresh() switches it on and
    // off.
    m_dividePanel->hide();
    main->addWidget(m_parcelPanel);

    auto* box = new QDialogButtonBox(this);
    auto* ok = box->addButton(QStringLiteral("Übernehmen"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    ok->setAutoDefault(false);
    m_buttons << ok;
    main->addWidget(box);
    // Accepting runs the overridden accept(), which applies the split before the dialog closes.
    connect(box, &QDialogButtonBox::accepted, this, &TSchlagteilen::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Each handler returns while refresh() is writing model values into the controls, so those
    // writes never come back into the model as user edits.
    connect(m_track, &QSlider::valueChanged, this, [this](int v) {
        if (m_updating)
            return;
        m_model.setTrack(v);
        refresh();
    });
    connect(m_teil1, &TNumEdit::WertChanged, this, [this](double v) {
        if (m_updating)
            return;
        m_model.leaveTeil1(v);
        refresh();
    });
    connect(m_teil2, &TNumEdit::WertChanged, this, [this](double v) {
        if (m_updating)
            return;
        m_model.leaveTeil2(v);
        refresh();
    });
    connect(m_splitt1, &TNumEdit::WertChanged, this, [this](double v) {
        if (m_updating)
            return;
        m_model.leaveSplit1(v);
        refresh();
    });
    connect(m_splitt2, &TNumEdit::WertChanged, this, [this](double v) {
        if (m_updating)
            return;
        m_model.leaveSplit2(v);
        refresh();
    });
    // Moves the selected source rows. afterMove() then puts the cursor near the first moved row:
    // for example, moving rows 3 and 4 out of five leaves three rows, so the current row becomes
    // min(3, 2) = 2.
    connect(button(QStringLiteral(">")), &QPushButton::clicked, this, [this] {
        const auto rows = selectedRows(m_src);
        m_model.moveToSecond(rows);
        afterMove(m_src, rows.empty() ? 0 : rows.front());
    });
    connect(button(QStringLiteral("<")), &QPushButton::clicked, this, [this] {
        const auto rows = selectedRows(m_dst);
        m_model.moveToFirst(rows);
        afterMove(m_dst, rows.empty() ? 0 : rows.front());
    });
    connect(button(QStringLiteral(">>")), &QPushButton::clicked, this, [this] {
        m_model.moveAllToSecond();
        afterMove(m_src, 0);
    });
    connect(button(QStringLiteral("<<")), &QPushButton::clicked, this, [this] {
        m_model.moveAllToFirst();
        afterMove(m_dst, 0);
    });
    // Starts dividing only the lowest selected source share, and only if the model agrees; with no
    // selection, or if the model refuses, nothing changes.
    connect(button(QStringLiteral("<=>")), &QPushButton::clicked, this, [this] {
        const auto rows = selectedRows(m_src);
        if (rows.empty() || !m_model.beginDivide(rows.front()))
            return;
        refresh();
        m_splitt1->setFocus();
    });
    // Both split edits are committed first, so values still being typed count as entered before
    // the model divides.
    connect(teilen, &QPushButton::clicked, this, [this] {
        m_splitt1->CommitText();
        m_splitt2->CommitText();
        m_model.teilen();
        refresh();
    });
    // The filter sits on the dialog and its child widgets so that Enter moves the focus on.
    auto* enter = new EnterAsTab(this);
    installEventFilter(enter);
    enter->watchChildren();
}

TSchlagteilen::~TSchlagteilen() = default;

// Linear search over the buttons created in the constructor; it returns nullptr for an unknown
// caption. The callers in this file use the result without checking, so they may only pass those
// captions.
QPushButton* TSchlagteilen::button(const QString& text) const
{
    for (QPushButton* b : m_buttons)
        if (b->text() == text)
            return b;
    return nullptr;
}

// Clears an earlier new part, so GetResult() cannot report a part from a previous field.
void TSchlagteilen::SetField(TSchlag5* field)
{
    m_model.SetField(field);
    m_newPart = nullptr;
    refresh();
}

// newPart stays nullptr unless accept() got a part back from the model.
void TSchlagteilen::GetResult(TSchlag5*& field, TSchlag5*& newPart) const
{
    field = m_model.field();
    newPart = m_newPart;
}

// The scan runs in row order, so the result is ascending and front() is the lowest selected row;
// the result is empty when nothing is selected.
std::vector<int> TSchlagteilen::selectedRows(QListWidget* list) const
{
    std::vector<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            rows.push_back(i);
    return rows;
}

// refresh() rebuilds the lists and drops their selection, so the focus and the current row are set
// only afterwards; the clamp keeps the row valid after rows were removed.
void TSchlagteilen::afterMove(QListWidget* from, int firstSelected)
{
    refresh();
    from->setFocus();
    if (from->count() > 0)
        from->setCurrentRow(std::min(firstSelected, from->count() - 1));
}

// Clears and rebuilds the list, so the selection and current row are lost on each call.
void TSchlagteilen::fillList(QListWidget* list, const tFluren& shares)
{
    list->clear();
    for (const auto& s : shares) {
        auto* item = new QListWidgetItem(list);
        item->setData(GemarkungRole, s->Gemarkung());
        item->setData(FlurRole, s->Flur());
        item->setData(FlurstueckRole, s->Flurstueck());
        item->setData(AreaRole, s->Flaeche());
        // The joined text is not drawn by the delegate; it is the item's display-role value, which
        // the view's keyboard search uses.
        item->setText(s->Gemarkung() + QLatin1Char(' ') + s->Flur() + QLatin1Char(' ') + s->Flurstueck());
    }
}

void TSchlagteilen::refresh()
{
    // Held true for the whole refresh and cleared only at its end, which is what the handlers'
    // guard checks.
    m_updating = true;
    m_total->SetWert(m_model.total());
    // The range is set before the value, because QSlider clamps a value to its current range.
    m_track->setRange(0, m_model.trackMax());
    m_track->setValue(m_model.trackPos());
    m_teil1->SetWert(m_model.teil1());
    m_teil2->SetWert(m_model.teil2());
    m_parcelPanel->setVisible(m_model.parcelPanel());
    fillList(m_src, m_model.first());
    fillList(m_dst, m_model.second());
    m_summe1->SetWert(m_model.summe1());
    m_summe2->SetWert(m_model.summe2());
    const bool dividing = m_model.dividing();
    m_dividePanel->setVisible(dividing);
    m_parcelText->setText(m_model.divideText());
    m_splitt1->SetWert(m_model.split1());
    m_splitt2->SetWert(m_model.split2());
    // While a share is being divided, the lists and every move button are switched off, so only
    // the split edits and Teilen act.
    m_src->setEnabled(!dividing);
    m_dst->setEnabled(!dividing);
    // Outside dividing, ">", ">>" and "<=>" need shares on the staying side, and "<" and "<<" need
    // shares on the new side.
    button(QStringLiteral(">"))->setEnabled(!dividing && m_model.first().Count() > 0);
    button(QStringLiteral(">>"))->setEnabled(!dividing && m_model.first().Count() > 0);
    button(QStringLiteral("<"))->setEnabled(!dividing && m_model.second().Count() > 0);
    button(QStringLiteral("<<"))->setEnabled(!dividing && m_model.second().Count() > 0);
    button(QStringLiteral("<=>"))->setEnabled(!dividing && m_model.first().Count() > 0);
    m_updating = false;
}

void TSchlagteilen::accept()
{
    // A value typed but not yet left counts as left.
    for (TNumEdit* e : {m_teil1, m_teil2})
        if (e->hasFocus())
            e->CommitText();
    m_newPart = nullptr;
    // The split is applied only when both a year and a field are known; otherwise the dialog just
    // closes and no new part is reported.
    if (m_year && m_model.field()) {
        QString message;
        m_newPart = m_model.Apply(*m_year, &message);
        // A message from Apply is shown as a warning when a part was still made, and as
        // information when none was; the model's note is shown only when a part was made without a
        // message.
        if (!message.isEmpty())
            showUserMessage(m_newPart ? MessageKind::Warning : MessageKind::Information, message, MessageButtons::Ok);
        else if (m_newPart && !m_model.hinweis().isEmpty())
            showUserMessage(MessageKind::Information, m_model.hinweis(), MessageButtons::Ok);
    }
    QDialog::accept();
}

void registerSchlagteilen()
{
    // Each call of the registered window opens a fresh modal dialog on the stack.
    THaupt::registerFieldWindow(QStringLiteral("teilen"), QStringLiteral("schlag-teilen"), [](THaupt& haupt, TSchlag5& field) {
        LogCall(QStringLiteral("[Schlagteilen] Start"));
        TSchlagteilen dlg(&haupt);
        // Without a store, the year is nullptr, so accept() closes without splitting.
        dlg.SetYear(haupt.store() ? haupt.store()->GetYear(field.Erntejahr()) : nullptr);
        dlg.SetField(&field);
        dlg.exec();
    });
}

} // namespace kw
