#include "gui/shell/program_icon.h"

#include <QPainter>
#include <QPixmap>

namespace kw {

namespace {
QPixmap draw(int size)
{
    QPixmap pix(size, size);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // Sky, soil with furrows, a crop row.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xCF, 0xE8, 0xF7));
    p.drawRoundedRect(QRectF(0, 0, s, s), s * 0.12, s * 0.12);
    p.setBrush(QColor(0x8B, 0x5A, 0x2B));
    p.drawRect(QRectF(0, s * 0.45, s, s * 0.55));
    p.setPen(QPen(QColor(0x5E, 0x3A, 0x17), std::max(1.0, s / 16)));
    for (int i = 0; i < 4; ++i) {
        const qreal y = s * (0.55 + 0.12 * i);
        p.drawLine(QPointF(0, y), QPointF(s, y - s * 0.05));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3C, 0x9A, 0x2E));
    for (int i = 0; i < 5; ++i) {
        const qreal x = s * (0.1 + 0.2 * i);
        p.drawEllipse(QRectF(x - s * 0.06, s * 0.30, s * 0.12, s * 0.2));
    }
    return pix;
}
} // namespace

QIcon programIcon()
{
    static const QIcon icon = [] {
        QIcon i;
        for (int size : {16, 24, 32, 48, 64})
            i.addPixmap(draw(size));
        return i;
    }();
    return icon;
}

} // namespace kw
