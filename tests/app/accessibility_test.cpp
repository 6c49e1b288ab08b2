// The main window as assistive technology sees it: the window named by its
// caption, the captions as static text, the table as a named graphic, the speed
// dial as a slider whose value can be set from outside, and the logo as a link
// whose action opens the maker's page.

#include <QAccessible>
#include <QImage>
#include <QLabel>
#include <QObject>
#include <QVariant>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "opener_stub.h"
#include "platform/forms/qt/qt_native.h"
#include "window_fixture.h"

namespace {

QAccessibleInterface* Of(QWidget* w) {
    return QAccessible::queryAccessibleInterface(w);
}

std::string Name(QAccessibleInterface* a) {
    return a->text(QAccessible::Name).toStdString();
}

class AccessibleWindow : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        SpeedDial->onChange = [this](TObject* sender, std::uint8_t position) {
            EXPECT_EQ(sender, SpeedDial);
            EXPECT_EQ(SpeedDial->position(), position);
            changes.push_back(position);
        };
    }
    std::vector<int> changes;

    static QAccessibleInterface* Dial() { return Of(QtWidget(*SpeedDial)); }
    static QAccessibleValueInterface* DialValue() {
        QAccessibleInterface* a = Dial();
        return a ? a->valueInterface() : nullptr;
    }
    // What the dial shows on screen, as the window system would take it.
    static QImage DialOnScreen() { return QtWidget(*SpeedDial)->grab().toImage(); }
};

TEST_F(AccessibleWindow, WindowIsNamedByItsCaption) {
    QAccessibleInterface* window = Of(QtWindow(Form1->TopLevel()));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(Name(window), "billiards");
}

TEST_F(AccessibleWindow, CaptionsAreStaticText) {
    const std::vector<std::pair<TLabel*, std::string>> labels = {
        {Form1->Label1, "mouse down on ball"},
        {Form1->Label2, "move mouse to draw  cue"},
        {Form1->Label3, "mouse up to move ball"},
        {Form1->Label4, "<space> to STOP / RESET"},
        {Form1->Label5, "speed"},
        {Form1->Label6, "+"},
        {Form1->Label7, "-"},
    };
    for (const auto& [label, caption] : labels) {
        SCOPED_TRACE(caption);
        QAccessibleInterface* a = Of(QtLabel(*label));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::StaticText);
        EXPECT_EQ(Name(a), caption);
    }
}

// A listener hears the slider by its caption, and not the signs beside it.
TEST_F(AccessibleWindow, TheDialIsLabelledByItsCaptionAndTheSignsAreLeftOut) {
    QAccessibleInterface* window = Of(QtWindow(Form1->TopLevel()));
    ASSERT_NE(window, nullptr);
    const std::vector<std::pair<TLabel*, bool>> labels = {
        {Form1->Label1, true},  {Form1->Label4, true},  {Form1->Label5, true},
        {Form1->Label6, false}, {Form1->Label7, false},
    };
    std::vector<std::string> names;
    for (int i = 0; i < window->childCount(); ++i) {
        ASSERT_NE(window->child(i), nullptr);
        EXPECT_EQ(window->indexOfChild(window->child(i)), i);
        if (window->child(i)->role() == QAccessible::StaticText) {
            names.push_back(Name(window->child(i)));
        }
    }
    for (const auto& [label, listed] : labels) {
        SCOPED_TRACE(label->Caption());
        EXPECT_EQ(window->indexOfChild(Of(QtLabel(*label))) >= 0, listed);
        EXPECT_EQ(std::count(names.begin(), names.end(), label->Caption()), listed ? 1 : 0);
    }
    const auto by = Dial()->relations(QAccessible::Label);
    ASSERT_EQ(by.size(), 1);
    EXPECT_EQ(by[0].first->object(), QtLabel(*Form1->Label5));
    EXPECT_EQ(Name(Dial()), "speed");
    // The captions as they stand on screen; the one with signs has a spoken form besides.
    EXPECT_EQ(QtLabel(*Form1->Label5)->text().toStdString(), "speed");
    QAccessibleInterface* space = Of(QtLabel(*Form1->Label4));
    EXPECT_EQ(Name(space), "<space> to STOP / RESET");
    EXPECT_EQ(space->text(QAccessible::Description).toStdString(), "Space: stop or reset");
}

TEST_F(AccessibleWindow, SelfDrawnControlsSayWhatTheyAre) {
    struct Case {
        const char* what;
        QWidget* widget;
        QAccessible::Role role;
        std::string name;
        bool hasValue;
        QStringList actions;
        bool focusable;
    };
    const std::vector<Case> cases = {
        {"table",
         QtWidget(*Form1->PaintBox1),
         QAccessible::Graphic,
         "billiards table",
         false,
         {},
         false},
        {"dial", QtWidget(*SpeedDial), QAccessible::Slider, "speed", true, {}, true},
        {"logo",
         QtWidget(*Form1->Image1),
         QAccessible::Link,
         "goto website",
         false,
         {QAccessibleActionInterface::pressAction()},
         true},
    };
    QAccessibleInterface* window = Of(QtWindow(Form1->TopLevel()));
    ASSERT_NE(window, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QAccessibleInterface* a = Of(c.widget);
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->isValid());
        EXPECT_EQ(a->role(), c.role);
        EXPECT_EQ(Name(a), c.name);
        EXPECT_EQ(a->valueInterface() != nullptr, c.hasValue);
        ASSERT_NE(a->actionInterface(), nullptr);
        EXPECT_EQ(a->actionInterface()->actionNames(), c.actions);
        // Found by walking down from the window, as a screen reader walks.
        EXPECT_GE(window->indexOfChild(a), 0);
        EXPECT_EQ(a->state().focusable, c.focusable);
    }
}

