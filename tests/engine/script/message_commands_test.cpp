// The message-window commands as scripts use them: the text area and its
// frame, colours with tags, warnings, hiding the message, its place, and
// the sub window with the hold a background script has on it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "classlib/virtual_keys.h"
#include "engine/screen/tggrp.h"
#include "engine/screen/tgmsg.h"
#include "engine/script/engine.h"
#include "graphics/bitmap32.h"
#include "graphics/color32.h"
#include "graphics/layers.h"
#include "support/engine_harness.h"

namespace {

bool AnyPixel(const TBitmap32& bitmap, TColor32 rgb)
{
    // Treats the pixels as one run of Width x Height values. The product is taken in 64 bits so it
    // cannot overflow int. Only the low 24 bits are compared, so alpha is ignored.
    const TColor32* begin = bitmap.Bits();
    const TColor32* end = begin + int64_t(bitmap.Width()) * bitmap.Height();
    return std::any_of(begin, end, [rgb](TColor32 p) { return (p & 0xFFFFFF) == (rgb & 0xFFFFFF); });
}

} // namespace

TEST(MessageCommands, MsgBoxLaysOutFrameAndRowsOrIsRefusedWithNothingCleared)
{
    struct Case {
        const char* line;
        bool refused;
        std::vector<int> layout; // left, top, right, rows, frame width and height
    };
    // A refused line leaves the window as it was made: 26, 304, 588 x 120.
    const std::vector<int> unchanged{26, 304, 614, 10, 612, 144};
    // The last three lines are refused: a size of 100000, a size of INT_MIN, and a left of
    // 2147483600, where adding the width of 100 passes INT_MAX. Each of them gives exactly one
    // error.
    const Case cases[] = {
        {"*MSGBOX 10 20 100 50", false, {10, 20, 118, 5, 132, 84}},
        {"*MSGBOX 10 20 100 50 20 1", false, {10, 20, 110, 3, 140, 100}},
        {"*MSGBOX 0 0 30 30 6 2", false, {0, 0, 30, 5, 42, 42}},
        {"*MSGBOX 0 0 100000 100000", true, unchanged},
        {"*MSGBOX 0 0 10 10 -2147483648", true, unchanged},
        {"*MSGBOX 2147483600 0 100 10", true, unchanged},
    };
    for (const Case& c : cases) {
        TEngineHarness h;
        // The four marks are drawn before *MSGBOX, so a refused box can be seen to leave this text
        // in place.
        TEngine& engine = h.Run(std::string("*SCENE s\n*MSGMODE 1\n■■■■\n") + c.line + "\n*SCENEEND\n");
        SCOPED_TRACE(c.line);
        const TTGMsg& msg = *engine.Msg();
        const TBitmap32& frame = engine.Grp()->WindowLayer()->Bitmap();
        EXPECT_EQ(h.Errors().size(), c.refused ? 1u : 0u);
        EXPECT_EQ(std::vector<int>({msg.Left(), msg.Top(), msg.Right(), msg.Rows(), frame.Width(), frame.Height()}),
            c.layout);
        // Nothing is cleared before a refusal: the text stays drawn.
        EXPECT_TRUE(!c.refused || AnyPixel(*engine.Grp()->GetTextBitmap(), Color32(255, 255, 255)));
    }
}

