#pragma once
// Answering a modal dialog that the code under test opens and waits on.

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// Runs `inside` on the next modal dialog once it is shown; `inside` must close it.
template <class TForm> void WhenShown(std::function<void(TForm&)> inside) {
    QTimer::singleShot(0, [inside] {
        auto* form = qobject_cast<TForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        inside(*form);
    });
}
