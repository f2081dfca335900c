// Full screen as the player sees it on a 1920 x 1080 monitor: the logical
// screen scaled to fit between black bars, the menu bar over the picture in
// the top rows, the mouse mapped back, Alt+Enter, and what the settings
// file keeps of the window's place.

#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>

#include "base/inifile.h"
#include "base/streams.h"
#include "graphics/bitmap32.h"
#include "engine/screen/tggrp.h"
#include "engine/qt/msg_form.h"
#include "engine/qt/tideglass_form.h"
#include "graphics/layers.h"
#include "platform/image_widget.h"
#include "support/app/window_harness.h"

namespace {

// The window system answers later than it is asked.
template <class F>
bool WaitFor(F&& done)
{
    // Polls `done` every 5 ms for at most 3 seconds. The last call to `done` is the result, so a
    // condition that turns true at the deadline still passes, and a timeout gives false for
    // ASSERT_TRUE to report.
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 3000)
        QTest::qWait(5);
    return done();
}

void MoveMouse(QWidget* widget, QPoint at)
{
    // The move carries no pressed button and is sent synchronously, so the engine has taken the
    // new position before the caller reads MouseX or MouseY. The global point comes from the
    // widget's own mapping of `at`.
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

QRgb Shown(TTideglassForm& form, int x, int y)
{
    // ORing in full alpha makes the grabbed pixel comparable with qRgb, which is always opaque,
    // whatever alpha the grab holds.
    return form.GameImgView->grab().toImage().pixel(x, y) | 0xFF000000u;
}

// Scene s sets a 320 x 240 screen, and the OnFULLSCREEN label in scene e adds one to F(1). The
// tests read F(1) back through Flag(1) to count how often that label ran.
const char* const CountingScript = "*SCENE s\n*SCREEN 320 240\n*SCENEEND\n"
                                   "*SCENE e\n*LABEL OnFULLSCREEN\n*F(1)=F(1)+1\n*SCENEEND\n";

} // namespace

TEST(FullScreenWindow, RoundTripFitsTheLogicalScreenAndGivesTheWindowBack)
{
    TWindowHarness h;
    TTideglassForm& form = h.Run(CountingScript);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // One press of Alt+Enter toggles once: the menu's shortcut stays quiet.
    QTest::keyClick(&form, Qt::Key_Return, Qt::AltModifier);
    // Waits for the image view's width as well as the window state, because the view can still
    // have its old size when isFullScreen first turns true.
    ASSERT_TRUE(WaitFor([&] { return form.isFullScreen() && form.GameImgView->width() == 1920; }));
    // The label has run once, on entering.
    EXPECT_EQ(h.Flag(1), 1);
    EXPECT_TRUE(form.F3->isChecked());
    EXPECT_FALSE(form.N3->isEnabled());
    EXPECT_FALSE(form.menuBar()->isVisible());

    // 640 x 480 at 2.25 is 1440 x 1080, 240 pixels of black on each side.
    const TFitPlacement fit = form.GameImgView->Placement();
    EXPECT_EQ(fit.Left, 240);
    EXPECT_EQ(fit.Top, 0);
    EXPECT_EQ(fit.Width, 1440);
    EXPECT_EQ(fit.Height, 1080);
    // x 100 lies left of the picture's left edge at 240, so it is bar. x 250 lies inside the
    // picture, where the logical screen's own fill shows.
    EXPECT_EQ(Shown(form, 100, 500), qRgb(0, 0, 0));
    EXPECT_EQ(Shown(form, 250, 5), qRgb(128, 128, 128));
    // The command line at the bottom of the logical screen, scaled with it.
    EXPECT_TRUE(form.CmdEdit->isVisible());
    // The command line keeps the picture's left and width. Its 45 device rows are 20 logical rows
    // at 2.25, so it starts at 1080 - 45 = 1035.
    EXPECT_EQ(form.CmdEdit->geometry(), QRect(240, 1035, 1440, 45));

    // Triggering the checked action toggles back out of full screen.
    form.F3->trigger();
    // The client returns to the 320 x 240 the script set, not to the full-screen size.
    ASSERT_TRUE(WaitFor([&] { return !form.isFullScreen() && form.ClientWidth() == 320; }));
    // The label runs again on leaving, so the count reaches 2.
    EXPECT_EQ(h.Flag(1), 2);
    EXPECT_EQ(form.ClientHeight(), 240);
    EXPECT_FALSE(form.F3->isChecked());
    EXPECT_TRUE(form.N3->isEnabled());
    EXPECT_TRUE(form.menuBar()->isVisible());
    // Back in a window the view no longer fits the picture, and the layout again pins the form to
    // its content size.
    EXPECT_FALSE(form.GameImgView->FitMode());
    EXPECT_EQ(form.layout()->sizeConstraint(), QLayout::SetFixedSize);
}

