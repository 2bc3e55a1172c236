// The checks an MPEG file passes before it joins a project: its name, the count limits, and
// the per-file checks with their reactions in the three modes.
#include <fcntl.h>
#include <unistd.h>

#include <QtTest>

#include "TestSupport.h"
#include "settings/Settings.h"
#include "settings/SettingsCatalogue.h"
#include "vcdimager/UsefulMpeg.h"

using namespace MpegChecks;

namespace {

// The kinds of item MakeItem builds; NoStream gets neither a video nor an audio stream.
enum Kind { Motion, Still, HiResStill, Audio, NoStream };

// An analysed item made with the analysis setters.
std::unique_ptr<TMpegFile> MakeItem(Kind kind, const QString& version, const QString& size = {},
                                    const QString& rate = QStringLiteral("25.000000")) {
  // A path that does not exist: these items are never read from disk, and their name "clip.mpg" is
  // what every dialog quotes.
  auto item = std::make_unique<TMpegFile>(QStringLiteral("/nonexistent/clip.mpg"));
  item->SetMpegVersion(version);
  // Ten seconds for motion video, above the 4000 ms minimum that durationText and the "short
  // video" row test; zero for every other kind.
  item->SetPlayingTime(kind == Motion ? QStringLiteral("10.000000") : QStringLiteral("0.000000"));
  // The video setters take a stream key: "0" for motion video, "1" for a still, "2" for a hi-res
  // still. Rows that change the video bit rate later use "0", so they do so only on motion items.
  const QString stream = kind == Still ? "1" : kind == HiResStill ? "2" : "0";
  if (kind == Motion || kind == Still || kind == HiResStill) {
    // "352x288" splits into "352" and "288". An empty size would give an empty width and height;
    // only audio and NoStream items, which skip this branch, are made without a size.
    const QStringList wh = size.split('x');
    item->SetVideoWidth(stream, wh.value(0));
    item->SetVideoHeight(stream, wh.value(1));
    item->SetVideoFrameRate(stream, rate);
    item->SetVideoBitrate(stream, QStringLiteral("1150000"));
  }
  if (kind == Motion || kind == Audio) {
    item->SetAudioLayer("0", "2");
    item->SetAudioFrequency("0", "44100");
    // 229376 bits per second is 224 × 1024, the "224kbps" that complianceText quotes; the 160 kbps
    // row uses 163840, which is 160 × 1024.
    item->SetAudioBitrate("0", "229376");
    item->SetAudioMode("0", "stereo");
  }
  // Marked analysed, like an item that went through the tool.
  item->SetAnalysed(true);
  return item;
}

// One letter per dialog: R refusal, Q "add anyway", N "add this non-compliant file", H the
// high bit-rate question, T the TV system offer.
QString Letters(const QList<TDialogRequest>& requests) {
  // One letter per request, in the order the requests were made; any other dialog gives '?', so it
  // can never match an expected string built from the five letters.
  QString letters;
  for (const TDialogRequest& r : requests) {
    // The order of the tests matters: the high bit-rate question offers "Don't show again" and
    // also ends with "add this file anyway ?". It must therefore be recognised as H before the Q
    // test is reached.
    if (r.Text.contains("Do you want to change the project accordingly ?"))
      letters += 'T';
    else if (r.ShowDoNotShowAgain)
      letters += 'H';
    else if (r.Text.contains("Do you want to add this non-compliant file anyway ?"))
      letters += 'N';
    else if (r.Text.contains("Do you want to add this file anyway ?"))
      letters += 'Q';
    else if (r.Kind == TMsgKind::Error && r.Buttons == TMsgButtons(TMsgButton::Ok))
      letters += 'R';
    else
      letters += '?';
  }
  return letters;
}

// Maps the three modes onto the input: Normal is neither expert nor checking, ExpertWithChecks
// sets both, and ExpertWithoutChecks is expert with the compliance checks off.
TAcceptanceInput Input(VideoCdType type, TvSystem system, TComplianceMode mode) {
  TAcceptanceInput input;
  input.Type = type;
  input.System = system;
  input.NbItems = 1;  // no TV system offer unless a test asks for it
  input.NbSequences = 1;
  input.ExpertMode = mode != TComplianceMode::Normal;
  input.ComplianceChecks = mode == TComplianceMode::ExpertWithChecks;
  return input;
}

using TItemMaker = std::function<std::unique_ptr<TMpegFile>()>;

}  // namespace

