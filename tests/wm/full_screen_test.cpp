// Full screen on a real X server, with a window manager and without one.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScreen>

#include "engine/qt/msg_form.h"
#include "engine/qt/tideglass_form.h"
#include "support/app/window_harness.h"
#include "x_desktop.h"

namespace {

// As a player presses it: the keys stay down a moment, long enough for
// the program to move the keys to another window before they come up.
bool PressAltEnter()
{
    return Xdotool({"keydown", "alt+Return", "sleep", "0.2", "keyup", "alt+Return"});
}

TTideglassForm& StartShown(TWindowHarness& h)
{
    h.WriteScript("main.tgs", "*SCENE s\n>look\nlooked\n*END\n*SCENEEND\n");
    TTideglassForm& form = h.Start(h.Dir() + "main.tgs");
    h.Tick();
    h.Settle();
    form.StartEngine();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.MsgForm.get()));
    return form;
}

TEST(FullScreenWithoutWindowManager, TheWindowCoversItsScreenAndComesBack)
{
    TWindowHarness h;
    TTideglassForm& form = StartShown(h);
    const QRect windowed = SettledFrame(form);
    const QRect screen = form.screen()->geometry();
    ASSERT_NE(windowed, screen);
    form.Engine().SetFullScreen(true);
    EXPECT_TRUE(WaitFor([&] { return FrameOnScreen(form) == screen; })) << testing::PrintToString(FrameOnScreen(form));
    form.Engine().SetFullScreen(false);
    EXPECT_TRUE(WaitFor([&] { return FrameOnScreen(form) == windowed; }))
        << testing::PrintToString(FrameOnScreen(form));
}

TEST(FullScreenUnderWindowManager, TheFrameComesBackInPlaceAndTypingGoesOnInTheCommandLine)
{
    TWindowManager manager;
    ASSERT_TRUE(manager.Start());
    TWindowHarness h;
    TTideglassForm& form = StartShown(h);
    const QRect screen = form.screen()->geometry();
    const QRect windowed = SettledFrame(form);
    // Twice: the window manager frames the window again each time, and the
    // frame (title bar included) comes back where it was.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The keys go to the window the X server gives them to, and the
        // program may not have heard yet that it has moved them.
        form.activateWindow();
        ASSERT_TRUE(WaitFor([&] { return HasInputFocus(form) && form.isActiveWindow(); }));
        ASSERT_TRUE(PressAltEnter());
        ASSERT_TRUE(WaitFor([&] { return FrameOnScreen(form) == screen; }));
        ASSERT_TRUE(PressAltEnter());
        ASSERT_TRUE(WaitFor([&] { return FrameOnScreen(form) != screen && form.MsgForm->isVisible(); }));
        EXPECT_TRUE(WaitFor([&] { return FrameOnScreen(form) == windowed; }))
            << testing::PrintToString(FrameOnScreen(form)) << " against " << testing::PrintToString(windowed);
        // The command line takes the keys once its window is back on the
        // screen, which may be after the frame is in place.
        ASSERT_TRUE(WaitFor([&] { return HasInputFocus(*form.MsgForm) && form.MsgForm->CmdEdit->hasFocus(); }));
    }
    ASSERT_TRUE(Xdotool({"type", "look"}));
    EXPECT_TRUE(WaitFor([&] { return form.MsgForm->CmdEdit->text() == "look"; }))
        << form.MsgForm->CmdEdit->text().toStdString();
}

} // namespace
