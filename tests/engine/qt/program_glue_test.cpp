// What the engine program relies on around its main window: the start-up
// switches and marker, the file association, open requests from other
// programs, the open dialog's filter and where the settings file goes.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <functional>

#include "engine/qt/program_start.h"
#include "platform/file_association.h"
#include "platform/instance_atom.h"
#include "platform/open_dialog.h"
#include "platform/open_request.h"
#include "platform/runtime_paths.h"
#include "support/app/window_harness.h"
#include "support/test_folder.h"

namespace {

// Lets the event loop deliver socket traffic until `done` holds, for at
// most `ms` milliseconds.
bool ProcessEventsUntil(const std::function<bool()>& done, int ms = 5000)
{
    // Pumps the event loop, at most 50 ms per call, until `done` holds or `ms` has passed. Socket
    // data is only handed on while events are processed. The last `done` is the result.
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

} // namespace

TEST(ProgramStart, SwitchesAreComparedExactlyAndUninstallComesFirst)
{
    using A = TStartAction;
    // Every case here is decided by the first argument alone. Only an exact "-u" or "-i" counts,
    // so upper case, a combined "-iu" and a switch after a file name all run the engine.
    const std::vector<std::pair<std::vector<std::string>, A>> cases = {
        {{}, A::Run},
        {{"-u"}, A::Unregister},
        {{"-i"}, A::Register},
        {{"-U"}, A::Run},
        {{"-I"}, A::Run},
        {{"-u", "-i"}, A::Unregister},
        {{"-i", "-u"}, A::Register},
        {{"-iu"}, A::Run},
        {{"game.tgs", "-u"}, A::Run},
    };
    for (const auto& [args, action] : cases)
        EXPECT_EQ(ChooseStartAction(args), action) << (args.empty() ? "" : args[0]);
}

TEST(ProgramStart, MarkerFoundIsTakenAwayAndTheStartGoesOn)
{
    TTestFolder h; // a runtime folder of its own
    TInstanceAtom atom("tgtest");
    // No marker exists yet, so claiming adds it.
    EXPECT_FALSE(atom.Find());
    EXPECT_TRUE(ClaimStartUpMarker(atom));
    EXPECT_TRUE(atom.Find());
    // A second engine finds it, removes it and starts.
    TInstanceAtom second("tgtest");
    // A second claimant finds the marker, removes it and is still allowed to start.
    EXPECT_TRUE(ClaimStartUpMarker(second));
    EXPECT_FALSE(atom.Find());
    // Deleting a marker that is no longer there leaves it absent.
    atom.Delete();
    EXPECT_FALSE(atom.Find());
}

TEST(ProgramStart, MarkerThatCannotBeAddedStopsTheStart)
{
    TTestFolder h;
    const std::string runtime = RuntimeFolder();
    QDir(QString::fromStdString(runtime)).mkdir("locked");
    // Points the runtime folder at a directory whose owner may only read and enter it, so adding
    // the marker should fail.
    setenv("XDG_RUNTIME_DIR", (runtime + "/locked").c_str(), 1);
    QFile::setPermissions(QString::fromStdString(runtime + "/locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    TInstanceAtom atom("tgtest");
    // When Add succeeds anyway, the test cleans up and is skipped instead of failing.
    if (atom.Add()) { // running with rights that ignore the folder's mode
        atom.Delete();
        GTEST_SKIP();
    }
    EXPECT_FALSE(ClaimStartUpMarker(atom));
}

TEST(FileAssociation, IsWrittenOnceAndRemovedWhole)
{
    TTestFolder h;
    EXPECT_FALSE(assoc::IsRegistered());
    // The path contains a space, so the command written for it must quote it.
    EXPECT_TRUE(assoc::Register("/opt/my games/tideglass"));
    EXPECT_TRUE(assoc::IsRegistered());
    // The program is quoted and followed by %f, the placeholder that takes the opened file.
    EXPECT_EQ(assoc::OpenCommand(), "\"/opt/my games/tideglass\" %f");
    // A second registration leaves what is there.
    EXPECT_FALSE(assoc::Register("/elsewhere/tideglass"));
    EXPECT_EQ(assoc::OpenCommand(), "\"/opt/my games/tideglass\" %f");
    QFile package(QString::fromStdString(assoc::MimePackagePath()));
    ASSERT_TRUE(package.open(QIODevice::ReadOnly));
    const QByteArray text = package.readAll();
    // The MIME package names both file patterns.
    EXPECT_TRUE(text.contains("*.tgs"));
    EXPECT_TRUE(text.contains("*.tgp"));
    package.close();
    // Unregistering removes the desktop entry file, and the command reads back empty.
    assoc::Unregister();
    EXPECT_FALSE(assoc::IsRegistered());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(assoc::DesktopEntryPath())));
    EXPECT_EQ(assoc::OpenCommand(), "");
}

TEST(FileAssociation, ExecArgumentsAreQuotedForTheDesktop)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/usr/bin/tideglass", "\"/usr/bin/tideglass\""},
        {"/a b/c", "\"/a b/c\""},
        {"/a\"b", "\"/a\\\\\"b\""},
        {"/a$b`c", "\"/a\\\\$b\\\\`c\""},
        {"/a\\b", "\"/a\\\\\\\\b\""},
        {"/100%/x", "\"/100%%/x\""},
    };
    for (const auto& [path, quoted] : cases)
        EXPECT_EQ(assoc::QuoteExecArgument(path), quoted) << path;
}

