// *SAVE and *LOAD through the engine: the saves of every version as the
// player gets them back, the questions and failure messages, where saves
// go, and the loads that a subroutine, the background script or an event
// label must not undo.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

#include "base/sjis.h"
#include "base/streams.h"
#include "classlib/bitmap.h"
#include "classlib/message_flags.h"
#include "engine/screen/tggrp.h"
#include "engine/screen/tgmsg.h"
#include "engine/script/engine.h"
#include "formats/save/save_file.h"
#include "engine/script/variables.h"
#include "formats/save/save_corpus.h"
#include "support/engine_harness.h"
#include "support/engine_probe.h"
#include "read_only_path.h"

namespace fs = std::filesystem;

namespace {

// Turns a corpus JSON string from UTF-8 into Shift-JIS with sjis::FromUtf8, so expected names and
// strings compare byte for byte with what the engine holds.
std::string Sj(const QJsonValue& v)
{
    return sjis::FromUtf8(v.toString().toStdString());
}

// A standard MIDI file: the demo's beach song.
std::string Song()
{
    // Read from the source tree rather than the harness folder; callers copy the bytes into each
    // game folder as the song the saves name.
    const std::vector<uint8_t> bytes = ReadFileBytes(TG_SOURCE_DIR "/examples/demo/bgm/beach.mid");
    return {bytes.begin(), bytes.end()};
}

// Returns the whole file byte for byte. It serves for scripts and binary saves alike, and for
// comparing a save's contents with the "old" marker the overwrite cases write.
std::string FileText(const std::string& path)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Substring match over every line the harness logged, both sides UTF-8. It returns true at the
// first hit and false for an empty log.
bool LogHas(const TEngineHarness& h, const std::string& utf8)
{
    for (const std::string& line : h.Log())
        if (line.find(utf8) != std::string::npos)
            return true;
    return false;
}

// Looks only at the text of message boxes the host recorded, not their captions. Used to prove a
// warning box did not appear.
bool BoxShown(const TEngineHarness& h, const std::string& utf8)
{
    for (const auto& box : h.Host.Boxes)
        if (box.Text.find(utf8) != std::string::npos)
            return true;
    return false;
}

// An empty row array means the saved picture was empty, so the bitmap must be empty too.
void ExpectPixels(const TBitmap32& picture, const QJsonArray& rows, const std::string& what)
{
    if (rows.isEmpty()) {
        EXPECT_TRUE(picture.Empty()) << what;
        return;
    }
    // ASSERT stops the helper before the loops index rows or columns that do not exist. The width
    // comes from row 0, so every row is taken to be as wide as the first.
    ASSERT_EQ(picture.Height(), rows.size()) << what;
    ASSERT_EQ(picture.Width(), rows[0].toArray().size()) << what;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            EXPECT_EQ(picture.Pixel(x, y), uint32_t(rows[y].toArray()[x].toInteger())) << what << " " << x << "," << y;
}

// Files of the folder whose name begins with `prefix`: the save and any
// temporary beside it.
int FilesStartingWith(const std::string& dir, const std::string& prefix)
{
    int count = 0;
    // starts_with gives a bool that adds 0 or 1. For example, "main1.sav" plus a leftover
    // "main1.sav.tmp" would count 2 for prefix "main1".
    for (const auto& entry : fs::directory_iterator(dir))
        count += entry.path().filename().string().starts_with(prefix);
    return count;
}

// The corpus script as "game.tgs" (whose checksum the saves hold), `save`
// as game1.sav and the MIDI file the saves play. Its scenes end without
// *SCENEEND, which the pattern scan reports (halting the game), and it holds
// no *LOAD line: the tests load by hand.
TEngine& OpenCorpusGame(
    TEngineHarness& h, const std::vector<uint8_t>& save, const std::string& script = FileText(CorpusPath("game.tgs")))
{
    // The default argument reads the corpus script afresh on each call. A caller passes an edited
    // copy to break the checksum.
    h.WriteBytes("game.tgs", script);
    // Saves are named after the script's stem plus the number, as main-1.sav and main4.sav show
    // below, so *LOAD 1 in game.tgs reads game1.sav.
    h.WriteBytes("game1.sav", std::string(save.begin(), save.end()));
    h.WriteBytes("theme.mid", Song());
    TEngine& engine = h.Open("game.tgs");
    // Settle lets the opened script run until it waits, so the caller's load starts from a resting
    // engine.
    h.Settle();
    return engine;
}

// Everything the player gets back from a corpus save, by what its version holds.
void ExpectCorpusGame(TEngineHarness& h, const QJsonObject& e, bool itemsSaved = true)
{
    // Only the background check depends on the version; every other field is compared for all
    // versions.
    const int version = e["version"].toInt();
    TEngine& engine = h.Engine();
    const QJsonObject labels = e["labels"].toObject();
    EXPECT_EQ(h.State(), esCommandWait);
    // The script is unchanged, so its checksum matches the save and no update warning may appear.
    EXPECT_FALSE(BoxShown(h, "シナリオが更新されています"));

    const QJsonObject flags = e["flags"].toObject();
    const QJsonObject flagNames = e["flag_names"].toObject();
    // Flag and string values and names are compared for every slot, keyed in the JSON by the
    // decimal index.
    for (int i = 0; i < SaveFlagCount; ++i) {
        const TFlagRec& flag = *engine.Flags().GetItem(i);
        EXPECT_EQ(flag.Value, int32_t(flags[QString::number(i)].toInteger())) << "flag " << i;
        EXPECT_EQ(flag.Name, Sj(flagNames[QString::number(i)])) << "flag name " << i;
    }
    const QJsonObject strings = e["strings"].toObject();
    const QJsonObject stringNames = e["string_names"].toObject();
    for (int i = 0; i < SaveStringCount; ++i) {
        EXPECT_EQ(engine.SVars().GetItem(i)->Value, Sj(strings[QString::number(i)])) << "string " << i;
        EXPECT_EQ(engine.SVars().GetItem(i)->Name, Sj(stringNames[QString::number(i)])) << "string name " << i;
    }
    // The corpus script declares no items, and its saves hold five.
    EXPECT_EQ(LogHas(h, "セーブデータのアイテム数が不一致です。"), itemsSaved);

    // labels maps a name to [line, scene]. A scene the script lacks leaves scene 1 and must log
    // that the label was not found.
    const QJsonValue scene = labels[e["scene"].toString()];
    EXPECT_EQ(engine.MainContext().Scene, scene.isArray() ? scene.toArray()[1].toInt() : 1);
    EXPECT_EQ(LogHas(h, "ラベル" + e["scene"].toString().toStdString() + "が発見できませんでした"), !scene.isArray());
    std::vector<std::pair<int, int>> stack, saved;
    // Return points are compared in stack order as (SceneLine, ReturnLine) pairs.
    for (int i = 0; i < engine.MainContext().Stack.Count(); ++i)
        stack.emplace_back(
            engine.MainContext().Stack.GetItem(i).SceneLine, engine.MainContext().Stack.GetItem(i).ReturnLine);
    for (const auto& p : e["stack"].toArray())
        saved.emplace_back(p.toArray()[0].toInt(), p.toArray()[1].toInt());
    EXPECT_EQ(stack, saved);

    ExpectPixels(engine.Grp()->GetPicture(), e["screen"].toArray(), "screen");
    std::vector<std::string> keywords;
    for (const auto& k : e["keywords"].toArray())
        keywords.push_back(Sj(k));
    // Keywords come back in saved order.
    EXPECT_EQ(h.Engine().GameState().Keywords(), keywords);

    if (version >= 6) {
        const QJsonArray bg = e["background"].toArray();
        const QJsonValue label = labels[bg[0].toString()];
        // The background runs after a load only when the save had it running and its label still
        // exists. It then restarts at the label's own line, not where it was.
        EXPECT_EQ(engine.BgRunning(), bg[1].toInt() != 0 && label.isArray());
        if (engine.BgRunning()) {
            EXPECT_EQ(engine.BgLabelLine(), label.toArray()[0].toInt());
            EXPECT_EQ(engine.BgContext().Line, label.toArray()[0].toInt());
        }
    }
    for (const auto& v : e["buffers"].toArray()) {
        const QJsonObject b = v.toObject();
        const int n = b["number"].toInt();
        // Each saved buffer must be marked in use again, and a transparent one comes back in blend
        // mode.
        EXPECT_TRUE(engine.Grp()->GetBufferUsed(n)) << "buffer " << n;
        EXPECT_EQ(engine.Grp()->GetBuffer(n).DrawMode(), b["transparent"].toBool() ? dmBlend : dmOpaque);
        ExpectPixels(engine.Grp()->GetBuffer(n), b["pixels"].toArray(), "buffer " + std::to_string(n));
    }
    const QJsonArray colors = e["colors"].toArray();
    for (int i = 0; i < colors.size(); ++i)
        EXPECT_EQ(engine.Msg()->GetColor(i), colors[i].toInteger()) << "colour " << i;
    for (const auto& m : e["macros"].toArray())
        EXPECT_EQ(h.Engine().GameState().KeyMacros().GetText(uint16_t(m.toArray()[0].toInt())), Sj(m.toArray()[1]));

    // Only looping music comes back, and only MIDI without the library.
    const QJsonObject music = e["music"].toObject();
    const std::string name = music["name"].toString().toStdString();
    // For example, a looping "x.ogg" that was playing expects nothing playing and an empty name.
    const bool playing = music["playing"].toBool() && music["loop"].toBool() && name.ends_with(".mid");
    EXPECT_EQ(engine.BgmPlaying(), playing);
    EXPECT_EQ(engine.BgmName(), playing ? name : "");
}

} // namespace

