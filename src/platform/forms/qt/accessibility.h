#pragma once
// How assistive technology (a screen reader, a switch-access tool, a test robot)
// reaches the controls that draw themselves, on Qt.
//
// The toolkit's accessibility layer (on Linux: its bridge to the AT-SPI bus)
// asks for an interface per widget. The widget that hosts such a control on
// screen is also a TAccessibleHost; for it the factory installed here builds an
// interface that answers from the control's own hooks (TAccessibleControl, in
// component.h): its role, name, value and range, and its action. A value or an
// action asked for goes back to the control, which takes it through its own
// property writes and events. The program's plain top-level widgets are shown
// as windows, named by their caption; the plain widgets' children are listed
// without those hidden from assistive technology. The keyboard focus is the
// toolkit's own: the focused control's widget has it, and the toolkit sends
// the focus events; whether a control is focusable comes from the control.

#include "platform/forms/component.h"

class QWidget;

class TAccessibleHost {
  public:
    // The first host installs the interfaces (the toolkit is up by then).
    TAccessibleHost();
    virtual ~TAccessibleHost() = default;
    TAccessibleHost(const TAccessibleHost&) = delete;
    TAccessibleHost& operator=(const TAccessibleHost&) = delete;

    // The control shown; none once the control has let go of its widget.
    virtual TAccessibleControl* AccessibleControl() const = 0;
};

// Tells assistive technology that the slider hosted by `host` now stands at
// `value`.
void AnnounceAccessibleValue(QWidget* host, int value);

// Leaves a child widget out of its parent's accessible children (a label that
// only repeats what the control beside it says), or puts it back.
void HideFromAssistiveTechnology(QWidget* widget, bool hidden);
