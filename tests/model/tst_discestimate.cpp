/*
 * Builds small MPEG media with external tools, loads them into a TMpegFiles list and asks the list
 * for its disc size estimate. It then writes a vcdxbuild XML description of the same project,
 * builds a real image from it and compares the sector count vcdxbuild reports with the estimate.
 * Media are made once in a folder under the test binary directory and reused on later runs. Each
 * row builds its image in a fresh temporary directory. The whole test case is skipped when any of
 * the tools cannot be found.
 */
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include "TestSupport.h"
#include "model/EntryPointsList.h"
#include "model/MpegFiles.h"

// The disc size estimate against the sector count of images that vcdxbuild really builds.
//
// The estimate counts the MPEG tracks exactly and stands for the ISO 9660 track with fixed
// amounts; on VCD it keeps 42 sectors for the LOT and PSD of the PlayBack Control, so it may
// exceed the real image by up to one second of disc (75 sectors) and must never fall short of
// it for discs like these.
namespace {

// Upper bound of the checked difference, estimate minus actual, in sectors; a negative difference
// fails whatever this value is.
constexpr int EstimateMargin = 75;

// The folder lives outside any temporary directory, so files made here persist between runs, which
// is what lets Medium reuse them.
QString MediaFolder() {
  return QStringLiteral(CORVIDA_TEST_BINARY_DIR) + QStringLiteral("/model_media/");
}

// Runs a program to completion with stdout and stderr merged. It returns true only for a normal
// exit with code 0 within two minutes, and fills output whenever the program finished, even on
// failure, so callers can show it.
bool Run(const QString& program, const QStringList& args, const QString& workDir = {},
         QString* output = nullptr) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  if (!workDir.isEmpty()) process.setWorkingDirectory(workDir);
  process.start(program, args);
  // On timeout the process is killed and waited for, so the QProcess is not destroyed while still
  // running; output stays unset in that case.
  if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished();
    return false;
  }
  const QString text = QString::fromUtf8(process.readAll());
  if (output) *output = text;
  // A crash counts as failure as well as a non-zero exit code; at most the first 2000 characters
  // of output are logged.
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    qWarning().noquote() << program << args.join(QLatin1Char(' ')) << "failed:" << text.left(2000);
    return false;
  }
  return true;
}

// Prepends options that hide ffmpeg's banner, log errors only and overwrite existing files with
// -y, so a partial file left by an earlier attempt does not stop a rebuild.
QStringList Ffmpeg(const QStringList& args) {
  return QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                     QStringLiteral("error"), QStringLiteral("-y")} +
         args;
}

// A motion video of a few seconds in the format of the target ("pal-vcd", "pal-svcd").
bool MakeVideo(const QString& file, const QString& target, const QString& size, int seconds,
               int tone) {
  // Generated test pattern video at 25 fps plus a sine tone, cut to the given seconds; the -target
  // preset chooses the codecs and container for the disc format.
  return Run(
      QStringLiteral("ffmpeg"),
      Ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
              QStringLiteral("testsrc=size=%1:rate=25").arg(size), QStringLiteral("-f"),
              QStringLiteral("lavfi"), QStringLiteral("-i"),
              QStringLiteral("sine=frequency=%1:sample_rate=44100").arg(tone), QStringLiteral("-t"),
              QString::number(seconds), QStringLiteral("-target"), target, file}));
}

