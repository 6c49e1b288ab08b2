#include "platform/forms/qt/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <cmath>

namespace {

// One control behind its hosting widget. The widget part (place, parent,
// visibility) is the toolkit's own; what the pixels mean comes from the control.
// The control is looked up on every call: it may let go of its widget first.
class TControlAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    explicit TControlAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Graphic) {}

    bool isValid() const override { return QAccessibleWidget::isValid() && Control() != nullptr; }

    QAccessible::Role role() const override {
        const TAccessibleControl* c = Control();
        if (!c) {
            return QAccessible::Graphic;
        }
        switch (c->AccessibleRole()) {
        case TAccessibleRole::Slider:
            return QAccessible::Slider;
        case TAccessibleRole::Link:
            return QAccessible::Link;
        case TAccessibleRole::Graphic:
            break;
        }
        return QAccessible::Graphic;
    }

    QString text(QAccessible::Text t) const override {
        const TAccessibleControl* c = Control();
        if (t == QAccessible::Name) {
            return c ? QString::fromStdString(c->AccessibleName()) : QString();
        }
        if (t == QAccessible::Value && c && c->AccessibleRole() == TAccessibleRole::Slider) {
            return QString::number(c->AccessibleValue());
        }
        const QString s = QAccessibleWidget::text(t);
        // The logo's hint is its name already: said once is enough.
        if (t == QAccessible::Description && c &&
            s == QString::fromStdString(c->AccessibleName())) {
            return QString();
        }
        return s;
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (role() == QAccessible::Link) {
            s.linked = true;
        }
        // The widget's own focus policy says nothing: the window layer moves
        // the focus itself.
        const TAccessibleControl* c = Control();
        s.focusable = c && c->AccessibleFocusable();
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface && role() == QAccessible::Slider) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(t);
    }

    // ------------------------------------------------------------- actions
    QStringList actionNames() const override {
        const TAccessibleControl* c = Control();
        if (c && c->HasAccessibleAction()) {
            return {pressAction()};
        }
        return QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        TAccessibleControl* c = Control();
        if (c && c->HasAccessibleAction()) {
            if (name == pressAction()) {
                c->DoAccessibleAction();
            }
            return;
        }
        QAccessibleWidget::doAction(name);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // --------------------------------------------------------------- value
    QVariant currentValue() const override {
        const TAccessibleControl* c = Control();
        return c ? QVariant(c->AccessibleValue()) : QVariant();
    }
    void setCurrentValue(const QVariant& value) override {
        TAccessibleControl* c = Control();
        bool ok = false;
        double v = value.toDouble(&ok);
        // Whatever arrives over the bus: nothing that is not a number, and
        // nothing that would overflow on its way to a whole number.
        if (!c || !ok || !std::isfinite(v)) {
            return;
        }
        constexpr double Far = 1e9;
        v = std::fmax(-Far, std::fmin(Far, v));
        c->SetAccessibleValue(static_cast<int>(std::lround(v)));
    }
    QVariant maximumValue() const override {
        const TAccessibleControl* c = Control();
        return c ? QVariant(c->AccessibleMaximum()) : QVariant();
    }
    QVariant minimumValue() const override {
        const TAccessibleControl* c = Control();
        return c ? QVariant(c->AccessibleMinimum()) : QVariant();
    }
    QVariant minimumStepSize() const override { return QVariant(1); }

  private:
    TAccessibleControl* Control() const {
        auto* host = dynamic_cast<TAccessibleHost*>(widget());
        return host ? host->AccessibleControl() : nullptr;
    }
};

const char HiddenProperty[] = "billiards_accessible_hidden";

bool Hidden(const QObject* o) {
    return o->property(HiddenProperty).toBool();
}

// A plain widget whose children are listed without the hidden ones.
class TPlainAccessible final : public QAccessibleWidget {
  public:
    TPlainAccessible(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) {}

    int childCount() const override { return static_cast<int>(Shown().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> kids = Shown();
        if (index < 0 || index >= kids.size()) {
            return nullptr;
        }
        return QAccessible::queryAccessibleInterface(kids.at(index));
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child || !child->object() || !child->object()->isWidgetType()) {
            return -1;
        }
        return static_cast<int>(Shown().indexOf(static_cast<QWidget*>(child->object())));
    }

  private:
    QList<QWidget*> Shown() const {
        QList<QWidget*> kids;
        for (QObject* o : widget()->children()) {
            if (o->isWidgetType() && !static_cast<QWidget*>(o)->isWindow() && !Hidden(o)) {
                kids.append(static_cast<QWidget*>(o));
            }
        }
        return kids;
    }
};

QAccessibleInterface* Factory(const QString& classname, QObject* object) {
    if (!object || !object->isWidgetType()) {
        return nullptr;
    }
    auto* w = static_cast<QWidget*>(object);
    if (dynamic_cast<TAccessibleHost*>(w)) {
        return new TControlAccessible(w);
    }
    // The program's windows are plain widgets, which the toolkit would present
    // as a nameless client area rather than a window with its caption.
    if (classname == QLatin1String("QWidget")) {
        return new TPlainAccessible(w, w->isWindow() ? QAccessible::Window : QAccessible::Client);
    }
    return nullptr;
}

} // namespace

TAccessibleHost::TAccessibleHost() {
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

void AnnounceAccessibleValue(QWidget* host, int value) {
    if (host && QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(host, value);
        QAccessible::updateAccessibility(&event);
    }
}

void HideFromAssistiveTechnology(QWidget* widget, bool hidden) {
    if (widget) {
        widget->setProperty(HiddenProperty, hidden);
    }
}