TEST(FullScreenWindow, AltEnterStillTogglesWhenTheLastEnterCameUpInTheMessageWindow)
{
    TWindowHarness h;
    TTideglassForm& form = h.Run("*SCENE s\n*SCENEEND\n");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::keyClick(&form, Qt::Key_Return, Qt::AltModifier);
    ASSERT_TRUE(WaitFor([&] { return form.isFullScreen(); }));
    // Leaving gives the keys to the message-and-input window before the
    // player lets go of Enter.
    QTest::keyPress(&form, Qt::Key_Return, Qt::AltModifier);
    ASSERT_TRUE(WaitFor([&] { return !form.isFullScreen(); }));
    // The release goes to the message window's command line, so the form never sees the release of
    // the press that made it leave.
    QTest::keyRelease(form.MsgForm->CmdEdit, Qt::Key_Return, Qt::AltModifier);
    // A fresh Alt+Enter on the form must still switch, despite that missing release.
    QTest::keyClick(&form, Qt::Key_Return, Qt::AltModifier);
    EXPECT_TRUE(WaitFor([&] { return form.isFullScreen(); }));
}

TEST(FullScreenWindow, MouseMapsBackThroughTheFitAndTheTopRowsBringTheMenuBar)
{
    TWindowHarness h;
    TTideglassForm& form = h.Run("*SCENE s\n*SCENEEND\n");
    form.show();
    // Switches through the engine, not the key, so no shortcut is involved.
    form.Engine().SetFullScreen(true);
    ASSERT_TRUE(WaitFor([&] { return form.GameImgView->width() == 1920; }));
    struct Case {
        QPoint at;
        int x;
        int y;
    };
    // Each logical pixel is 2.25 device pixels wide; the bars report nothing.
    const Case cases[] = {{{467, 229}, 100, 101}, {{1679, 1079}, 639, 479}, {{100, 500}, 639, 479}};
    for (const Case& c : cases) {
        MoveMouse(form.GameImgView, c.at);
        EXPECT_EQ(form.Engine().MouseX(), c.x) << c.at.x();
        EXPECT_EQ(form.Engine().MouseY(), c.y) << c.at.y();
    }

    // Row 10 is in the top rows that call up the menu bar. The wait also needs the central widget
    // to have moved down.
    MoveMouse(form.GameImgView, {800, 10});
    ASSERT_TRUE(WaitFor([&] { return form.menuBar()->isVisible() && form.centralWidget()->y() > 0; }));
    // The bar lies over the picture; the picture stays where it was.
    EXPECT_EQ(form.GameImgView->mapTo(&form, QPoint(0, 0)), QPoint(0, 0));
    // Because the bar overlaps the picture, the command line also stays at row 1035.
    EXPECT_EQ(form.CmdEdit->mapTo(&form, QPoint(0, 0)).y(), 1035);
    // Moving back into the picture hides the bar again.
    MoveMouse(form.GameImgView, {800, 400});
    EXPECT_TRUE(WaitFor([&] { return !form.menuBar()->isVisible(); }));
}

TEST(FullScreenWindow, SettingsFileKeepsTheWindowedPlaceAndFullScreen)
{
    TWindowHarness h;
    h.WriteScript("data.tgs", "*SCENE start\n*SCENEEND\n");
    // The file uses CRLF line ends and asks for a windowed place of 300, 200 together with full
    // screen.
    h.WriteBytes("tideglass.ini", "[WINDOW]\r\nMainX=300\r\nMainY=200\r\n[MODE]\r\nFullScreen=1\r\n");
    TTideglassForm& form = h.Start();
    form.show();
    h.Tick();
    ASSERT_TRUE(WaitFor([&] { return form.isFullScreen(); }));
    // The form closes while still in full screen. The file must then hold the windowed place and
    // not the full-screen geometry.
    form.close();
    h.Close();
    // Read only after h.Close, so the harness has finished with the file.
    const TIniFile ini(h.Dir() + "tideglass.ini");
    EXPECT_EQ(ini.ReadInteger("WINDOW", "MainX", 0), 300);
    EXPECT_EQ(ini.ReadInteger("WINDOW", "MainY", 0), 200);
    EXPECT_EQ(ini.ReadInteger("MODE", "FullScreen", 0), 1);
}

TEST(FullScreenWindow, WindowPlaceDoesNotCreepFromSessionToSession)
{
    TWindowHarness h;
    h.WriteBytes("tideglass.ini", "[WINDOW]\r\nMainX=100\r\nMainY=100\r\n");
    // Two sessions share one settings file. If a session saved the frame's corner instead of the
    // place it was given, the second session would start away from 100, 100 and the file would
    // drift.
    for (int session = 0; session < 2; ++session) {
        TTideglassForm& form = h.Start();
        // As a window manager that keeps the client where the frame was
        // asked for: the frame lands above and left of the place.
        form.winId();
        form.setGeometry(QRect(QPoint(100, 100), form.size()));
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // On failure, prints where the window actually landed.
        EXPECT_TRUE(WaitFor([&] { return form.pos() == QPoint(100, 100); })) << form.x() << "," << form.y();
        h.Close();
    }
    // After both sessions the stored place is still exactly where it began.
    const TIniFile ini(h.Dir() + "tideglass.ini");
    EXPECT_EQ(ini.ReadInteger("WINDOW", "MainX", 0), 100);
    EXPECT_EQ(ini.ReadInteger("WINDOW", "MainY", 0), 100);
}