TEST(SaveCorpusLoad, EveryVersionComesBackThroughLoad)
{
    // One fresh harness per version, so nothing from an earlier version's load leaks into the
    // next.
    for (int version = 1; version <= 10; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        TEngineHarness h;
        OpenCorpusGame(h, CorpusBytes(CorpusSave(version)));
        TEngineProbe probe(h.Engine());
        // Return points of the game that is left: saves from version 9 on
        // keep none, older ones put their own in place.
        probe.Main().Stack.Push(99, 99);
        // Load returns whether the command went through; the detailed checks below mean nothing if
        // it did not.
        ASSERT_TRUE(probe.Load("*LOAD 1"));
        ExpectCorpusGame(h, CorpusExpected(version));
    }
}

TEST(SaveCorpusLoad, SaveOfALoadedGameLoadsTheSameGame)
{
    TEngineHarness first;
    OpenCorpusGame(first, CorpusBytes(CorpusSave(10)));
    // The third argument 1 skips the overwrite question, so the save is written without a box.
    TEngineProbe(first.Engine()).Load("*LOAD 1");
    TEngineProbe(first.Engine()).Save("*SAVE 2 0 1");

    TEngineHarness second;
    // The file written as game2.sav goes in as game1.sav, so the same *LOAD 1 reads the re-saved
    // game.
    OpenCorpusGame(second, ReadFileBytes(first.Dir() + "game2.sav"));
    ASSERT_TRUE(TEngineProbe(second.Engine()).Load("*LOAD 1"));
    // The re-saved game holds the items this script declares, which is none, so no item-count
    // warning is expected this time.
    ExpectCorpusGame(second, CorpusExpected(10), false);
}