// An MPEG still: a JPEG picture through jpeg2yuv | mpeg2enc, then mplex.
bool MakeStill(const QString& file, const QString& size, bool svcd, int maxKBytes) {
  // The elementary stream gets an MPEG-2 extension for SVCD and an MPEG-1 extension otherwise; the
  // same format number goes to both mpeg2enc and mplex so encoder and multiplexer agree.
  const QString jpeg = file + QStringLiteral(".jpg");
  const QString elementary = file + (svcd ? QStringLiteral(".m2v") : QStringLiteral(".m1v"));
  const QString format = svcd ? QStringLiteral("7") : QStringLiteral("6");
  if (!Run(QStringLiteral("ffmpeg"),
           Ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                   QStringLiteral("testsrc=size=%1:rate=1").arg(size), QStringLiteral("-pix_fmt"),
                   QStringLiteral("yuvj420p"), QStringLiteral("-frames:v"), QStringLiteral("1"),
                   jpeg})))
    return false;
  // decode writes into encode's stdin; the pipe is set before either process starts, and both are
  // waited for with a minute each.
  QProcess decode, encode;
  decode.setStandardOutputProcess(&encode);
  encode.setProcessChannelMode(QProcess::MergedChannels);
  decode.start(
      QStringLiteral("jpeg2yuv"),
      {QStringLiteral("-n"), QStringLiteral("1"), QStringLiteral("-I"), QStringLiteral("p"),
       QStringLiteral("-f"), QStringLiteral("25"), QStringLiteral("-j"), jpeg});
  encode.start(QStringLiteral("mpeg2enc"),
               {QStringLiteral("-f"), format, QStringLiteral("-T"), QString::number(maxKBytes),
                QStringLiteral("-a"), QStringLiteral("2"), QStringLiteral("-o"), elementary});
  if (!decode.waitForFinished(60000) || !encode.waitForFinished(60000)) return false;
  // A missing or empty elementary stream counts as failure before mplex is tried; QFileInfo
  // reports size 0 for a missing file.
  if (QFileInfo(elementary).size() <= 0) return false;
  return Run(QStringLiteral("mplex"),
             {QStringLiteral("-f"), format, QStringLiteral("-o"), file, elementary});
}