TEST(FullScreenWindow, PageUpShowsTheScrollMarksOnTheMessageFrame)
{
    TWindowHarness h;
    std::string script = "*SCENE s\n";
    // Thirty lines overflow the message frame, so Page Up has earlier lines to scroll back to.
    for (int i = 0; i < 30; ++i)
        script += "line " + std::to_string(i) + "\n";
    TTideglassForm& form = h.Run(script + ">look\nlooked\n*END\n*SCENEEND\n");
    form.show();
    // Key clicks below only reach the command line once the form is the active window.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    h.Engine().SetFullScreen(true);
    ASSERT_TRUE(WaitFor([&] { return form.isFullScreen(); }));
    QTest::keyClick(form.CmdEdit, Qt::Key_PageUp);
    QTest::keyClick(form.CmdEdit, Qt::Key_PageUp);
    const TTGGrp& grp = *h.Engine().Grp();
    const TFloatRect frame = grp.WindowLayer()->Location();
    // Each mark keeps its bitmap's unscaled width, sits flush with the frame's right edge and
    // stays inside the frame vertically.
    for (const TBitmapLayer* mark : {grp.UpMarkLayer(), grp.DownMarkLayer()}) {
        const TFloatRect at = mark->Location();
        EXPECT_TRUE(mark->Visible());
        EXPECT_EQ(at.Right - at.Left, float(mark->Bitmap().Width()));
        EXPECT_EQ(at.Right, frame.Right);
        EXPECT_TRUE(at.Top >= frame.Top && at.Bottom <= frame.Bottom);
    }
    // While paged back, the command line accepts no input.
    EXPECT_FALSE(form.CmdEdit->isEnabled());
}

TEST(ScreenCommand, TheScreenFollowsTheClientAndThePictureStaysInSight)
{
    TWindowHarness h;
    // A fresh window is larger than the game; then a game shrinks its own.
    for (const char* script :
        {"*SCENE s\n*SCREEN 320 240\n*SCENEEND\n", "*SCENE s\n*SCREEN 640 480\n*SCREEN 320 240\n*SCENEEND\n"}) {
        TTideglassForm& form = h.Run(script);
        const TTGGrp& grp = *h.Engine().Grp();
        EXPECT_EQ(form.ClientWidth(), 320) << script;
        EXPECT_EQ(grp.ScreenWidth(), 320) << script;
        EXPECT_EQ(grp.ScreenHeight(), 240) << script;
        const TFloatRect at = grp.PictureLayer()->Location();
        // The picture layer stays at the logical origin, so it stays in sight after each resize.
        EXPECT_EQ(at.Left, 0.0f) << script;
        EXPECT_EQ(at.Top, 0.0f) << script;
    }
}

TEST(FullScreenWindow, APictureLargerThanTheScreenSurvivesARoundTripAtTwiceTheSize)
{
    constexpr TColor32 Red = 0xFFFF0000;
    // One picture is as large as the 320 x 240 screen and one is twice its size. Point 100, 100
    // lies inside both.
    for (const QSize size : {QSize(320, 240), QSize(640, 480)}) {
        TWindowHarness h;
        TBitmap32 picture;
        picture.SetSize(size.width(), size.height());
        picture.Clear(Red);
        TMemoryStream bytes;
        picture.SaveToStream(bytes);
        // The bitmap is encoded into memory and written to the test folder as pic.bmp, for
        // *PICTURE pic to load.
        h.WriteBytes("pic.bmp", std::string(bytes.Bytes().begin(), bytes.Bytes().end()));
        TTideglassForm& form = h.Run("*SCENE s\n*SCREEN 320 240\n*PICTURE pic\n*SCENEEND\n");
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        h.Engine().D1Click();
        // The reference is taken once, and the checks on both sides of the round trip read through
        // it.
        const TBitmap32& shown = h.Engine().Grp()->PictureLayer()->Bitmap();
        h.Engine().SetFullScreen(true);
        ASSERT_TRUE(WaitFor([&] { return form.isFullScreen(); }));
        EXPECT_EQ(shown.PixelS(100, 100), Red) << size.width() << " in full screen";
        h.Engine().SetFullScreen(false);
        ASSERT_TRUE(WaitFor([&] { return !form.isFullScreen(); }));
        EXPECT_EQ(shown.PixelS(100, 100), Red) << size.width() << " after full screen";
    }
}