TEST(SaveCorpusLoad, EditedScriptIsReportedAndTheGameStillLoads)
{
    TEngineHarness h;
    std::string script = FileText(CorpusPath("game.tgs"));
    // Replaces the '.' after "Welcome" with '!': a one-byte change that alters the script's
    // checksum but no labels or lines.
    script[script.find("Welcome.") + 7] = '!';
    OpenCorpusGame(h, CorpusBytes(CorpusSave(10)), script);
    ASSERT_TRUE(TEngineProbe(h.Engine()).Load("*LOAD 1"));
    ASSERT_EQ(h.Host.Boxes.size(), 1u);
    EXPECT_EQ(h.Host.Boxes[0].Text, "シナリオが更新されています！正しくゲームが進行しない可能性があります。");
    // The box is shown, yet the load still completes, as the flag check below shows.
    EXPECT_TRUE(h.Host.Boxes[0].Halted);
    EXPECT_EQ(h.Flag(16383), 10000);
}

TEST(SaveCommand, OverwriteIsAskedUnlessNoConfirmIsSet)
{
    struct {
        const char* existing;
        const char* line;
        int answer;
        bool asked;
        bool written;
    } cases[] = {
        {"main1.sav", "*SAVE 1", IDNO, true, false},
        {"main1.sav", "*SAVE 1", IDYES, true, true},
        {"MAIN1.SAV", "*SAVE 1 0", IDNO, true, false},
        {"main1.sav", "*SAVE 1 0 1", IDNO, false, true},
        {"main2.sav", "*SAVE 1", IDNO, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.existing) + " " + c.line);
        TEngineHarness h;
        h.WriteBytes(c.existing, "old");
        h.Host.BoxAnswer = c.answer;
        // The "after" line proves the script goes on whatever the answer was.
        h.Run(std::string("*SCENE s\n") + c.line + "\nafter\n*SCENEEND\n");
        ASSERT_EQ(h.Host.Boxes.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(h.Host.Boxes[0].Caption, "選択");
            EXPECT_EQ(h.Host.Boxes[0].Text, "セーブデータが存在します。上書きしてもよろしいですか？");
            EXPECT_FALSE(h.Host.Boxes[0].Halted);
        }
        // A save of another letter case is the same save and is written over.
        const std::string saved = c.existing == std::string("main2.sav") ? "main1.sav" : c.existing;
        // A written save no longer holds the "old" marker.
        EXPECT_EQ(FileText(h.Dir() + saved) != "old", c.written);
        // Exactly one file across both letter cases: no second file beside the differently cased
        // one, and no temporary left over.
        EXPECT_EQ(FilesStartingWith(h.Dir(), "main1") + FilesStartingWith(h.Dir(), "MAIN1"), 1);
        EXPECT_EQ(h.LastLog(), "after");
    }
}