// A 3-second stereo layer 2 tone at 224k is wrapped by mplex; the && skips mplex when ffmpeg
// fails.
bool MakeAudio(const QString& file) {
  const QString mp2 = file + QStringLiteral(".mp2");
  return Run(QStringLiteral("ffmpeg"),
             Ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("sine=frequency=440:sample_rate=44100"), QStringLiteral("-t"),
                     QStringLiteral("3"), QStringLiteral("-ac"), QStringLiteral("2"),
                     QStringLiteral("-c:a"), QStringLiteral("mp2"), QStringLiteral("-b:a"),
                     QStringLiteral("224k"), QStringLiteral("-f"), QStringLiteral("mp2"), mp2})) &&
         Run(QStringLiteral("mplex"),
             {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-o"), file, mp2});
}

// Makes a medium once; later runs reuse it.
QString Medium(const QString& name) {
  // Any non-empty file already in the folder counts as made and is returned without rebuilding.
  const QString file = MediaFolder() + name;
  // Only the file names listed below can be made; any other name leaves made false.
  if (QFileInfo(file).size() > 0) return file;
  QDir().mkpath(MediaFolder());
  bool made = false;
  if (name == QLatin1String("vcd_3s.mpg"))
    made = MakeVideo(file, QStringLiteral("pal-vcd"), QStringLiteral("352x288"), 3, 440);
  else if (name == QLatin1String("vcd_2s.mpg"))
    made = MakeVideo(file, QStringLiteral("pal-vcd"), QStringLiteral("352x288"), 2, 660);
  else if (name == QLatin1String("svcd_3s.mpg"))
    made = MakeVideo(file, QStringLiteral("pal-svcd"), QStringLiteral("480x576"), 3, 880);
  else if (name == QLatin1String("still_352.mpg"))
    made = MakeStill(file, QStringLiteral("352x288"), false, 40);
  else if (name == QLatin1String("still_704.mpg"))
    made = MakeStill(file, QStringLiteral("704x576"), false, 100);
  else if (name == QLatin1String("still_svcd.mpg"))
    made = MakeStill(file, QStringLiteral("480x576"), true, 100);
  else if (name == QLatin1String("audio.mpg"))
    made = MakeAudio(file);
  // An empty string means the medium could not be made; the test reports that with QVERIFY2.
  return made && QFileInfo(file).size() > 0 ? file : QString();
}

// Trims, then escapes the characters that matter inside a double-quoted XML attribute. & is
// replaced first so the & of the entities added afterwards is not escaped again; for example a"b
// becomes a&quot;b.
QString Attr(const QString& text) {
  QString t = text.trimmed();
  // Must stay the first replacement, or &quot; would turn into &amp;quot;.
  t.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
  t.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
  t.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
  return t;
}

// A plain description of the project, with the identifiers and derived links of the model.
QStringList Description(const TMpegFiles& list, VideoCdType type, const QString& stockVideo,
                        bool pbc) {
  // Svcd10 gives class svcd version 1.0; every other type gives class vcd version 2.0.
  const bool svcd = type == VideoCdType::Svcd10;
  QStringList x;
  x << QStringLiteral("<?xml version=\"1.0\"?>")
    << QStringLiteral(
           "<!DOCTYPE videocd PUBLIC \"-//GNU//DTD VideoCD//EN\" "
           "\"http://www.gnu.org/software/vcdimager/videocd.dtd\">")
    << QStringLiteral(
           "<videocd xmlns=\"http://www.gnu.org/software/vcdimager/1.0/\" "
           "class=\"%1\" version=\"%2\">")
           .arg(svcd ? QStringLiteral("svcd") : QStringLiteral("vcd"),
                svcd ? QStringLiteral("1.0") : QStringLiteral("2.0"))
    << QStringLiteral(
           "<info><album-id></album-id><volume-count>1</volume-count>"
           "<volume-number>1</volume-number><restriction>0</restriction></info>")
    << QStringLiteral(
           "<pvd><volume-id>ESTIMATE</volume-id><system-id>CD-RTOS CD-BRIDGE"
           "</system-id><application-id></application-id><preparer-id/>"
           "<publisher-id>CORVIDA</publisher-id></pvd>");
  // Written only when the list has segments; every item that is not a sequence, still or audio,
  // becomes a segment item named after the play item id of its first selection.
  if (list.NbSegments() > 0) {
    x << QStringLiteral("<segment-items>");
    for (int i = 0; i < list.Count(); ++i) {
      const TMpegFile* item = list.Item(i);
      if (!item->IsSequence())
        x << QStringLiteral("<segment-item src=\"%1\" id=\"%2\"/>")
                 .arg(Attr(item->FullPath()),
                      Attr(item->EntryPoints()->Selection(0)->PlayItemId()));
    }
    x << QStringLiteral("</segment-items>");
  }
  // The sequence block is always written, even when empty. Each sequence takes its default entry
  // from selection 0 and one entry per later entry point, with the time as seconds text, e.g.
  // 0:00:01.000 gives 1.000.
  x << QStringLiteral("<sequence-items>");
  for (int i = 0; i < list.Count(); ++i) {
    const TMpegFile* item = list.Item(i);
    if (!item->IsSequence()) continue;
    const TEntryPointsList* ep = item->EntryPoints();
    x << QStringLiteral("<sequence-item src=\"%1\" id=\"%2\">")
             .arg(Attr(item->FullPath()), Attr(ep->Selection(0)->PlayItemId()))
      << QStringLiteral("<default-entry id=\"%1\"/>").arg(Attr(ep->Selection(0)->DefaultEntryId()));
    for (int e = 1; e < ep->Count(); ++e)
      x << QStringLiteral("<entry id=\"%1\">%2</entry>")
               .arg(Attr(ep->Selection(e)->PlayItemId()), TimeText::ToSecondsText(ep->TimeText(e)));
    x << QStringLiteral("</sequence-item>");
  }
  // With no sequence in the list, the stock video becomes the only sequence, numbered one past the
  // last item so its ids follow those of the model's items.
  if (list.NbSequences() == 0 && !stockVideo.isEmpty()) {
    const QString number = VcdIds::ItemNumberText(list.Count() + 1);
    x << QStringLiteral("<sequence-item src=\"%1\" id=\"Sequence-%2-01\">")
             .arg(Attr(stockVideo), number)
      << QStringLiteral("<default-entry id=\"Chapter-%1-01\"/>").arg(number)
      << QStringLiteral("</sequence-item>");
  }
  x << QStringLiteral("</sequence-items>");

  // Gathers every selection of every item in list order and numbers them Selection-000,
  // Selection-001 and so on. All ids are set before any selection is written, because links may
  // point to selections written later.
  if (pbc) {
    std::vector<TPbcSelection*> all;
    for (int i = 0; i < list.Count(); ++i)
      for (int e = 0; e < list.Item(i)->EntryPoints()->Count(); ++e)
        all.push_back(list.Item(i)->EntryPoints()->Selection(e));
    // Three digits zero-padded; the ids are written into the model's own selections.
    for (size_t n = 0; n < all.size(); ++n)
      all[n]->SetSelectionId(QStringLiteral("Selection-%1").arg(n, 3, 10, QLatin1Char('0')));
    x << QStringLiteral("<pbc>");
    for (TPbcSelection* s : all) {
      // SelectionItself is a marker for the selection holding the link, so it resolves to s's own
      // id.
      const auto ref = [s](const TPbcSelection* target) {
        return target == SelectionItself() ? s->SelectionId() : target->SelectionId();
      };
      // Null targets and SelectionDisabled write no element at all.
      const auto link = [&](const char* element, const TPbcSelection* target) {
        if (target && target != SelectionDisabled())
          x << QStringLiteral("<%1 ref=\"%2\"/>").arg(QLatin1String(element), ref(target));
      };
      x << QStringLiteral("<selection id=\"%1\">").arg(s->SelectionId());
      // lastKey is the highest key from 1 to 99 with a target, or 0 if none; it limits how many
      // select elements are written.
      int lastKey = 0;
      for (int k = 1; k <= 99; ++k)
        if (s->Key(k)) lastKey = k;
      // bsn is written only when keys are enabled and at least one key has a target.
      if (s->IsKeysEnabled() && lastKey > 0) x << QStringLiteral("<bsn>1</bsn>");
      link("prev", s->Prev());
      link("next", s->Next());
      link("return", s->Return());
      link("default", s->Default());
      link("timeout", s->Timeout());
      x << QStringLiteral("<wait>%1</wait>").arg(s->Wait())
        << QStringLiteral("<loop jump-timing=\"immediate\">%1</loop>").arg(s->LoopCount())
        << QStringLiteral("<play-item ref=\"%1\"/>").arg(Attr(s->PlayItemId()));
      // Select elements are positional, so keys 1 to lastKey are all written. A key without a
      // target refers back to the selection itself, which keeps later keys on their numbers; with
      // keys 1 and 3 set, the second select points to s.
      if (s->IsKeysEnabled())
        for (int k = 1; k <= lastKey; ++k)
          x << QStringLiteral("<select ref=\"%1\"/>")
                   .arg(s->Key(k) ? ref(s->Key(k)) : s->SelectionId());
      x << QStringLiteral("</selection>");
    }
    x << QStringLiteral("<endlist id=\"Selection-end\" rejected=\"true\"/>")
      << QStringLiteral("</pbc>");
  }
  x << QStringLiteral("</videocd>");
  return x;
}

}  // namespace

