#pragma once
// The Qt widgets behind the program's main window and its paint box: the
// bench's one door to the window layer's toolkit objects, so that every other
// file reaches them through these two functions.

#include <QWidget>

#include "app/Unit1.h"
#include "platform/forms/qt/qt_native.h"

// The main window's own widget (its client area).
inline QWidget* MainWindowWidget() {
    return QtWindow(Form1->Handle());
}

// The paint box's widget, which the table picture is shown on.
inline QWidget* PaintBoxWidget() {
    return QtWidget(*Form1->PaintBox1);
}