TEST(MessageCommands, SetColorFeedsColourTagsAndIndicesOutsideTheTableOnlyWarnAsWarnDispAllows)
{
    struct Case {
        const char* level;
        size_t warnings; // *F(hp) first used, two colour indices out of range
    };
    // Without *WARNDISP, and at 2, the three warnings appear. At 0 and at -3 they are suppressed.
    // Errors stay empty in every case.
    const Case cases[] = {{"", 3}, {"*WARNDISP 0\n", 0}, {"*WARNDISP -3\n", 0}, {"*WARNDISP 2\n", 3}};
    for (const Case& c : cases) {
        TEngineHarness h;
        TEngine& engine = h.Run(std::string("*SCENE s\n*MSGMODE 1\n") + c.level +
                                "*F(hp)=1\n*TAG 1\n*SETCOLOR 9 10 200 30\n*SETCOLOR 16 1 1 1\n*SETCOLOR -1 1 1 1\n"
                                "<COL 9>■\n*SCENEEND\n");
        SCOPED_TRACE(c.level);
        EXPECT_TRUE(h.Errors().empty());
        // The log holds one entry more than the warnings.
        EXPECT_EQ(h.Log().size(), c.warnings + 1);
        // The colour is packed as R + G * 256 + B * 65536: 10 + 51200 + 1966080 = 2017290.
        EXPECT_EQ(engine.Msg()->GetColor(9), 10 + 200 * 256 + 30 * 65536);
        // Indices 10 to 15 stay 0. The out-of-range indices 16 and -1 wrote nothing into the
        // table.
        for (int i = 10; i < 16; ++i)
            EXPECT_EQ(engine.Msg()->GetColor(i), 0) << i;
        // The last run of the newest backlog line uses index 9, and ink of that colour was drawn.
        const TTagInfoList& runs = engine.Msg()->LineRuns(engine.Msg()->Backlog().Count() - 1);
        ASSERT_GT(runs.Count(), 0);
        EXPECT_EQ(runs.GetInfo(runs.Count() - 1).ColorIndex, 9);
        EXPECT_TRUE(AnyPixel(*engine.Grp()->GetTextBitmap(), Color32(10, 200, 30)));
    }
}

TEST(MessageCommands, RowsShownStayOnTheTextLayerWhenTheScreenGrows)
{
    const std::string lines = "*SCENE s\n*MSGMODE 1\n■■■■\nthe second row\n";
    for (const char* grow : {"*SCALE 300\n", "*SCREEN 800 600\n"}) {
        SCOPED_TRACE(grow);
        TEngineHarness before;
        TEngineHarness after;
        const TBitmap32& shown = *before.Run(lines + "*SCENEEND\n").Grp()->GetTextBitmap();
        const TBitmap32& grown = *after.Run(lines + grow + "*SCENEEND\n").Grp()->GetTextBitmap();
        ASSERT_GT(grown.Width(), shown.Width());
        ASSERT_TRUE(AnyPixel(shown, Color32(255, 255, 255)));
        int differing = 0;
        for (int y = 0; y < shown.Height(); ++y)
            differing += !std::equal(shown.ScanLine(y), shown.ScanLine(y) + shown.Width(), grown.ScanLine(y));
        EXPECT_EQ(differing, 0);
    }
}

TEST(MessageCommands, MsgDispHidesTheMessageAndTabHidingUntilShownAgain)
{
    // With *MSGMODE 1 the message is on the game screen and its visibility is the message object's
    // own. With 0 it is the host's message window.
    for (const bool inGame : {true, false}) {
        TEngineHarness h;
        TEngine& engine = h.Run(std::string("*SCENE s\n*MSGMODE ") + (inGame ? "1" : "0") +
                                "\n*MSGDISP 0\n>show\n*MSGDISP 1\n*END\n*SCENEEND\n");
        SCOPED_TRACE(inGame);
        const auto shown = [&] { return inGame ? engine.Msg()->GetVisible() : h.Host.MessageWindowShown; };
        EXPECT_FALSE(shown());
        // Only the message on the game screen reports MsgHidden.
        EXPECT_EQ(engine.MsgHidden(), inGame);
        // A Tab press and release does not reveal a message hidden by *MSGDISP 0.
        engine.ApplicationEvents1Message(true, VK_TAB);
        engine.ApplicationEvents1Message(false, VK_TAB);
        EXPECT_FALSE(shown());
        // The "show" command runs *MSGDISP 1 and shows the message again.
        engine.SubmitCommand("show");
        h.Settle();
        EXPECT_TRUE(shown());
        EXPECT_FALSE(engine.MsgHidden());
        // Tab held down hides only the message on the game screen, and its release shows it again.
        engine.ApplicationEvents1Message(true, VK_TAB);
        EXPECT_EQ(engine.MsgHidden(), inGame);
        engine.ApplicationEvents1Message(false, VK_TAB);
        EXPECT_TRUE(shown());
    }
}

