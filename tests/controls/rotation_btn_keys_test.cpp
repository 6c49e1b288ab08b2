// The speed dial worked from the keyboard, as a native slider is: each key
// moves the position the way a value set from outside does (clamped, drawn at
// once, onChange once per change), and the dial then looks exactly as a drag
// to that position leaves it.

#include "dial_fixture.h"
#include "platform/forms/form.h"

namespace {

struct KeyCase {
    const char* what;
    bool vertical;
    std::uint8_t start; // written as `position` first
    std::uint16_t key;
    int position;        // afterwards
    int dragged;         // the drag that gives the same picture: pixels forward
    bool changes = true; // the key changes the position
};

TEST_F(DialTest, EachKeyMovesThePositionAsADragThereWould) {
    // Horizontal: the main window's dial (0 to 100, three pixels a step).
    // Vertical: a fresh dial (0 to 10, ten pixels a step).
    const std::vector<KeyCase> cases = {
        {"Right", false, 60, VK_RIGHT, 61, 3},
        {"Up, on a horizontal dial too", false, 60, VK_UP, 61, 3},
        {"Left", false, 60, VK_LEFT, 59, -3},
        {"Down", false, 60, VK_DOWN, 59, -3},
        {"Page Up", false, 60, VK_PRIOR, 70, 30},
        {"Page Down", false, 60, VK_NEXT, 50, -30},
        {"Home", false, 60, VK_HOME, 0, -180},
        {"End", false, 60, VK_END, 100, 120},
        {"Page Up near the end", false, 95, VK_PRIOR, 100, 15},
        {"Page Down near the start", false, 5, VK_NEXT, 0, -15},
        {"Right at the end", false, 100, VK_RIGHT, 100, 0, false},
        {"End at the end", false, 100, VK_END, 100, 0, false},
        {"Left at the start", false, 0, VK_LEFT, 0, 0, false},
        {"Home at the start", false, 0, VK_HOME, 0, 0, false},
        {"Up on a vertical dial", true, 5, VK_UP, 6, 10},
        {"Down on a vertical dial", true, 5, VK_DOWN, 4, -10},
        {"Right on a vertical dial", true, 5, VK_RIGHT, 6, 10},
        {"End on a vertical dial", true, 5, VK_END, 10, 50},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto configure = [&c](Dial& d) {
            if (!c.vertical) {
                ConfigureAsMainDial(d);
            }
            d.Setposition(c.start);
        };
        dial = std::make_unique<Dial>(nullptr);
        SetUp();
        configure(*dial);
        Dial dragged(nullptr);
        dragged.SetParent(&window);
        configure(dragged);
        // Forward is to the right on a horizontal dial, upwards on a vertical one.
        dragged.Press(100, 100);
        dragged.MoveTo(c.vertical ? 100 : 100 + c.dragged, c.vertical ? 100 - c.dragged : 100);
        ASSERT_EQ(dragged.position(), c.position) << "no drag to compare with";
        const std::int16_t rawBefore = dial->RawPosition();
        log.clear();

        EXPECT_TRUE(dial->KeyDown(c.key, 0)) << "the key is the dial's own";

        EXPECT_EQ(dial->position(), c.position);
        if (c.changes) {
            EXPECT_EQ(log,
                      (std::vector<std::string>{"paint", "change " + std::to_string(c.position)}));
            EXPECT_EQ(dial->RawPosition(), dragged.RawPosition());
            EXPECT_TRUE(ShowsPicture(*dial, PictureOf(dragged)));
        } else {
            EXPECT_TRUE(log.empty()) << "drawn or fired with nothing changed";
            EXPECT_EQ(dial->RawPosition(), rawBefore);
        }
        EXPECT_FALSE(dial->Dragging());
    }
}

TEST_F(DialTest, KeysThatAreNotASlidersChangeNothing) {
    ConfigureAsMainDial(*dial);
    log.clear();
    for (const std::uint16_t key :
         std::vector<std::uint16_t>{VK_SPACE, VK_RETURN, VK_TAB, 'A', 0}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(dial->KeyDown(key, 0));
    }
    EXPECT_EQ(dial->position(), 60);
    EXPECT_TRUE(log.empty());
}

TEST_F(DialTest, FromAPositionAboveTheMaximumAnyStepComesBackInRange) {
    ConfigureAsMainDial(*dial);
    dial->Setposition(200);
    log.clear();
    EXPECT_TRUE(dial->KeyDown(VK_LEFT, 0));
    EXPECT_EQ(dial->position(), 100);
    EXPECT_EQ(log, (std::vector<std::string>{"paint", "change 100"}));
}

TEST_F(DialTest, IsATabStop) {
    EXPECT_TRUE(dial->TabStop());
    dial->SetBounds(0, 0, 30, 120);
    EXPECT_TRUE(dial->CanFocus());
}

} // namespace