class TestDiscEstimate : public QObject {
  Q_OBJECT

 private slots:
  // QSKIP in initTestCase skips every test of the class, so a machine without the tools passes
  // without building anything.
  void initTestCase() {
    for (const char* tool : {"vcdxbuild", "ffmpeg", "jpeg2yuv", "mpeg2enc", "mplex"})
      if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
        QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
  }

  // items: "seq:file", "seq:file@chapter seconds", "still:file", "audio:file".
  void estimateAgainstImage_data() {
    // type holds a VideoCdType as int; items is a space-separated list; stock is a medium file
    // name or empty.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("stock");
    QTest::addColumn<bool>("pbc");
    const int vcd20 = int(VideoCdType::Vcd20), svcd = int(VideoCdType::Svcd10);
    // Each of the three layouts runs once with PBC and once without, giving six rows.
    for (const bool pbc : {true, false}) {
      const char* suffix = pbc ? ", PBC" : ", no PBC";
      QTest::newRow(qPrintable(QStringLiteral("VCD 2.0, two videos") + QLatin1String(suffix)))
          << vcd20 << "seq:vcd_3s.mpg@1 seq:vcd_2s.mpg"
          << "" << pbc;
      QTest::newRow(qPrintable(QStringLiteral("SVCD, a video and a still") + QLatin1String(suffix)))
          << svcd << "seq:svcd_3s.mpg still:still_svcd.mpg"
          << "" << pbc;
      QTest::newRow(qPrintable(QStringLiteral("VCD 2.0, stills and audio") + QLatin1String(suffix)))
          << vcd20 << "still:still_352.mpg still:still_704.mpg audio:audio.mpg"
          << "vcd_2s.mpg" << pbc;
    }
  }
  void estimateAgainstImage() {
    QFETCH(int, type);
    QFETCH(QString, items);
    QFETCH(QString, stock);
    QFETCH(bool, pbc);
    const VideoCdType cdType = VideoCdType(type);

    TMpegFiles list;
    {
      // The bracket lives only while the items are added; the estimate is taken after it has gone
      // out of scope.
      TPbcUpdateBracket bracket;
      for (const QString& entry : items.split(QLatin1Char(' '))) {
        const QString kind = entry.section(QLatin1Char(':'), 0, 0);
        const QString rest = entry.section(QLatin1Char(':'), 1);
        // For "seq:vcd_3s.mpg@1", kind is seq, rest is vcd_3s.mpg@1, the medium is vcd_3s.mpg and
        // a chapter is added at 1000 ms, i.e. 0:00:01.000.
        const QString path = Medium(rest.section(QLatin1Char('@'), 0, 0));
        QVERIFY2(!path.isEmpty(), qPrintable(QStringLiteral("could not make ") + rest));
        // Any kind other than seq or still is taken as audio-only.
        auto* item =
            new TMpegFile(path, kind == QLatin1String("seq")     ? MpegItemKind::Sequence
                                : kind == QLatin1String("still") ? MpegItemKind::Still
                                                                 : MpegItemKind::AudioOnly);
        if (rest.contains(QLatin1Char('@')))
          item->AddEntryPoint(
              TimeText::FromMilliseconds(rest.section(QLatin1Char('@'), 1).toLongLong() * 1000),
              true);
        // A failing QVERIFY returns from the test function at once, leaving the remaining entries
        // unread.
        QVERIFY(list.Add(item));
      }
    }
    const QString stockPath = stock.isEmpty() ? QString() : Medium(stock);

    TDiscSizeInput in;
    in.VideoCdType = cdType;
    // The gaps come from default settings for the chosen disc type.
    in.Gaps = EffectiveGaps(TGapSettings{}, cdType, 1);
    in.StockVideoBytes = stockPath.isEmpty() ? 0 : QFileInfo(stockPath).size();
    const TDiscSize estimate = list.EstimateDiscSize(in);

    // The temporary directory is the working directory of vcdxbuild, so the relative disc.xml,
    // disc.bin and disc.cue all live there and are removed with it.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile xml(dir.filePath(QStringLiteral("disc.xml")));
    QVERIFY(xml.open(QIODevice::WriteOnly));
    xml.write(Description(list, cdType, stockPath, pbc).join(QLatin1Char('\n')).toUtf8());
    xml.close();
    QString output;
    // The arguments name a bin/cue image, disc.bin and disc.cue, built from disc.xml; the whole
    // output is kept for the checks below.
    const bool built =
        Run(QStringLiteral("vcdxbuild"),
            {QStringLiteral("--gui"), QStringLiteral("-p"), QStringLiteral("-i"),
             QStringLiteral("bincue"), QStringLiteral("-o"), QStringLiteral("bin=disc.bin"),
             QStringLiteral("-o"), QStringLiteral("cue=disc.cue"), QStringLiteral("disc.xml")},
            dir.path(), &output);
    QVERIFY2(built, qPrintable(output.right(3000)));
    // The sector count is taken from vcdxbuild's final success line; without that line the test
    // fails showing the tail of the output.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("finished ok, image created with (\\d+) sectors"))
            .match(output);
    QVERIFY2(m.hasMatch(), qPrintable(output.right(2000)));
    const int actual = m.captured(1).toInt();
    // The image file holds exactly that many raw sectors.
    QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("disc.bin"))).size(), qint64(actual) * 2352);

    // Positive when the estimate is larger: an estimate of 1100 against 1060 real sectors gives 40
    // and passes, while 1101 real sectors gives -1 and fails.
    const int difference = estimate.Sectors - actual;
    qInfo().noquote() << QStringLiteral("estimate %1, vcdxbuild %2, difference %3 sectors")
                             .arg(estimate.Sectors)
                             .arg(actual)
                             .arg(difference);
    QVERIFY2(
        difference >= 0 && difference <= EstimateMargin,
        qPrintable(
            QStringLiteral("estimate %1 against %2 sectors").arg(estimate.Sectors).arg(actual)));
    // The minutes of the estimate must equal the minutes Vcd::DiscMinutes derives from the real
    // sector count.
    QCOMPARE(estimate.Minutes, Vcd::DiscMinutes(actual));
  }
};

QTEST_GUILESS_MAIN(TestDiscEstimate)
#include "tst_discestimate.moc"