// Lets a std::function that makes items serve as a column of the data tables.
Q_DECLARE_METATYPE(TItemMaker)

class TestCompliance : public QObject {
  Q_OBJECT

 private slots:
  void fileNames_data() {
    QTest::addColumn<QString>("name");
    // create says whether the file is made at all, and series07 switches to the 0.7 tool series
    // for the call. flavour is passed to CheckFileName as it stands. forbidden is the character
    // list expected in the refusal, empty when no dialog is expected.
    QTest::addColumn<bool>("create");
    QTest::addColumn<bool>("series07");
    QTest::addColumn<int>("flavour");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("forbidden");
    // Verdicts go through int because the verdict column holds ints.
    const int ok = int(TNameVerdict::Accepted), no = int(TNameVerdict::Refused),
              message = int(TNameVerdict::RefusedWithMessage);
    QTest::newRow("mpg") << "clip.mpg" << true << false << 1 << ok << "";
    QTest::newRow("capitals") << "CLIP.MPG" << true << false << 1 << ok << "";
    for (const char* e : {"mpeg", "m1p", "m2p", "mmd"})
      QTest::newRow(e) << QStringLiteral("clip.") + e << true << false << 1 << ok << "";
    // A refused extension gets no dialog.
    QTest::newRow("mp2") << "clip.mp2" << true << false << 1 << no << "";
    QTest::newRow("missing") << "gone.mpg" << false << false << 1 << no << "";
    // Commas and ampersands pass even with the 0.7 tools.
    QTest::newRow("comma and ampersand") << "a, b & c.mpg" << true << true << 1 << ok << "";
    // The 2.0 tools open any name (vcdxbuild through the description's numeric references).
    QTest::newRow("accent, 2.0 tools") << "été à.mpg" << true << false << 1 << ok << "";
    QTest::newRow("other scripts, 2.0 tools") << "Ωł 日本 😀.mpg" << true << false << 1 << ok << "";
    // The forbidden list holds each offending character once, in the order it first appears: "été
    // à" gives "éà".
    QTest::newRow("accent, 0.7 tools") << "été à.mpg" << true << true << 1 << message << "éà";
    // Flavour 2 accepts the same accents under the 0.7 tools.
    QTest::newRow("accent, alternative builder") << "été.mpg" << true << true << 2 << ok << "";
  }
  void fileNames() {
    QFETCH(QString, name);
    QFETCH(bool, create);
    QFETCH(bool, series07);
    QFETCH(int, flavour);
    QFETCH(int, verdict);
    QFETCH(QString, forbidden);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (create) {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("x");
    }
    TScriptedUserInterface ui;
    SetCurrentImagerSeries(series07 ? TImagerSeries::V07 : TImagerSeries::V20);
    // The path is padded with spaces on both sides; the accepted item's FullPath equals the bare
    // path, so the name is trimmed.
    const TNameCheck check =
        CheckFileName(QStringLiteral("  ") + path + QStringLiteral(" "), flavour);
    // The series is restored before any assertion, since a failing QCOMPARE returns at once and
    // would leave the 0.7 series set for later tests.
    SetCurrentImagerSeries(TImagerSeries::V20);
    QCOMPARE(int(check.Verdict), verdict);
    // An item comes back only with an Accepted verdict.
    QCOMPARE(check.Item != nullptr, verdict == int(TNameVerdict::Accepted));
    if (check.Item) QCOMPARE(check.Item->FullPath(), path);
    QCOMPARE(ui.Requests.size(), forbidden.isEmpty() ? 0 : 1);
    if (!forbidden.isEmpty()) {
      QCOMPARE(ui.Requests[0].Kind, TMsgKind::Error);
      QCOMPARE(ui.Requests[0].Text, ForbiddenCharactersText(path, forbidden));
      QVERIFY(
          ui.Requests[0].Text.startsWith("Special characters in filenames are not allowed\n(GNU "
                                         "VCDImager known bug)    \r\r   In \""));
      QVERIFY(
          ui.Requests[0].Text.contains("   Forbidden characters: éà    \r\r\rRename or/and move"));
    }
  }