TEST(MessageCommands, MsgModeInFullScreenOnlyChoosesThePlaceItEndsWith)
{
    struct Case {
        const char* lines;
        bool inGame;
    };
    // In full screen the message is always on the game screen. A *MSGMODE given there only takes
    // effect once full screen ends: 0 then gives false, and 1 gives true.
    const Case cases[] = {{"*MSGMODE 1\n", true}, {"*MSGMODE 1\n*MSGMODE 0\n", false},
        {"*FULLSCREEN 1\n*MSGMODE 0\n", true}, {"*FULLSCREEN 1\n*MSGMODE 0\n*FULLSCREEN 0\n", false},
        {"*MSGMODE 0\n*FULLSCREEN 1\n*MSGMODE 1\n*FULLSCREEN 0\n", true}};
    for (const Case& c : cases) {
        TEngineHarness h;
        TEngine& engine = h.Run(std::string("*SCENE s\n") + c.lines + "*SCENEEND\n");
        EXPECT_EQ(engine.MsgInGame(), c.inGame) << c.lines;
        EXPECT_EQ(h.Host.MessageOnGameScreen, c.inGame) << c.lines;
    }
}

TEST(MessageCommands, SubWinShowPlacesRelativeToTheMainWindowOutsideFullScreen)
{
    struct Case {
        const char* lines;
        bool shown;
        TWindowBounds place;
    };
    // The fake's main window stands at 100, 50; the sub window at 252, 313
    // with 201 x 149.
    const Case cases[] = {
        {"*SUBWINSHOW 1\n", true, {252, 313, 201, 149}},
        {"*SUBWINSHOW 1 10\n", true, {252, 313, 201, 149}},
        {"*SUBWINSHOW 1 10 20 300\n", true, {110, 70, 201, 149}},
        {"*SUBWINSHOW 1 10 20 300 200\n", true, {110, 70, 300, 200}},
        {"*SUBWINSHOW 1 10 20 300 200\n*SUBWINSHOW 0 0 0 5 5\n", false, {110, 70, 300, 200}},
        {"*FULLSCREEN 1\n*SUBWINSHOW 1 10 20 300 200\n", true, {10, 20, 300, 200}},
    };
    for (const Case& c : cases) {
        TEngineHarness h;
        // The title is stored in Shift-JIS and converted back to UTF-8 for the check. *SUBWINTOP 0
        // leaves the sub window off top.
        h.Run(std::string("*SCENE s\n") + c.lines + "*SUBWINTITLE 'メモ'\n*SUBWINTOP 0\n*SCENEEND\n");
        SCOPED_TRACE(c.lines);
        EXPECT_TRUE(h.Errors().empty());
        EXPECT_EQ(h.Host.SubShown, c.shown);
        EXPECT_TRUE(h.Host.SubPlace == c.place);
        EXPECT_EQ(sjis::ToUtf8(h.Host.SubTitle), "メモ");
        EXPECT_FALSE(h.Host.SubOnTop);
    }
}

TEST(MessageCommands, StoppingTheBackgroundReleasesItsHoldOnTheSubWindow)
{
    struct Case {
        const char* stopper;
        bool subKept; // a load empties the sub window
    };
    // Each way of stopping the background. A load restores slot 1, saved before the sub window had
    // any lines, so the sub window ends empty.
    const Case cases[] = {{"*BGSTOP", true}, {"*BGRETURN back", true}, {"*LOAD 1", false}};
    for (const auto& [stopper, subKept] : cases) {
        TEngineHarness h;
        TEngine& engine = h.Run(std::string("*SCENE s\n*SAVE 1\n*BGEXEC bg 100\n>go\nafter\n*END\n*LABEL back\n*END\n"
                                            "*SCENEEND\n*SCENE b\n*LABEL bg\n*SUBWINSTART\nto the sub window\n") +
                                stopper + "\n*SCENEEND\n");
        SCOPED_TRACE(stopper);
        // 250 ms lets the background, started with 100, run at least once. Its *SUBWINSTART line
        // goes to the sub window and then the stopper runs.
        h.Advance(250);
        h.Settle();
        EXPECT_TRUE(h.Errors().empty());
        EXPECT_FALSE(engine.BgRunning());
        EXPECT_EQ(engine.SubWinHolder(), TSubWinHolder::None);
        EXPECT_EQ(engine.SubWinMode(), 0);
        EXPECT_EQ(h.Host.Sub.Lines().size(), subKept ? 1u : 0u);
        const std::vector<std::string> log = h.Log();
        // The background's text went to the sub window, never to the log.
        EXPECT_EQ(std::count(log.begin(), log.end(), "to the sub window"), 0);
        // The main script's command wait still answers "go" afterwards.
        engine.SubmitCommand("go");
        h.Settle();
        EXPECT_EQ(h.LastLog(), "after");
    }
}

