// The gamepad's state turned into action codes, and its Start button.
#include <gtest/gtest.h>

#include "gfx/input.h"
#include "gfx/pad.h"

namespace {

constexpr PadLayout XINPUT = {7, 6};       // Back 6, Start 7
constexpr PadLayout PLAYSTATION = {9, 8};  // Select 8, Start 9
constexpr PadLayout NO_START_OR_BACK = {-1, -1};

std::uint32_t button(int n) { return 1u << n; }

TEST(Pad, StateGivesTheActionOfItsFirstRule)
{
    const struct {
        PadState pad;
        PadLayout layout;
        int action;
    } cases[] = {
        {{0, 0, 0, 0, 0}, XINPUT, ACTION_NONE},
        // the stick steers only past the dead zone
        {{-63, 63, 0, 0, 0}, XINPUT, ACTION_NONE},
        {{-64, 0, 0, 0, 0}, XINPUT, ACTION_LEFT},
        {{64, 0, 0, 0, 0}, XINPUT, ACTION_RIGHT},
        {{0, -128, 0, 0, 0}, XINPUT, ACTION_UP},
        {{0, 127, 0, 0, 0}, XINPUT, ACTION_DOWN},
        // the axis leaning further wins; a tie takes left, up, down, right
        {{-100, -70, 0, 0, 0}, XINPUT, ACTION_LEFT},
        {{-70, -100, 0, 0, 0}, XINPUT, ACTION_UP},
        {{100, 120, 0, 0, 0}, XINPUT, ACTION_DOWN},
        {{127, -90, 0, 0, 0}, XINPUT, ACTION_RIGHT},
        {{90, 90, 0, 0, 0}, XINPUT, ACTION_DOWN},
        {{-90, 90, 0, 0, 0}, XINPUT, ACTION_LEFT},
        {{100, 40, 0, 0, 0}, XINPUT, ACTION_RIGHT},
        // the d-pad, in the keys' order, before the stick
        {{0, 0, -1, 0, 0}, XINPUT, ACTION_LEFT},
        {{0, 0, 1, 0, 0}, XINPUT, ACTION_RIGHT},
        {{0, 0, 0, -1, 0}, XINPUT, ACTION_UP},
        {{0, 0, 0, 1, 0}, XINPUT, ACTION_DOWN},
        {{0, 0, 1, -1, 0}, XINPUT, ACTION_UP},
        {{0, 0, -1, 1, 0}, XINPUT, ACTION_LEFT},
        {{-127, 0, 1, 0, 0}, XINPUT, ACTION_RIGHT},
        // Back quits, after steering; any other button gives the button code
        {{0, 0, 0, 0, button(6)}, XINPUT, ACTION_QUIT},
        {{-127, 0, 0, 0, button(6)}, XINPUT, ACTION_LEFT},
        {{0, 0, 0, 0, button(7)}, XINPUT, ACTION_PAD_BUTTON},
        {{0, 0, 0, 0, button(0)}, XINPUT, ACTION_PAD_BUTTON},
        {{0, 0, 0, 0, button(0) | button(6)}, XINPUT, ACTION_QUIT},
        {{0, 0, 0, 0, button(31)}, XINPUT, ACTION_PAD_BUTTON},
        {{0, 100, 0, 0, button(3)}, XINPUT, ACTION_DOWN},
        // the layout says which button is Back
        {{0, 0, 0, 0, button(8)}, PLAYSTATION, ACTION_QUIT},
        {{0, 0, 0, 0, button(6)}, PLAYSTATION, ACTION_PAD_BUTTON},
        {{0, 0, 0, 0, button(6)}, NO_START_OR_BACK, ACTION_PAD_BUTTON},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "stick " << c.pad.stick_x << "," << c.pad.stick_y
                                        << " d-pad " << c.pad.dpad_x << "," << c.pad.dpad_y
                                        << " buttons " << c.pad.buttons << " back " << c.layout.back);
        EXPECT_EQ(pad_action(&c.pad, &c.layout), c.action);
    }
}

TEST(Pad, StartIsTheLayoutsStartButton)
{
    const struct {
        std::uint32_t buttons;
        PadLayout layout;
        int held;
    } cases[] = {
        {0, XINPUT, 0},
        {button(7), XINPUT, 1},
        {button(6) | button(7), XINPUT, 1},
        {button(9), XINPUT, 0},
        {button(9), PLAYSTATION, 1},
        {button(7), PLAYSTATION, 0},
        {~0u, NO_START_OR_BACK, 0},
        {~0u, PadLayout{40, 6}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "buttons " << c.buttons << " start " << c.layout.start);
        const PadState pad = {0, 0, 0, 0, c.buttons};
        EXPECT_EQ(pad_start_held(&pad, &c.layout), c.held);
    }
}

}  // namespace