TEST(SaveCommand, SaveShippedInAReadOnlyGameIsNeitherAskedAboutNorWrittenOver)
{
    TEngineHarness h;
    h.MakeFolder("game");
    // Two identical saves: the first must not ask because the shipped file is not the player's,
    // and the second meets the player's own save.
    h.WriteScript("game/main.tgs", "*SCENE s\n*SAVE 1\n*SAVE 1\nafter\n*SCENEEND\n");
    h.WriteBytes("game/main1.sav", "shipped");
    // The folder is made read-only only while `folder` lives, and only if the permission can be
    // set at all.
    const TReadOnlyPath folder(h.Dir() + "game", 0555);
    if (!folder.ReadOnly())
        GTEST_SKIP() << "the game folder cannot be made read-only here";
    // The answer to the second save's question is no, so the player's own first save must survive
    // unchanged.
    h.Host.BoxAnswer = IDNO;
    h.Open("game/main.tgs");
    h.Settle();

    // The first save is the player's own, in the per-user folder; only the
    // second, which would write over it, asks.
    ASSERT_EQ(h.Host.Boxes.size(), 1u);
    EXPECT_EQ(h.Host.Boxes[0].Text, "セーブデータが存在します。上書きしてもよろしいですか？");
    EXPECT_EQ(FileText(h.Dir() + "game/main1.sav"), "shipped");
    int own = 0;
    for (const auto& entry : fs::recursive_directory_iterator(h.Dir() + ".XDG_DATA_HOME/tideglass/saves"))
        own += entry.path().filename() == "main1.sav" && FileText(entry.path().string()).starts_with("TGS");
    EXPECT_EQ(own, 1);
    EXPECT_EQ(h.LastLog(), "after");
}

