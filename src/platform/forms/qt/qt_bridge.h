#pragma once
// Conversions between our pixel layer and toolkit types and Qt's, for the Qt
// half of the window layer.

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <Qt>

#include "platform/forms/component.h"
#include "platform/pixels/pixels.h"

// A QImage over the bitmap's own memory (Format_RGB32, no copy). Valid while the
// bitmap keeps its size.
inline QImage WrapBitmap(const TBitmap& bitmap) {
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0) {
        return QImage();
    }
    return QImage(reinterpret_cast<const uchar*>(bitmap.ScanLine(0)), bitmap.Width(),
                  bitmap.Height(), bitmap.Width() * 4, QImage::Format_RGB32);
}

// The one bridge between our colours (0x00BBGGRR) and the toolkit's.
inline QColor ToQColor(TColor c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The buttons our mouse events know; the others (a mouse's side buttons) reach
// no control.
inline bool IsControlButton(Qt::MouseButton b) {
    return b == Qt::LeftButton || b == Qt::RightButton || b == Qt::MiddleButton;
}

inline TMouseButton ToMouseButton(Qt::MouseButton b) {
    switch (b) {
    case Qt::RightButton:
        return TMouseButton::mbRight;
    case Qt::MiddleButton:
        return TMouseButton::mbMiddle;
    default:
        return TMouseButton::mbLeft;
    }
}

inline TShiftState ToShiftState(Qt::KeyboardModifiers m, Qt::MouseButtons b = Qt::NoButton) {
    TShiftState s = 0;
    if (m & Qt::ShiftModifier)
        s |= ssShift;
    if (m & Qt::AltModifier)
        s |= ssAlt;
    if (m & Qt::ControlModifier)
        s |= ssCtrl;
    if (b & Qt::LeftButton)
        s |= ssLeft;
    if (b & Qt::RightButton)
        s |= ssRight;
    if (b & Qt::MiddleButton)
        s |= ssMiddle;
    return s;
}

// Whether the toolkit talks to a Wayland compositor ("wayland", "wayland-egl"
// and their kin).
inline bool OnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
