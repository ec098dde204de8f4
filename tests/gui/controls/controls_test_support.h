#pragma once
// Shared bits of the control tests: a shown, active window and records of user messages.

#include "core/base/user_message.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace kw::test {

// Collects the messages the controls show while it lives.
class MessageRecorder {
public:
    MessageRecorder()
    {
        m_old = setUserMessageHandler([this](MessageKind, const QString& text, MessageButtons) {
            messages << text;
            return MessageResult::Ok;
        });
    }
    ~MessageRecorder() { setUserMessageHandler(m_old); }
    QStringList messages;

private:
    UserMessageHandler m_old;
};

// A window holding the control under test followed by a plain line edit that takes the focus next.
class ControlWindow {
public:
    ControlWindow()
    {
        window.resize(400, 400);
        layout = new QVBoxLayout(&window);
        // Takes the focus when the window opens, so the control under test is entered only by the test.
        first = new QLineEdit(&window);
        layout->addWidget(first);
    }
    template <class W> W* add(W* w)
    {
        layout->addWidget(w);
        return w;
    }
    void show()
    {
        next = new QLineEdit(&window);
        layout->addWidget(next);
        layout->addStretch(1);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void focus(QWidget* w)
    {
        w->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    QWidget window;
    QVBoxLayout* layout = nullptr;
    QLineEdit* first = nullptr;
    QLineEdit* next = nullptr;
};

inline void sendMouse(QWidget* target, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons, mods);
    QApplication::sendEvent(target, &e);
}

} // namespace kw::test