TEST_F(AccessibleWindow, DialReportsPositionAndRange) {
    QAccessibleValueInterface* v = DialValue();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->currentValue().toInt(), StartDialPosition);
    EXPECT_EQ(v->minimumValue().toInt(), 0);
    EXPECT_EQ(v->maximumValue().toInt(), 100);
    EXPECT_EQ(Dial()->text(QAccessible::Value).toStdString(), "60");

    // A drag moves what is reported.
    QWidget* dial = QtWidget(*SpeedDial);
    QTest::mousePress(dial, Qt::LeftButton, {}, QPoint(50, 15));
    QTest::mouseMove(dial, QPoint(59, 15));
    QTest::mouseRelease(dial, Qt::LeftButton, {}, QPoint(59, 15));
    EXPECT_EQ(v->currentValue().toInt(), 63);
    EXPECT_EQ(changes, (std::vector<int>{63}));
}

TEST_F(AccessibleWindow, SettingTheDialsValueMovesItAsADragWould) {
    struct Case {
        const char* what;
        QVariant asked;
        int position;           // afterwards
        std::vector<int> fired; // onChange
    };
    const std::vector<Case> cases = {
        {"within the range", QVariant(75), 75, {75}},
        {"a fraction, to the nearest", QVariant(40.6), 41, {41}},
        {"above the maximum", QVariant(250), 100, {100}},
        {"below zero", QVariant(-7), 0, {0}},
        {"far out of any range", QVariant(1e300), 100, {100}},
        {"the maximum itself", QVariant(100), 100, {100}},
        {"the current value", QVariant(60), 60, {}},
        {"the current value, as text", QVariant(QStringLiteral("60")), 60, {}},
        {"not a number", QVariant(std::numeric_limits<double>::quiet_NaN()), 60, {}},
        {"infinity", QVariant(std::numeric_limits<double>::infinity()), 60, {}},
        {"text", QVariant(QStringLiteral("fast")), 60, {}},
        {"nothing", QVariant(), 60, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // How the dial looks at the position it should end at. Its ribs repeat
        // every ten pixels of travel, three to a step: positions ten apart look
        // the same.
        SpeedDial->Setposition(static_cast<std::uint8_t>(c.position));
        const QImage expected = DialOnScreen();
        SpeedDial->Setposition(StartDialPosition);
        const QImage before = DialOnScreen();
        changes.clear();

        QAccessibleValueInterface* v = DialValue();
        ASSERT_NE(v, nullptr);
        v->setCurrentValue(c.asked);

        EXPECT_EQ(SpeedDial->position(), c.position);
        EXPECT_EQ(v->currentValue().toInt(), c.position);
        // The pace of a shot follows the same number.
        EXPECT_EQ(SpeedDial->RawPosition(), c.position * 3);
        EXPECT_EQ(changes, c.fired);
        // Shown at once, without waiting for the event loop.
        EXPECT_EQ(DialOnScreen(), expected);
        if (c.position % 10 != StartDialPosition % 10) {
            EXPECT_NE(DialOnScreen(), before);
        }
    }
}

TEST_F(AccessibleWindow, DialSetToAValueLooksAsDraggedThere) {
    // Dragged from 60 to 71 (33 pixels to the right) ...
    QWidget* dial = QtWidget(*SpeedDial);
    QTest::mousePress(dial, Qt::LeftButton, {}, QPoint(40, 15));
    QTest::mouseMove(dial, QPoint(73, 15));
    QTest::mouseRelease(dial, Qt::LeftButton, {}, QPoint(73, 15));
    ASSERT_EQ(SpeedDial->position(), 71);
    const QImage dragged = DialOnScreen();

    // ... and set there from outside after going back.
    SpeedDial->Setposition(StartDialPosition);
    ASSERT_NE(DialOnScreen(), dragged);
    DialValue()->setCurrentValue(71);
    EXPECT_EQ(DialOnScreen(), dragged);
    EXPECT_EQ(changes, (std::vector<int>{71, 71}));
}

TEST_F(AccessibleWindow, LogoActionOpensThePageOnce) {
    const StubOpener opener;
    const std::string once = std::string(WebPageAddress) + "\n";
    SpeedDial->Setposition(35);
    const std::vector<TColor> table = TablePicture();

    QAccessibleActionInterface* action = Of(QtWidget(*Form1->Image1))->actionInterface();
    ASSERT_NE(action, nullptr);
    action->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(opener.WaitForOpened(1)) << "the page was not opened";
    EXPECT_EQ(opener.Opened(), once);

    // An action it does not have does nothing.
    action->doAction(QAccessibleActionInterface::toggleAction());
    action->doAction(QString());
    ASSERT_TRUE(opener.WaitForOpened(1)) << "the page was not opened";
    EXPECT_EQ(opener.Opened(), once);
    EXPECT_EQ(SpeedDial->position(), 35);
    EXPECT_EQ(TablePicture(), table);

    // The table and the dial have no action to do.
    Of(QtWidget(*Form1->PaintBox1))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    Of(QtWidget(*SpeedDial))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(opener.WaitForOpened(1)) << "the page was not opened";
    EXPECT_EQ(opener.Opened(), once);
    EXPECT_EQ(SpeedDial->position(), 35);
}

} // namespace