TEST(OpenRequests, NameArrivesWithAtMost255Bytes)
{
    TTestFolder h;
    TOpenRequestServer server("tgtest");
    ASSERT_TRUE(server.Listen());
    std::vector<std::string> received;
    server.OnRequest = [&received](const std::string& name) { received.push_back(name); };
    // A UTF-8 name arrives byte for byte.
    ASSERT_TRUE(TOpenRequestServer::Send("tgtest", "/games/冒険.tgs"));
    // A 400-byte name arrives cut to its first 255 bytes.
    ASSERT_TRUE(TOpenRequestServer::Send("tgtest", std::string(400, 'x')));
    ASSERT_TRUE(ProcessEventsUntil([&received] { return received.size() == 2; }));
    EXPECT_EQ(received[0], "/games/冒険.tgs");
    EXPECT_EQ(received[1], std::string(255, 'x'));
    // Clears the callback before `received`, which it captures by reference, goes out of scope.
    server.OnRequest = nullptr;
}

TEST(OpenRequests, SecondServerLeavesTheNameToTheFirst)
{
    TTestFolder h;
    TOpenRequestServer first("tgtest");
    ASSERT_TRUE(first.Listen());
    TOpenRequestServer second("tgtest");
    // While the first server holds "tgtest", a second Listen on the same name fails.
    EXPECT_FALSE(second.Listen());
}

TEST(OpenRequests, ReachTheEngine)
{
    TWindowHarness h;
    TTideglassForm& form = h.Run("*SCENE s\nfirst\n*SCENEEND\n");
    h.WriteScript("sent.tgs", "*SCENE s\nsent\n*SCENEEND\n");
    TOpenRequestServer server("tgtest");
    ASSERT_TRUE(server.Listen());
    // Hands each received name to the engine as an open request.
    server.OnRequest = [&form](const std::string& name) { form.Engine().WMCopyData(name); };
    ASSERT_TRUE(TOpenRequestServer::Send("tgtest", h.Dir() + "sent.tgs"));
    // The request puts the engine in esOpenThenBack. The following Tick and Settle run the sent
    // script, whose line "sent" becomes the last log entry.
    ASSERT_TRUE(ProcessEventsUntil([&form] { return form.Engine().State() == esOpenThenBack; }));
    h.Tick();
    h.Settle();
    EXPECT_EQ(h.LastLog(), "sent");
    server.OnRequest = nullptr;
}

TEST(OpenDialog, FilterBecomesQtNotationWithUpperCaseNames)
{
    // Pairs are separated by '|'. Each pattern list separated by ';' becomes a list separated by
    // spaces, with an upper-case copy after each pattern, and the filters are joined by ";;". A
    // description that already ends in parentheses is kept as it is.
    EXPECT_EQ(TOpenDialog::QtFilter("Scripts(*.tgs)|*.tgs|All(*.tgp;*.tgs)|*.tgp;*.tgs"),
        "Scripts(*.tgs *.TGS);;All(*.tgp *.TGP *.tgs *.TGS)");
    // A description without parentheses gets " (patterns)" appended.
    EXPECT_EQ(TOpenDialog::QtFilter("Plain|*.x"), "Plain (*.x *.X)");
}

TEST(SettingsFile, LiesBesideTheProgramOrInTheConfigFolder)
{
    TTestFolder h;
    const std::string dir = h.Dir();
    const std::string config = std::string(getenv("XDG_CONFIG_HOME")) + "/tideglass/tideglass.ini";
    // A writable folder and no install flag: the file sits beside the program and takes the
    // program's name plus ".ini".
    EXPECT_EQ(SettingsFilePath(dir + "tideglass", false), dir + "tideglass.ini");
    // A place that cannot be written (here: one that does not exist).
    EXPECT_EQ(SettingsFilePath(dir + "gone/tideglass", false), config);
    // An installed engine, in a folder it could write or not.
    EXPECT_EQ(SettingsFilePath(dir + "tideglass", true), config);
    EXPECT_EQ(SettingsFilePath(dir + "gone/tideglass", true), config);
}