TEST(MessageCommands, LoadEndsTheHoldOfABackgroundThatGoesOnElsewhere)
{
    TEngineHarness h;
    // The quiet background is started before *SAVE 1, so loading slot 1 brings it back. The
    // background still runs, but the hold of the one that loaded is gone.
    TEngine& engine = h.Run("*SCENE s\n*BGEXEC quiet 100\n*SAVE 1\n*BGEXEC bg 100\n>go\nafter\n*END\n*SCENEEND\n"
                            "*SCENE b\n*LABEL quiet\n*END\n*LABEL bg\n*SUBWINSTART\n*LOAD 1\n*SCENEEND\n");
    h.Advance(250);
    h.Settle();
    EXPECT_TRUE(h.Errors().empty());
    EXPECT_TRUE(engine.BgRunning());
    EXPECT_EQ(engine.SubWinHolder(), TSubWinHolder::None);
    engine.SubmitCommand("go");
    h.Settle();
    EXPECT_EQ(h.LastLog(), "after");
}

TEST(MessageCommands, TypedCommandWaitsForTheBackgroundsHoldAndRunsWhenItEnds)
{
    // The background takes the sub window in one run and lets it go in its
    // next; a command typed in between is answered after that.
    TEngineHarness h;
    TEngine& engine = h.Run("*SCENE s\n*BGEXEC bg 100\n>go\nreply\n*END\n*SCENEEND\n"
                            "*SCENE b\n*LABEL bg\n*IF F(1)=1 second\n*F(1)=1\n*SUBWINSTART\nheld\n*END\n"
                            "*LABEL second\n*SUBWINEND\nreleased\n*BGSTOP\n*END\n*SCENEEND\n");
    // The first run at 100 ms takes the sub window.
    h.Advance(100);
    ASSERT_EQ(engine.SubWinHolder(), TSubWinHolder::Background);
    engine.SubmitCommand("go");
    // At 199 ms the second run has not happened, so "go" waits in esRun with input shut.
    h.Advance(99);
    EXPECT_EQ(h.State(), esRun);
    // No second command may take the place of the one that waits.
    EXPECT_FALSE(engine.InputEnabled());
    const std::vector<std::string> waiting = h.Log();
    EXPECT_EQ(std::count(waiting.begin(), waiting.end(), "reply"), 0);
    // Passing 200 ms lets the second run release the hold. Only then does the waiting command run,
    // so "released" comes before "reply".
    h.Advance(2);
    EXPECT_EQ(engine.SubWinHolder(), TSubWinHolder::None);
    EXPECT_EQ(h.State(), esCommandWait);
    EXPECT_TRUE(engine.InputEnabled());
    EXPECT_TRUE(h.Errors().empty());
    const std::vector<std::string> log = h.Log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()), (std::vector<std::string>{"released", "reply"}));
}

TEST(MessageCommands, LinePitchIsAtLeastOnePixel)
{
    // The lowest inked pixel row of the text; four rows one pixel apart end
    // three rows below a single one.
    const auto inkBottom = [](const TBitmap32& b) {
        // Scans rows from the bottom up and returns the first row holding any non-zero pixel, or
        // -1 for a blank bitmap.
        for (int y = b.Height() - 1; y >= 0; --y)
            for (int x = 0; x < b.Width(); ++x)
                if (b.Pixel(x, y) != 0)
                    return y;
        return -1;
    };
    // Rates of 0 and below are included, to show the pitch is held at one pixel.
    for (const char* rate : {"8", "1", "0", "-50"}) {
        SCOPED_TRACE(rate);
        int bottoms[2] = {};
        for (int lines : {1, 4}) {
            TEngineHarness h;
            std::string script = std::string("*SCENE s\n*MSGMODE 1\n*FHEIGHTRATE ") + rate + "\n";
            for (int i = 0; i < lines; ++i)
                script += "■\n";
            TEngine& engine = h.Run(script + "*SCENEEND\n");
            EXPECT_TRUE(h.Errors().empty());
            // Index 0 holds the bottom for one line and index 1 the bottom for four lines.
            bottoms[lines == 4] = inkBottom(*engine.Grp()->GetTextBitmap());
        }
        // A positive bottom proves the single line left ink.
        EXPECT_GT(bottoms[0], 0);
        EXPECT_EQ(bottoms[1] - bottoms[0], 3);
    }
}
