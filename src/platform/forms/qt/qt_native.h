#pragma once
// The Qt objects behind the window layer, for the Qt half itself, the window
// tests and the bench: the only way from our controls to their widgets. Code
// that includes this header builds only with Qt and links it itself.

#include <QLabel>
#include <QWidget>

#include "platform/forms/component.h"

class TForm;
class TGraphicControl;
class TImage;
class TLabel;
class TTitleBar;

// A window handle is the widget itself on Qt.
inline TWindowHandle ToHandle(QWidget* widget) {
    return reinterpret_cast<TWindowHandle>(widget);
}
inline QWidget* QtWindow(TWindowHandle handle) {
    return reinterpret_cast<QWidget*>(handle);
}

// The widget that hosts a control; none while it has no parent.
QWidget* QtWidget(const TGraphicControl& control);
QWidget* QtWidget(const TImage& image);
QLabel* QtLabel(const TLabel& label);
// The title bar the form draws itself; none where the window system draws it.
TTitleBar* QtTitleBar(const TForm& form);