  // A name the file system holds in bytes that are not UTF-8 reads with U+FFFD and no longer
  // names the file: refused with the reason, not without a word.
  void nameNotUtf8() {
    QTemporaryDir dir;
    // The name is built as bytes and the file created with open(2), since QFile would encode a
    // QString name.
    const QByteArray raw = QFile::encodeName(dir.path()) + "/clip\xE9.mpg";
    const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    // Qt cannot remove the file by its name: it goes here.
    const auto remove = qScopeGuard([&raw] { ::unlink(raw.constData()); });
    // Decoding turns the byte into U+FFFD, so the decoded name no longer matches the file on disk.
    const QString read = QFile::decodeName(raw);
    QVERIFY(read.contains(QChar(QChar::ReplacementCharacter)));
    TScriptedUserInterface ui;
    const TNameCheck check = CheckFileName(read, 1);
    QCOMPARE(int(check.Verdict), int(TNameVerdict::RefusedWithMessage));
    QCOMPARE(ui.Requests.size(), 1);
    QCOMPARE(ui.Requests[0].Kind, TMsgKind::Error);
    QCOMPARE(ui.Requests[0].Text, NotUtf8NameText(read));
    QVERIFY(ui.Requests[0].Text.contains(read));
    QVERIFY(ui.Requests[0].Text.contains(QLatin1String("not UTF-8 text")));
  }