TEST(SaveCommand, FailedWriteShowsTheMessageKeepsTheOldFileAndGoesOn)
{
    struct {
        const char* name;
        const char* line;
        bool diskFull;
    } cases[] = {
        // Neither the program's "save" folder nor the per-user data folder
        // can be made.
        {"nowhere", "*SAVE 3 1", false},
        // The disk fills up half way through the file.
        {"disk full", "*SAVE 1 0 1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TEngineHarness h;
        h.WriteBytes("main1.sav", "old save");
        // An ordinary file called "file": pointing XDG_DATA_HOME beneath it makes the per-user
        // folder impossible to create.
        h.WriteBytes("file", "");
        setenv("XDG_DATA_HOME", (h.Dir() + "file/data").c_str(), 1);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        // With SIGXFSZ ignored, going over the file-size limit makes the write fail with an error
        // instead of ending the test process.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        h.WriteScript("main.tgs", std::string("*SCENE s\n") + c.line + "\nafter\n*SCENEEND\n");
        h.Open("main.tgs");
        // The limit is set only after Open, so reading the script is not affected. It is set to
        // 100 bytes, well short of a save, so the write breaks part way.
        if (c.diskFull) {
            rlimit small = old;
            small.rlim_cur = 100;
            setrlimit(RLIMIT_FSIZE, &small);
        }
        h.Settle();
        // Limit and handler are restored before the assertions, so a failed ASSERT cannot leave
        // them in place for later tests.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        ASSERT_EQ(h.Host.Boxes.size(), 1u);
        // The message names the full path of the save it could not create.
        EXPECT_TRUE(h.Host.Boxes[0].Text.starts_with("セーブデータ" + h.Dir())) << h.Host.Boxes[0].Text;
        EXPECT_TRUE(h.Host.Boxes[0].Text.ends_with(".savが作成できませんでした")) << h.Host.Boxes[0].Text;
        EXPECT_TRUE(h.Host.Boxes[0].Halted);
        // Only the box halts; the engine itself keeps running the script.
        EXPECT_FALSE(h.Engine().Halted());
        EXPECT_EQ(h.LastLog(), "after");
        EXPECT_EQ(FileText(h.Dir() + "main1.sav"), "old save");
        // Also proves no partial or temporary save file was left beside them.
        EXPECT_EQ(FilesStartingWith(h.Dir(), "main"), 2); // main.tgs and main1.sav
    }
}

TEST(SaveCommand, NumbersAndFoldersOfSaves)
{
    TEngineHarness h;
    // Save numbers may be negative or expressions: -1 gives main-1.sav, and F(1) is read as 4. The
    // middle argument 1 sends save 3 to the save folder, and *LOAD 3 1 reads from there.
    h.Run("*SCENE s\n*F(1)=4\n*SAVE -1 0 1\n*SAVE F(1) 0 1\n*SAVE 3 1 1\n*F(1)=9\n>load\n*LOAD 3 1\n*SCENEEND\n");
    EXPECT_TRUE(fs::is_regular_file(h.Dir() + "main-1.sav"));
    EXPECT_TRUE(fs::is_regular_file(h.Dir() + "main4.sav"));
    // No "save" folder beside the program: the per-user data folder, keyed
    // by the scenario's folder, takes the save.
    EXPECT_FALSE(fs::exists(h.Dir() + "save"));
    int found = 0;
    for (const auto& entry : fs::recursive_directory_iterator(h.Dir() + ".XDG_DATA_HOME/tideglass/saves"))
        found += entry.path().filename() == "main3.sav" && entry.path().parent_path().filename() == "save" &&
                 entry.path().parent_path().parent_path().filename().string().starts_with("main-");
    EXPECT_EQ(found, 1);

    h.Engine().SubmitCommand("load");
    h.Settle();
    // F(1) was 9 before the load; 4 is the value saved in main3.sav.
    EXPECT_EQ(h.Flag(1), 4);
    EXPECT_TRUE(h.Host.Boxes.empty());
    EXPECT_EQ(h.State(), esCommandWait);
}

TEST(LoadCommand, BadOrMissingSaveLeavesTheGameAsItWas)
{
    struct {
        const char* file;
        const char* message;
    } cases[] = {
        {nullptr, "がありません。"},
        {"broken/bad_magic.sav", "セーブデータの形式が異なっています"},
        {"broken/version_11.sav", "セーブデータの形式が異なっています"},
        {"broken/version_0.sav", "セーブデータの形式が異なっています"},
        {"broken/lzss_cut.sav", "セーブデータの形式が異なっています"},
        {"broken/bad_screen_png.sav", "セーブデータの形式が異なっています"},
        {"broken/screen_sides_wrap.sav", "セーブデータの形式が異なっています"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        TEngineHarness h;
        if (c.file)
            h.WriteBytes("main1.sav", FileText(CorpusPath(c.file)));
        // Sets a flag, a string and a running background before the load, so each can be checked
        // as untouched after the failure.
        h.Run("*SCENE s\n*F(1)=5\n*S(0)='kept'\n*BGEXEC s 5000\n*LOAD 1\nafter\n*SCENEEND\n");
        ASSERT_EQ(h.Host.Boxes.size(), 1u);
        EXPECT_TRUE(h.Host.Boxes[0].Text.ends_with(c.message)) << h.Host.Boxes[0].Text;
        if (!c.file) {
            // For the missing file the full message, with the path, is checked, not just its
            // ending.
            EXPECT_EQ(h.Host.Boxes[0].Text, "セーブデータ" + h.Dir() + "main1.savがありません。");
        }
        EXPECT_TRUE(h.Host.Boxes[0].Halted);
        EXPECT_FALSE(h.Engine().Halted());
        EXPECT_EQ(h.LastLog(), "after");
        EXPECT_EQ(h.Flag(1), 5);
        EXPECT_EQ(h.SVar(0), "kept");
        // A failed load also leaves the background running.
        EXPECT_TRUE(h.Engine().BgRunning());
    }
}

TEST(SaveCommand, BuffersAreSavedFromCopiesAndComeBackInUse)
{
    TEngineHarness h;
    TEngine& engine = h.Run("*SCENE s\n>save\n*SAVE 1 0 1\n*END\n>load\n*LOAD 1\n*SCENEEND\n");
    TTGGrp& grp = *engine.Grp();
    // Each buffer is one row high: its size is set, the pixels copied in, the mode set and the
    // buffer marked in use.
    auto fill = [&](int n, std::vector<TColor32> pixels, TDrawMode mode) {
        grp.GetBuffer(n).SetSize(int(pixels.size()), 1);
        std::copy(pixels.begin(), pixels.end(), grp.GetBuffer(n).Bits());
        grp.GetBuffer(n).SetDrawMode(mode);
        grp.SetBufferUsed(n, true);
    };
    fill(3, {0x00000000, 0xFF0000FF, 0x80102030}, dmBlend);
    fill(5, {0xFF112233}, dmOpaque);
    // A buffer wider than any picture file may be comes back too.
    fill(7, std::vector<TColor32>(MaxPictureSide + 16, 0xFF010203), dmOpaque);
    grp.SetBufferUsed(4, true); // in use, never filled
    h.Engine().SubmitCommand("save");
    h.Settle();
    EXPECT_TRUE(h.Errors().empty());
    // Saving must not alter the live buffer: its blend-mode pixels, alpha included, are unchanged
    // afterwards.
    EXPECT_EQ(std::vector<TColor32>(grp.GetBuffer(3).Bits(), grp.GetBuffer(3).Bits() + 3),
        (std::vector<TColor32>{0x00000000, 0xFF0000FF, 0x80102030}));

    // After the save, buffer 3 is replaced and freed, and buffer 6 filled, so the load must
    // restore 3 and decide about 6.
    fill(3, {0xFFFFFFFF}, dmOpaque);
    grp.SetBufferUsed(3, false);
    fill(6, {0xFF445566}, dmOpaque);
    h.Engine().SubmitCommand("load");
    h.Settle();
    ASSERT_EQ(h.State(), esCommandWait);
    // The blue key carries the clear pixels; the PNG keeps no alpha.
    EXPECT_EQ(std::vector<TColor32>(grp.GetBuffer(3).Bits(), grp.GetBuffer(3).Bits() + 3),
        (std::vector<TColor32>{0x00000000, 0x00000000, 0xFF102030}));
    EXPECT_EQ(grp.GetBuffer(3).DrawMode(), dmBlend);
    EXPECT_TRUE(grp.GetBufferUsed(3));
    EXPECT_EQ(grp.GetBuffer(5).Pixel(0, 0), 0xFF112233u);
    // Buffer 6 was not in the save, and the load leaves it as it was.
    EXPECT_EQ(grp.GetBuffer(6).Pixel(0, 0), 0xFF445566u);
    EXPECT_EQ(grp.GetBuffer(7).Width(), MaxPictureSide + 16);
    // The pixel past MaxPictureSide proves the whole width survived, not just a prefix.
    EXPECT_EQ(grp.GetBuffer(7).Pixel(MaxPictureSide, 0), 0xFF010203u);
}

TEST(LoadCommand, SavedItemsMeetTheItemsTheScriptNowDeclares)
{
    struct {
        int declared;
        std::vector<int32_t> counts;
        bool warned;
    } cases[] = {
        {7, {11, 12, 13, 14, 15, 6, 7}, false},
        {3, {11, 12, 13}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.declared);
        TEngineHarness h;
        h.Run("*ITEM\na 1\nb 2\nc 3\nd 4\ne 5\n*ITEMEND\n*SCENE s\n*I(a)=11\n*I(b)=12\n*I(c)=13\n*I(d)=14\n"
              "*I(e)=15\n*S(0)='after items'\n*F(7)=3\n*SAVE 1 0 1\n*SCENEEND\n");
        std::string items;
        for (int i = 1; i <= c.declared; ++i)
            items += "i" + std::to_string(i) + " " + std::to_string(i) + "\n";
        // A second Run on the same harness replaces the script but keeps its folder, so main1.sav
        // from the first run is there.
        h.Run("*ITEM\n" + items + "*ITEMEND\n*SCENE s\n*LOAD 1\n*SCENEEND\n");
        std::vector<int32_t> counts;
        for (int i = 0; i < h.Engine().Items().Count(); ++i)
            counts.push_back(h.Engine().Items().GetItem(i)->Count);
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(LogHas(h, "セーブデータのアイテム数が不一致です。"), c.warned);
        // The string and flag stored after the items still load, whether the item lists matched or
        // not.
        EXPECT_EQ(h.SVar(0), "after items");
        EXPECT_EQ(h.Flag(7), 3);
    }
}

TEST(LoadCommand, LoadInsideASubroutineStopsThereAndRunsTheLoadEvent)
{
    TEngineHarness h;
    // F(5)=1 is false, so the *ELSE branch loads from inside the subroutine. Neither "after load"
    // nor "returned" may then run.
    h.Run("*SCENE start\n*F(5)=42\n*SAVE 1 0 1\n*F(5)=0\n*GOSUB sub\nreturned\n*SCENEEND\n"
          "*LABEL sub\n*IF F(5)=1\n*ELSE\n*LOAD 1\nafter load\n*ENDIF\n*SCENEEND\n"
          "*LABEL OnLOADGAME\n*F(6)=F(5)+1\nwelcome back\n*SCENEEND\n");
    EXPECT_TRUE(h.Errors().empty());
    EXPECT_EQ(h.Flag(5), 42);
    // The load event ran after the load: 42 + 1 = 43.
    EXPECT_EQ(h.Flag(6), 43);
    EXPECT_TRUE(h.Engine().MainContext().Stack.Empty());
    EXPECT_EQ(h.Engine().IfState(), 0);
    // The only logged line is the event label's: nothing from before or after the load in the
    // script.
    EXPECT_EQ(h.Log(), std::vector<std::string>{"welcome back"});
    EXPECT_EQ(h.State(), esCommandWait);
    EXPECT_TRUE(h.Host.InputOn);
}

TEST(LoadCommand, LoadFromTheBackgroundOrAnEventKeepsTheLoadedGame)
{
    struct {
        const char* name;
        const char* wait;
        const char* loader;
        bool menu;
    } cases[] = {
        {"background script", "*WAIT 50", "*SCENE bgload\n*LOAD 1\n*SCENEEND\n", false},
        {"background script in a key wait", "**", "*SCENE bgload\n*LOAD 1\n*SCENEEND\n", false},
        {"event label", "*WAIT 50", "*LABEL OnSCALECHANGE\n*LOAD 1\n*SCENEEND\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TEngineHarness h;
        TEngine& engine = h.Run(std::string("*SCENE s\n*F(5)=7\n*SAVE 1 0 1\n*F(5)=0\n") +
                                (c.menu ? "" : "*BGEXEC bgload 500\n") + c.wait + "\nwaited\n*SCENEEND\n" + c.loader);
        // Before the trigger, the main script must still be inside its wait.
        ASSERT_NE(h.State(), esCommandWait);
        if (c.menu)
            engine.D1Click();
        else
            h.Advance(500);
        EXPECT_EQ(h.Flag(5), 7);
        EXPECT_EQ(h.State(), esCommandWait);
        // The interrupted wait is cleared, and input is back on with an empty text.
        EXPECT_FALSE(engine.Grp()->WaitOn());
        EXPECT_EQ(h.Host.InputText, "");
        EXPECT_TRUE(h.Host.InputOn);
        // The save was taken before *BGEXEC: no background script.
        EXPECT_FALSE(engine.BgRunning());
        // Long after the 50 ms wait would have ended, "waited" still never runs: the wait is gone,
        // not paused.
        h.Advance(6000);
        EXPECT_FALSE(LogHas(h, "waited"));
        EXPECT_EQ(h.State(), esCommandWait);
        EXPECT_TRUE(h.Errors().empty());
    }
}

TEST(LoadCommand, BackgroundComesBackAtItsOwnIntervalFromItsLabel)
{
    TEngineHarness h;
    // tick adds to F(1), waits 300 ms, then adds to F(2). The >labels are commands submitted by
    // hand below.
    TEngine& engine = h.Run("*SCENE s\n>start\n*BGEXEC tick 2000\n*END\n>save\n*SAVE 1 0 1\n*END\n"
                            ">load\n*LOAD 1\n*SCENEEND\n"
                            "*SCENE tick\n*F(1)=F(1)+1\n*WAIT 3\n*F(2)=F(2)+1\n*SCENEEND\n");
    engine.SubmitCommand("start");
    h.Settle();
    // The first pass at 2000 ms adds to F(1) and stops inside *WAIT 3.
    h.Advance(2000);
    ASSERT_EQ(h.Flag(1), 1);
    // Saved while the background *WAIT counts its 100 ms steps.
    engine.SubmitCommand("save");
    h.Settle();
    engine.SubmitCommand("load");
    h.Settle();
    EXPECT_TRUE(engine.BgRunning());
    // The load restarts the background at its label with the wait forgotten.
    EXPECT_EQ(engine.BgWaitCount(), 0);
    h.Advance(1900);
    // 1900 ms after the load no pass has run, and F(2) never rose: the interval counts afresh from
    // the load.
    EXPECT_EQ(h.Flag(1), 1);
    EXPECT_EQ(h.Flag(2), 0);
    h.Advance(200);
    // By 2100 ms the second pass has started from the label, and it again sits in its wait.
    EXPECT_EQ(h.Flag(1), 2);
    EXPECT_EQ(h.Flag(2), 0);
}

TEST(LoadCommand, BackgroundIntervalBelowAMillisecondComesBackAsOne)
{
    TEngineHarness h;
    TEngine& engine = h.Run("*SCENE s\n*BGEXEC tick 1000\n>load\n*LOAD 1\n*END\n*SCENEEND\n"
                            "*SCENE tick\n*F(1)=F(1)+1\n*SCENEEND\n");
    for (const int32_t interval : {-1, 0, INT32_MIN}) {
        SCOPED_TRACE(interval);
        // Takes the running game as a save record, so only the interval differs from a real save.
        TSaveGame game = TEngineProbe(engine).SaveGame();
        game.BgInterval = interval;
        const std::vector<uint8_t> bytes = BuildSaveFile(game);
        h.WriteBytes("main1.sav", std::string(bytes.begin(), bytes.end()));
        engine.SubmitCommand("load");
        h.Settle();
        ASSERT_TRUE(engine.BgRunning());
        // No pass is due again within the same millisecond, and the
        // background runs once a millisecond.
        EXPECT_EQ(h.Tick(10), 0);
        const int32_t before = h.Flag(1);
        h.Advance(100);
        // 100 passes in 100 ms: one per millisecond.
        EXPECT_EQ(h.Flag(1) - before, 100);
        // Saving after the load records the corrected interval of 1.
        EXPECT_EQ(TEngineProbe(engine).SaveGame().BgInterval, 1);
    }
}

TEST(LoadCommand, MusicComesBackLastAndOnlyWhenItLooped)
{
    struct {
        const char* name;
        uint8_t loop;
        bool removed;
        bool playing;
    } cases[] = {
        {"theme.mid", 1, false, true},
        {"theme.mid", 0, false, false},
        // Other music needs the outside library.
        {"field.ogg", 1, false, false},
        {"theme.mid", 1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " loop " + std::to_string(c.loop) + (c.removed ? " removed" : ""));
        TEngineHarness h;
        h.WriteBytes("theme.mid", Song());
        h.WriteBytes("other.mid", Song());
        TEngine& engine = h.Run("*SCENE s\n*F(1)=1\n>save\n*SAVE 1 0 1\n*END\n>load\n*LOAD 1\n*SCENEEND\n");
        TEngineProbe probe(engine);
        // MIDI goes through the built-in player, anything else through the outside library.
        if (std::string(c.name).ends_with(".mid"))
            probe.PlayMidiBgm(c.name, c.loop);
        else
            probe.PlayBassBgm(c.name, c.loop);
        engine.SubmitCommand("save");
        h.Settle();
        if (c.removed)
            fs::remove(h.Dir() + "theme.mid");
        // Twice: what a load brought back is saved again.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            if (round == 1) {
                engine.SubmitCommand("save");
                h.Settle();
            }
            // Different music and a changed flag before each load, so the load must undo both.
            probe.PlayMidiBgm("other.mid", 1);
            engine.EvaluateExpr("F(1)=2");
            engine.SubmitCommand("load");
            h.Settle();

            EXPECT_EQ(engine.BgmPlaying(), c.playing);
            EXPECT_EQ(engine.BgmName(), c.playing ? c.name : "");
            // A MIDI song that comes back plays from its start, looping.
            EXPECT_EQ(probe.Midi().Playing(), c.playing);
            if (c.playing) {
                EXPECT_EQ(probe.Midi().Loops().size(), 1u);
            }
            if (c.removed)
                break;
        }
        // Only the removed file shows a box: the message that the file cannot be opened.
        ASSERT_EQ(h.Host.Boxes.size(), c.removed ? 1u : 0u);
        if (c.removed) {
            EXPECT_EQ(h.Host.Boxes[0].Text, "ファイル" + h.Dir() + "theme.midが開けません");
            EXPECT_TRUE(h.Host.Boxes[0].Halted);
        }
        // The rest of the game is loaded all the same.
        EXPECT_EQ(h.Flag(1), 1);
        EXPECT_EQ(h.State(), esCommandWait);
        EXPECT_FALSE(engine.Halted());
    }
}
