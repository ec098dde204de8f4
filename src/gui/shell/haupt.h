#pragma once
// The main window: MDI frame, menus, tool bar and the field list.

#include <QMainWindow>

class QMdiArea;

namespace kw {

class THaupt : public QMainWindow {
    Q_OBJECT
public:
    explicit THaupt(QWidget* parent = nullptr);
    QMdiArea* mdiArea() const { return m_mdi; }

private:
    QMdiArea* m_mdi = nullptr;
};

} // namespace kw