  // A bare name has no folder and is refused; so is a folder.
  void nameWithoutFolder() {
    TScriptedUserInterface ui;
    // Both refusals are silent: a bare name without a folder, and a folder whose name ends in
    // ".mpg".
    QCOMPARE(int(CheckFileName(QStringLiteral("clip.mpg"), 1).Verdict), int(TNameVerdict::Refused));
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("folder.mpg"));
    QCOMPARE(int(CheckFileName(dir.filePath("folder.mpg"), 1).Verdict), int(TNameVerdict::Refused));
    QVERIFY(ui.Requests.isEmpty());
  }

  void countLimits() {
    TScriptedUserInterface ui;
    const auto video = MakeItem(Motion, "1", "352x288");
    const auto still = MakeItem(Still, "1", "352x288");
    // The counts are those already in the project: 97 videos let the 98th in, and 98 refuse the
    // 99th.
    QVERIFY(CheckAddCount(*video, 97, 0));     // the 98th video
    QVERIFY(!CheckAddCount(*video, 98, 0));    // the 99th
    // Stills are counted apart from videos: 1979 let the 1980th in, and 1980 refuse the next even
    // with no video.
    QVERIFY(CheckAddCount(*still, 98, 1979));  // the 1980th still
    QVERIFY(!CheckAddCount(*still, 0, 1980));  // the 1981st
    // At most 500 entry points are allowed.
    QVERIFY(CheckEntryPointCount(500));
    QVERIFY(!CheckEntryPointCount(501));
    // Each refusal raises one error dialog, so there are three in all.
    QCOMPARE(ui.Requests.size(), 3);
    QCOMPARE(ui.Requests[0].Text,
             QStringLiteral("\r  A (S)VCD can not have more than 98 MPEG videos...        \r"));
    QCOMPARE(ui.Requests[1].Text,
             QStringLiteral(
                 "\r  A (S)VCD can not have more than 1980 MPEG picture/audio files...        \r"));
    QCOMPARE(ui.Requests[2].Text,
             QStringLiteral("\r  No more than a total of 500 entrypoints can be referenced in a "
                            "(S)VCD...        \r"));
    for (const TDialogRequest& r : ui.Requests) QCOMPARE(r.Kind, TMsgKind::Error);
  }

  // The compliance table: the dialogs an item meets in each mode, when every question is
  // answered Yes.
  void reactions_data() {
    // Each row gives the item, the disc type and TV system as ints, and the letters expected in
    // the normal, expert-with-checks and expert-without-checks modes.
    QTest::addColumn<TItemMaker>("make");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("system");
    QTest::addColumn<QString>("normal");
    QTest::addColumn<QString>("expert");
    QTest::addColumn<QString>("expertNoChecks");

    const int vcd11 = int(VideoCdType::Vcd11), vcd20 = int(VideoCdType::Vcd20),
              svcd = int(VideoCdType::Svcd10), pal = int(TvSystem::Pal), ntsc = int(TvSystem::Ntsc);
    const QString film = QStringLiteral("23.976025");
    const QString ntscRate = QStringLiteral("29.970030");
    // Adds one row; the three strings are the letters for the three modes.
    auto row = [](const char* name, TItemMaker make, int type, int system, const char* n,
                  const char* e,
                  const char* x) { QTest::newRow(name) << make << type << system << n << e << x; };
    row(
        "VCD video on VCD 2.0", [] { return MakeItem(Motion, "1", "352x288"); }, vcd20, pal, "", "",
        "");
    // A PAL VCD video on VCD 1.1 is non-compliant, since the 1.1 table lists only NTSC formats
    // (see complianceText), but it may still be added; without checks there is no question.
    row(
        "PAL VCD video on VCD 1.1", [] { return MakeItem(Motion, "1", "352x288"); }, vcd11, pal,
        "N", "N", "");
    row(
        "NTSC VCD video on VCD 1.1", [=] { return MakeItem(Motion, "1", "352x240", ntscRate); },
        vcd11, ntsc, "", "", "");
    // A TV-system mismatch asks Q; with NbItems at 1, no switch of the project is offered.
    row(
        "NTSC video in a PAL project", [=] { return MakeItem(Motion, "1", "352x240", ntscRate); },
        vcd20, pal, "Q", "Q", "");
    row(
        "PAL video in an NTSC project", [] { return MakeItem(Motion, "1", "352x288"); }, vcd20,
        ntsc, "Q", "Q", "");
    // A VCD/SVCD format mismatch is refused in normal mode, becomes a question in expert mode, and
    // passes silently without checks.
    row(
        "SVCD video on VCD", [] { return MakeItem(Motion, "2", "480x576"); }, vcd20, pal, "R", "Q",
        "");
    row(
        "VCD video on SVCD", [] { return MakeItem(Motion, "1", "352x288"); }, svcd, pal, "R", "Q",
        "");
    row(
        "SVCD video on SVCD", [] { return MakeItem(Motion, "2", "480x576"); }, svcd, pal, "", "",
        "");
    row(
        "SVCD NTSC Film 480x480", [=] { return MakeItem(Motion, "2", "480x480", film); }, svcd,
        ntsc, "N", "N", "");
    row(
        "KVCD 720x576 on SVCD", [] { return MakeItem(Motion, "2", "720x576"); }, svcd, pal, "N",
        "N", "");
    row(
        "KVCD 704x576 on VCD 2.0", [] { return MakeItem(Motion, "1", "704x576"); }, vcd20, pal, "N",
        "N", "");
    row(
        "640x480 on VCD 2.0", [=] { return MakeItem(Motion, "1", "640x480", ntscRate); }, vcd20,
        ntsc, "N", "N", "");
    row(
        "unknown frame rate", [] { return MakeItem(Motion, "1", "352x288", "15.000000"); }, vcd20,
        pal, "Q", "Q", "");
    // MPEG version "0" is refused even in expert mode with checks, and is only asked about without
    // them.
    row(
        "unknown MPEG type", [] { return MakeItem(Motion, "0", "352x288"); }, vcd20, pal, "R", "R",
        "Q");
    // 3.999 s is 3999 ms, under the 4000 ms minimum, so the file is refused in every mode.
    row(
        "short video",
        [] {
          auto item = MakeItem(Motion, "1", "352x288");
          item->SetPlayingTime("3.999");
          return item;
        },
        vcd20, pal, "R", "R", "R");
    // An unknown playing time gives no duration finding.
    row(
        "no playing time",
        [] {
          auto item = MakeItem(Motion, "1", "352x288");
          item->SetPlayingTime("?");
          return item;
        },
        vcd20, pal, "", "", "");
    // VCD 1.1 allows no pictures: a still is refused in every mode.
    row(
        "still on VCD 1.1", [] { return MakeItem(Still, "1", "352x288"); }, vcd11, pal, "R", "R",
        "R");
    row(
        "still on VCD 2.0", [] { return MakeItem(Still, "1", "352x288"); }, vcd20, pal, "", "", "");
    row(
        "hi-res still on VCD 2.0", [] { return MakeItem(HiResStill, "1", "704x576"); }, vcd20, pal,
        "", "", "");
    row(
        "VCD still on SVCD", [] { return MakeItem(Still, "1", "352x288"); }, svcd, pal, "R", "Q",
        "");
    row(
        "SVCD still on SVCD", [] { return MakeItem(Still, "2", "480x576"); }, svcd, pal, "", "",
        "");
    row(
        "still of odd size", [] { return MakeItem(Still, "1", "400x300"); }, vcd20, pal, "N", "N",
        "");
    // Audio on VCD 1.1 is likewise refused in every mode.
    row(
        "audio on VCD 1.1", [] { return MakeItem(Audio, "1"); }, vcd11, pal, "R", "R", "R");
    row(
        "audio on VCD 2.0", [] { return MakeItem(Audio, "1"); }, vcd20, ntsc, "", "", "");
    row(
        "audio on SVCD", [] { return MakeItem(Audio, "1"); }, svcd, pal, "", "", "");
    // 48 kHz audio is refused in normal mode but is only non-compliant in expert mode.
    row(
        "audio at 48 kHz",
        [] {
          auto item = MakeItem(Audio, "1");
          item->SetAudioFrequency("0", "48000");
          return item;
        },
        vcd20, pal, "R", "N", "");
    row(
        "audio at 160 kbps",
        [] {
          auto item = MakeItem(Audio, "1");
          item->SetAudioBitrate("0", "163840");
          return item;
        },
        vcd20, pal, "N", "N", "");
    row(
        "no stream at all", [] { return MakeItem(NoStream, "0"); }, vcd20, pal, "R", "R", "R");
    // 2516000 bps is above the 2400000 bps the question names, and the question comes in every
    // mode.
    row(
        "high SVCD bit rate",
        [] {
          auto item = MakeItem(Motion, "2", "480x576");
          item->SetVideoBitrate("0", "2516000");
          return item;
        },
        svcd, pal, "H", "H", "H");
    // Bad packets, autopadding and Chinese specifications each raise a question in every mode,
    // with or without checks.
    row(
        "bad packets",
        [] {
          auto item = MakeItem(Motion, "1", "352x288");
          item->SetBadPacketsReport(
              "bad packet at packet #30 (stream byte offset 69720) -- remaining "
              "507816 bytes of stream will be ignored");
          return item;
        },
        vcd20, pal, "Q", "Q", "Q");
    row(
        "autopadding",
        [] {
          auto item = MakeItem(Motion, "1", "352x288");
          item->SetAutoPaddingProblem(true);
          return item;
        },
        vcd20, pal, "Q", "Q", "Q");
    row(
        "Chinese specifications",
        [] {
          auto item = MakeItem(Motion, "1", "352x288");
          item->SetChineseSpecifications(true);
          return item;
        },
        vcd20, pal, "Q", "Q", "Q");
    // Three findings in turn: the TV-system question, the non-compliant 640x480, then autopadding.
    // Without checks only the autopadding question is left, as its own row shows.
    row(
        "several findings",
        [=] {
          auto item = MakeItem(Motion, "1", "640x480", ntscRate);
          item->SetAutoPaddingProblem(true);
          return item;
        },
        vcd20, pal, "QNQ", "QNQ", "Q");
  }
  void reactions() {
    QFETCH(TItemMaker, make);
    QFETCH(int, type);
    QFETCH(int, system);
    QFETCH(QString, normal);
    QFETCH(QString, expert);
    QFETCH(QString, expertNoChecks);
    // One item serves all three modes; each mode gets a fresh interface, so its requests start
    // empty.
    const auto item = make();
    const QList<std::pair<TComplianceMode, QString>> modes{
        {TComplianceMode::Normal, normal},
        {TComplianceMode::ExpertWithChecks, expert},
        {TComplianceMode::ExpertWithoutChecks, expertNoChecks}};
    for (const auto& [mode, expected] : modes) {
      TScriptedUserInterface ui;
      TAcceptanceInput input = Input(VideoCdType(type), TvSystem(system), mode);
      const bool accepted = AcceptAnalysedMpeg(*item, input);
      QCOMPARE(Letters(ui.Requests), expected);
      // With every question answered Yes, only an R dialog refuses the file.
      QCOMPARE(accepted, !expected.contains('R'));
      for (const TDialogRequest& r : ui.Requests) {
        // Every dialog opens with the file name taken from the item's path.
        QVERIFY(r.Text.startsWith("\r\"clip.mpg\"\r\r"));
        // A Q is an error in normal mode and a warning in the expert modes.
        if (Letters({r}) == "Q")
          QCOMPARE(r.Kind, mode == TComplianceMode::Normal ? TMsgKind::Error : TMsgKind::Warning);
      }
    }
  }

  // A No ends the sequence and refuses the file.
  void noRefuses() {
    TScriptedUserInterface ui;
    // The first dialog is the TV-system question. Answering No ends the checks there, before the N
    // and autopadding questions seen in the "several findings" row.
    ui.Answers = {TMsgButton::No};
    auto item = MakeItem(Motion, "1", "640x480", "29.970030");
    item->SetAutoPaddingProblem(true);
    TAcceptanceInput input = Input(VideoCdType::Vcd20, TvSystem::Pal, TComplianceMode::Normal);
    QVERIFY(!AcceptAnalysedMpeg(*item, input));
    QCOMPARE(Letters(ui.Requests), QStringLiteral("Q"));
  }

  // The first item of a project may switch its TV system; the TV system check then compares
  // with the new system.
  void tvSystemOffer_data() {
    QTest::addColumn<int>("nbItems");
    QTest::addColumn<TMsgButton>("answer");
    QTest::addColumn<QString>("letters");
    QTest::addColumn<bool>("changed");
    // NbItems 0 marks the project's first item, the only case that gets the offer. Accepting it
    // makes the TV systems match, so no Q follows.
    QTest::newRow("accepted") << 0 << TMsgButton::Yes << "T" << true;
    QTest::newRow("declined") << 0 << TMsgButton::No << "TQ" << false;
    QTest::newRow("not the first item") << 1 << TMsgButton::Yes << "Q" << false;
  }
  void tvSystemOffer() {
    QFETCH(int, nbItems);
    QFETCH(TMsgButton, answer);
    QFETCH(QString, letters);
    QFETCH(bool, changed);
    TScriptedUserInterface ui;
    ui.Answers = {answer};
    // NTSC Film: 352x240 at 23.976025 fps, in a PAL project.
    const auto item = MakeItem(Motion, "1", "352x240", "23.976025");
    TAcceptanceInput input = Input(VideoCdType::Vcd20, TvSystem::Pal, TComplianceMode::Normal);
    input.NbItems = nbItems;
    // The file is accepted in all three rows: declining the offer leads to the TV-system question,
    // not to a refusal.
    QVERIFY(AcceptAnalysedMpeg(*item, input));
    QCOMPARE(Letters(ui.Requests), letters);
    // The outcome comes back through input: TvSystemChanged and System are set when the offer is
    // accepted.
    QCOMPARE(input.TvSystemChanged, changed);
    QCOMPARE(input.System, changed ? TvSystem::Ntsc : TvSystem::Pal);
    // The offer is a warning; the Q question in normal mode is an error.
    QCOMPARE(ui.Requests[0].Kind, letters.startsWith('T') ? TMsgKind::Warning : TMsgKind::Error);
    if (letters.startsWith('T')) {
      QCOMPARE(ui.Requests[0].Text,
               QStringLiteral("\rThe project is PAL while the MPEG file is NTSC Film   \r\r"
                              "Do you want to change the project accordingly ?\r\r\r"
                              "(PAL is a format for use primarily in Europe and Asia)      \r"
                              "(NTSC is a format for use primarily in North America)      "));
    }
    if (letters.endsWith('Q')) {
      QCOMPARE(ui.Requests.last().Text,
               QStringLiteral("\r\"clip.mpg\"\r\r   Your MPEG file is a NTSC Film MPEG file, while "
                              "you project is a PAL VideoCD   \r\r"
                              "   (PAL is a format for use primarily in Europe and Asia)      \r"
                              "   (NTSC is a format for use primarily in North America)      \r\r"
                              "Do you want to add this file anyway ?"));
    }
  }

  // Settings that silence a check.
  void silencedChecks() {
    // Five findings at once: an MPEG2 720x576 item with a high bit rate, bad packets, autopadding
    // and Chinese specifications, on a PAL SVCD.
    auto item = MakeItem(Motion, "2", "720x576");
    item->SetVideoBitrate("0", "2516000");
    item->SetBadPacketsReport("bad packet");
    item->SetAutoPaddingProblem(true);
    item->SetChineseSpecifications(true);
    TAcceptanceInput input = Input(VideoCdType::Svcd10, TvSystem::Pal, TComplianceMode::Normal);
    QList<int> orders;
    for (const TFinding& f : Findings(*item, input)) orders << f.Order;
    // By the flags below, 4 and 12 are the bad-packets and high bit-rate findings, 11 is the KVCD
    // size, 13 is autopadding and 14 goes with the scan offsets.
    QCOMPARE(orders, QList<int>({4, 11, 12, 13, 14}));
    // 720x576 is a KVCD size: the tolerance text, not the format table.
    QVERIFY(Findings(*item, input)[1].Text.contains("KVCD"));
    QVERIFY(!Findings(*item, input)[1].Text.contains("According to"));

    // These four settings silence 4, 11, 12 and 13.
    input.NoBadPacketsWarning = input.DoNotShowHighSvcdBitRateAgain = true;
    input.NoAutoPaddingWarning = input.NoKvcdWarning = true;
    // Updating the scan data offsets silences 14, unless ShowScanOffsetsWarningAlways brings it
    // back.
    input.UpdateScanOffsets = true;
    QVERIFY(Findings(*item, input).isEmpty());
    input.ShowScanOffsetsWarningAlways = true;
    QCOMPARE(Findings(*item, input).size(), 1);
  }

  // The checks read their warning settings from the settings store: the warnings page's
  // "NoPaddingWarning", "NoKVCDWarning" and "ShowSDOWarning" (with the disc option "Update scan
  // data offsets"), and the main page's two "don't show" settings.
  void warningSettings_data() {
    QTest::addColumn<QString>("values");  // NAME=VALUE ..., the rest at the store's defaults
    QTest::addColumn<bool>("updateScanOffsets");
    QTest::addColumn<QList<int>>("orders");
    QTest::newRow("store defaults") << "" << false << QList<int>{4, 12, 14};
    QTest::newRow("store defaults, scan offsets updated") << "" << true << QList<int>{4, 12};
    QTest::newRow("scan offsets warning shown although updated")
        << "ShowSDOWarning=1" << true << QList<int>{4, 12, 14};
    QTest::newRow("autopadding and KVCD warnings on")
        << "NoPaddingWarning=0 NoKVCDWarning=0" << true << QList<int>{4, 11, 12, 13};
    QTest::newRow("bad packets and high bit rate off")
        << "NoBadPacketsWarning=1 DoNotShowHighSvcdBitRateAgain=1" << false << QList<int>{14};
  }
  void warningSettings() {
    QFETCH(QString, values);
    QFETCH(bool, updateScanOffsets);
    QFETCH(QList<int>, orders);
    // A store of its own, declared from the catalogue; the two "don't show" settings are declared
    // here as Boolean ini settings with false defaults.
    TSettings store;
    DeclareCorvidaSettings(store);
    store.Declare("NoBadPacketsWarning", TSettingType::stBoolean, TSettingStorage::ssIniFile,
                  false);
    store.Declare("DoNotShowHighSvcdBitRateAgain", TSettingType::stBoolean,
                  TSettingStorage::ssIniFile, false);
    // Each of the five settings starts at its declared default, so a row's assignments are the
    // only changes.
    for (const char* name : {"NoBadPacketsWarning", "DoNotShowHighSvcdBitRateAgain",
                             "NoPaddingWarning", "NoKVCDWarning", "ShowSDOWarning"})
      store.SetValue(name, store.GetDefault(name));
    // "NAME=VALUE" pairs are split on spaces, and only "1" counts as true: "NoPaddingWarning=0
    // NoKVCDWarning=0" turns both warnings on.
    for (const QString& assignment : values.split(' ', Qt::SkipEmptyParts))
      store.SetValue(assignment.section('=', 0, 0), assignment.section('=', 1) == "1");

    auto item = MakeItem(Motion, "2", "720x576");
    item->SetVideoBitrate("0", "2516000");
    item->SetBadPacketsReport("bad packet");
    item->SetAutoPaddingProblem(true);
    item->SetChineseSpecifications(true);
    TAcceptanceInput input = Input(VideoCdType::Svcd10, TvSystem::Pal, TComplianceMode::Normal);
    input.UpdateScanOffsets = updateScanOffsets;
    // Copies the store's warning settings into input before the checks run.
    ReadWarningSettings(input, store);
    QList<int> found;
    for (const TFinding& f : Findings(*item, input)) found << f.Order;
    // The defaults row gives {4, 12, 14}: with the store's defaults the autopadding and KVCD
    // warnings are off and the others on.
    QCOMPARE(found, orders);
  }

  // Ticking "Don't show this message again" on the high bit-rate question is handed back.
  void highBitRateDoNotShow() {
    TScriptedUserInterface ui;
    // Ticks "Don't show this message again" on the first dialog.
    ui.DoNotShowAnswers = {true};
    auto item = MakeItem(Motion, "2", "480x576");
    item->SetVideoBitrate("0", "2516000");
    TAcceptanceInput input = Input(VideoCdType::Svcd10, TvSystem::Pal, TComplianceMode::Normal);
    QVERIFY(AcceptAnalysedMpeg(*item, input));
    // The tick comes back in input for the caller to keep.
    QVERIFY(input.DoNotShowHighSvcdBitRateAgain);
    // The high bit-rate question is a confirmation, not an error or a warning.
    QCOMPARE(ui.Requests[0].Kind, TMsgKind::Confirmation);
    QCOMPARE(ui.Requests[0].Text,
             QStringLiteral("\r\"clip.mpg\"\r\r   Your MPEG2 file has a maximun bitrate at 2516000 "
                            "bps... you may experience playback troubles.\r   Indeed, some players "
                            "do not play well MPEG2 files with a bitrate greater than 2400000bps "
                            "(2400 kbps).   \r\rDo you want to add this file anyway ?"));
  }

  // The format table text, whole, for one disc type.
  void complianceText() {
    // A PAL MPEG1 352x288 video set against the VCD 1.1 table, which lists only the NTSC formats.
    const auto item = MakeItem(Motion, "1", "352x288");
    QCOMPARE(
        ComplianceText(*item, VideoCdType::Vcd11),
        QStringLiteral(
            "   According to the VideoCD official specifications, only the following MPEG "
            "files types are supported by VCD 1.1:      \r"
            "\r      MPEG Videos   \r\r"
            "         MPEG1 - 352 x 240 - NTSC   \r"
            "         MPEG1 - 352 x 240 - NTSC Film   \r"
            "\r      VCD1.1 does not allow the use of MPEG Pictures   \r\r"
            "\r   Your MPEG file:\r\r         MPEG Video - MPEG1 - 352 x 288 - PAL      \r\r\r"));
    // An audio-only item is described by its layer, frequency, 224kbps bit rate and mode.
    const auto audio = MakeItem(Audio, "1");
    QVERIFY(ComplianceText(*audio, VideoCdType::Svcd10)
                .endsWith("         MPEG Audio only - MPEG Layer2 - 44100 Hz - 224kbps - Stereo    "
                          "  \r\r\r"));
    QVERIFY(ComplianceText(*audio, VideoCdType::Svcd10)
                .contains(
                    "\r      MPEG Stills (Pictures)   \r\r         MPEG2 - 480 x 480 - NTSC   \r"));
  }

  // The short-duration text quotes the playing time in milliseconds.
  void durationText() {
    auto item = MakeItem(Motion, "1", "352x288");
    // 2.970911 s is quoted as 2970 ms: the fraction of a millisecond is dropped, not rounded up.
    item->SetPlayingTime("2.970911");
    const QList<TFinding> findings =
        Findings(*item, Input(VideoCdType::Vcd20, TvSystem::Pal, TComplianceMode::Normal));
    // The only finding is the too-short duration.
    QCOMPARE(findings.size(), 1);
    QCOMPARE(findings[0].Text,
             QStringLiteral("   The duration of this MPEG file is too short ( 2970 < 4000 "
                            "milliseconds)   \r\r"));
  }
};

QTEST_GUILESS_MAIN(TestCompliance)
#include "tst_compliance.moc"
