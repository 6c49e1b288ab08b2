// The speed dial as assistive technology sees and drives it: a slider over
// `position`, whose value set from outside moves the dial as a drag to that
// position would, through the dial's own property writes.

#include <QAccessible>
#include <QVariant>

#include "dial_fixture.h"
#include "platform/forms/qt/qt_native.h"
#include "platform/forms/std_controls.h"

namespace {

QAccessibleInterface* Of(const TGraphicControl& c) {
    return QAccessible::queryAccessibleInterface(QtWidget(c));
}

TEST_F(DialTest, IsASliderOverItsPosition) {
    ConfigureAsMainDial(*dial);
    QAccessibleInterface* a = Of(*dial);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Slider);
    EXPECT_EQ(a->text(QAccessible::Name).toStdString(), "");
    dial->SetAccessibleName("speed");
    EXPECT_EQ(a->text(QAccessible::Name).toStdString(), "speed");

    QAccessibleValueInterface* v = a->valueInterface();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->currentValue().toInt(), 60);
    EXPECT_EQ(v->minimumValue().toInt(), 0);
    EXPECT_EQ(v->maximumValue().toInt(), 100);
    EXPECT_EQ(v->minimumStepSize().toInt(), 1);

    // The range follows the property.
    dial->Setmaximum(40);
    // v was fetched before this write, so it has to read the dial live. Lowering the maximum below
    // 60 also pulls the position down to 40.
    EXPECT_EQ(v->maximumValue().toInt(), 40);
    EXPECT_EQ(v->currentValue().toInt(), 40);
}

TEST_F(DialTest, ValueSetFromOutsideFollowsTheDragsRules) {
    struct Case {
        const char* what;
        std::uint8_t maximum;
        std::uint8_t ratio;
        std::uint8_t start; // written as `position` first
        // Wider than the eight-bit position on purpose: cut to eight bits, 1000000 would read as
        // 64 and -1 as 255, where the rows expect 100 and 0.
        int asked;
        int position;
        // The paint comes first because the value goes through a property write, which renders
        // before onChange is called. A drag logs them the other way round.
        std::vector<std::string> log; // onChange and onButtonPaint, in order
    };
    const std::vector<Case> cases = {
        {"within the range", 100, 3, 60, 61, 61, {"paint", "change 61"}},
        {"down to zero", 100, 3, 60, 0, 0, {"paint", "change 0"}},
        {"above the maximum", 100, 3, 60, 101, 100, {"paint", "change 100"}},
        {"far above", 100, 3, 60, 1000000, 100, {"paint", "change 100"}},
        {"below zero", 100, 3, 60, -1, 0, {"paint", "change 0"}},
        {"the current value", 100, 3, 60, 60, 60, {}},
        {"above, at the maximum already", 100, 3, 100, 255, 100, {}},
        // A position written above the maximum: any value brings it back.
        {"from above the maximum", 100, 3, 200, 150, 100, {"paint", "change 100"}},
        // No drag moves the position when no travel makes a step.
        {"ratio 0", 100, 0, 60, 70, 60, {}},
        {"a fresh dial's range", 10, 10, 0, 11, 10, {"paint", "change 10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dial = std::make_unique<Dial>(nullptr);
        // gtest runs SetUp only once, before the test body, so each row's new dial needs it called
        // again.
        SetUp();
        dial->SetBounds(10, 20, 150, 30);
        dial->Setorientation(orHorizontal);
        dial->Setmaximum(c.maximum);
        dial->Setpixelratio(c.ratio);
        // Written after the maximum, because this write is unchecked: 200 stays above a maximum of
        // 100. In the other order, Setmaximum would pull it down to 100.
        dial->Setposition(c.start);
        // The property writes above each rendered, so their paints must go before the row's own
        // events are recorded.
        log.clear();
        changes.clear();
        const std::int16_t rawBefore = dial->RawPosition();

        dial->SetAccessibleValue(c.asked);

        EXPECT_EQ(dial->position(), c.position);
        EXPECT_EQ(log, c.log);
        if (c.log.empty()) {
            EXPECT_EQ(dial->RawPosition(), rawBefore);
        } else {
            // The travel lands on the start of the step: 100 at ratio 3 gives 300, while a drag
            // past the end stops at the limit, 302.
            EXPECT_EQ(dial->RawPosition(), c.position * c.ratio);
        }
        EXPECT_FALSE(dial->Dragging());
    }
}

TEST_F(DialTest, ValueSetFromOutsideShowsWhatADragThereShows) {
    ConfigureAsMainDial(*dial);
    ASSERT_EQ(ShownRibs(*dial), MainDialRibsAt180());
    // 61 is raw travel 183: three pixels on from 180.
    Dial dragged(nullptr);
    dragged.SetParent(&window);
    ConfigureAsMainDial(dragged);
    dragged.Press(50, 15);
    dragged.MoveTo(53, 15);
    ASSERT_EQ(dragged.position(), 61);

    Of(*dial)->valueInterface()->setCurrentValue(61);
    EXPECT_EQ(dial->position(), 61);
    // The ribs follow raw travel, so equal pictures show that the phase matches too, not just the
    // position number.
    EXPECT_TRUE(ShowsPicture(*dial, PictureOf(dragged)));
    EXPECT_EQ(changes, (std::vector<int>{61}));
}

TEST_F(DialTest, NoActionOfItsOwn) {
    ConfigureAsMainDial(*dial);
    log.clear();
    QAccessibleActionInterface* a = Of(*dial)->actionInterface();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->actionNames().isEmpty());
    // An action that is not in the list must be ignored, without even a repaint.
    a->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(dial->position(), 60);
    EXPECT_TRUE(log.empty());
}

TEST(AccessibleControls, APaintBoxIsANamedGraphicWithNoValue) {
    TestWindow window;
    TPaintBox box(nullptr);
    box.SetParent(&window);
    box.SetBounds(0, 0, 40, 30);
    box.SetAccessibleName("billiards table");
    QAccessibleInterface* a = Of(box);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Graphic);
    EXPECT_EQ(a->text(QAccessible::Name).toStdString(), "billiards table");
    EXPECT_EQ(a->valueInterface(), nullptr);
    EXPECT_TRUE(a->actionInterface()->actionNames().isEmpty());
}

TEST(AccessibleControls, AnImageIsALinkNamedByItsHintThatClicksOnce) {
    TestWindow window;
    TImage image(nullptr);
    image.SetParent(&window);
    image.SetHint("goto website");
    int clicks = 0;
    image.OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, &image);
        ++clicks;
    };
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(QtWidget(image));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Link);
    EXPECT_EQ(a->text(QAccessible::Name).toStdString(), "goto website");
    // The hint is not said a second time as the description.
    EXPECT_EQ(a->text(QAccessible::Description).toStdString(), "");
    EXPECT_TRUE(a->state().linked);
    EXPECT_EQ(a->actionInterface()->actionNames(),
              QStringList{QAccessibleActionInterface::pressAction()});

    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks, 1);
    a->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(clicks, 1);

    // With no click handler the action does nothing.
    image.OnClick = nullptr;
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

} // namespace
