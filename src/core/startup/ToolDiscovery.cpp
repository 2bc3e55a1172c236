/*
 * Finds the outside tools, runs each once to read its version from the captured output, checks
 * that version against the accepted ones, and stores paths, version texts and flags in a
 * TToolDiscovery. Each Find function clears its part of the results first, so a failure leaves no
 * stale paths, and it returns Usable, Unusable or EndProgram. Problems are reported in boxes, and
 * some boxes can be silenced by a "Don't show" flag kept in StartupFlags. A found VCDImager also
 * sets the imager series and the plain-path rule of TIsoTree.
 */
#include "startup/ToolDiscovery.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "Version.h"
#include "base/Translate.h"
#include "base/UserInterface.h"
#include "exec/ConsoleIO.h"
#include "iso/IsoTree.h"
#include "platform/Folders.h"
#include "platform/StartupTrace.h"
#include "platform/ToolLocator.h"
#include "startup/StartupFlags.h"
#include "vcdimager/UsefulMpeg.h"

namespace {

const QString kProgram = QStringLiteral(CORVIDA_PRODUCT_NAME);

// Empty in gives empty out; otherwise the result is the absolute folder with a trailing slash, so
// "/usr/bin/cdrdao" gives "/usr/bin/". A relative path is resolved against the current folder.
QString FolderOf(const QString& path) {
  if (path.isEmpty()) return {};
  QString folder = QFileInfo(path).absolutePath();
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

// Shows a start-up box. A box bound to a "Don't show this message again" flag is skipped
// when the flag is set, and sets it when the user ticks the box.
void ShowBox(TMsgKind kind, const QString& text, const TDiscoveryEnvironment& environment,
             const QString& doNotShowName = {}) {
  // A skipped box leaves only a trace line.
  if (!doNotShowName.isEmpty() && StartupFlags().DoNotShowFlag(doNotShowName)) {
    Trace(QStringLiteral("Box not shown (") + doNotShowName + QStringLiteral(")"));
    return;
  }
  TDialogRequest request;
  request.Kind = kind;
  request.Text = text;
  request.ShowDoNotShowAgain = !doNotShowName.isEmpty();
  const TDialogResult result = UserInterface().ShowDialog(request);
  // The answer is recorded only when the tick box was offered and ticked, and it goes to the
  // settings file that the environment names.
  if (request.ShowDoNotShowAgain && result.DoNotShowAgain)
    RecordDoNotShow(doNotShowName, environment.SettingsFileName());
}

QString InstallFullDistribution() {
  return FormatS(
      Tr(QStringLiteral("Please, install the %s full distribution to have all the required files")),
      kProgram);
}

QString VersionWarning(const QString& versions, const QString& package) {
  // FormatS fills the three %s in order: the program name, the accepted versions, then the package
  // name.
  return FormatS(Tr(QStringLiteral("This version of %s supports only the version %s of \"%s\"")),
                 {kProgram, versions, package});
}

QString MustBeInFolder(const QString& file, const QString& folder) {
  // The text starts and ends with a line break because it forms a whole box text.
  return QStringLiteral("\n") +
         FormatS(Tr(QStringLiteral("\"%s\" must be in the folder \"%s\"")), {file, folder}) +
         QStringLiteral(".  \n");
}

void ShowCygwinConflict(const TDiscoveryEnvironment& environment) {
  // The lines that named Windows' system folders have no counterpart here.
  const QString text =
      Tr(QStringLiteral("You have multiple copies of cygwin1.dll on your system, and two "
                        "different versions of this dll can not be used at the same time.")) +
      QStringLiteral(" ") +
      FormatS(Tr(QStringLiteral("%s uses cygwin1.dll and another application, currently "
                                "running on your system, uses another version of it.")),
              kProgram) +
      QStringLiteral("\n\n") +
      FormatS(Tr(QStringLiteral(
                  "To solve this problem, search for cygwin1.dll on your computer and delete "
                  "them all (including the ones that come with %s) except the most recent "
                  "version. Then, you should put the most recent version:")),
              kProgram) +
      QStringLiteral("\n\n  ") +
      Tr(QStringLiteral("in the \"bin\" directory of your cygwin distribution if you have one")) +
      QStringLiteral("\n\n  ") +
      Tr(QStringLiteral("or in a directory mentioned in the PATH environment variable of your "
                        "Windows")) +
      QStringLiteral(".\n");
  // No "Don't show" name is given, so this box appears every time.
  ShowBox(TMsgKind::Error, text, environment);
}

// Lines of a capture without the empty entry that ends every capture.
QStringList OutputLines(const TCaptureResult& capture) {
  QStringList lines = capture.Lines;
  // Only one trailing empty entry is removed.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

void TraceCapture(const QString& tool, const TCaptureResult& capture) {
  // Does nothing unless the trace is on; otherwise it writes one line with the start state, exit
  // code, time-out and error text.
  if (!StartupTraceEnabled()) return;
  Trace(tool + QStringLiteral(": started ") +
        (capture.Started ? QStringLiteral("yes") : QStringLiteral("no")) +
        QStringLiteral(", exit code ") + QString::number(capture.ExitCode) +
        (capture.TimedOut ? QStringLiteral(", killed after the time-out") : QString()) +
        (capture.Error.isEmpty() ? QString() : QStringLiteral(", ") + capture.Error));
}

bool ContainsVersion(const QString& text, const char* pattern) {
  // The pattern is compiled anew on each call.
  return QRegularExpression(QString::fromLatin1(pattern)).match(text).hasMatch();
}

}  // namespace

// Example: "vcdxbuild (GNU VCDImager) 0.7.14" loses its parentheses, is cut to start at "GNU",
// loses that first "GNU " and becomes "VCDImager 0.7.14". The last line starting with "vcd", in
// any case, is the one used; with no such line the result is empty.
QString VcdImagerVersionText(const QStringList& lines) {
  QString line;
  for (const QString& l : lines) {
    if (l.startsWith(QLatin1String("vcd"), Qt::CaseInsensitive)) line = l;
  }
  QString text = line.trimmed();
  text.remove(QLatin1Char('('));
  text.remove(QLatin1Char(')'));
  const qsizetype gnu = text.indexOf(QLatin1String("GNU"));
  if (gnu > 0) text = text.mid(gnu);
  const qsizetype gnuBlank = text.indexOf(QLatin1String("GNU "));
  if (gnuBlank >= 0) text.remove(gnuBlank, 4);
  return text.trimmed();
}

bool IsAcceptedVcdImagerVersion(const QString& versionText) {
  // The 0.7 numbers need a blank before them. The 2.0 pattern accepts "2.0" or "2.0.5" at the
  // start or after a blank, but not "12.0" or "2.01".
  return versionText.contains(QLatin1String(" 0.7.12")) ||
         versionText.contains(QLatin1String(" 0.7.13")) ||
         versionText.contains(QLatin1String(" 0.7.14")) ||
         ContainsVersion(versionText, R"((^|\s)2\.0(\.\d+)?\b)");
}

// Blank lines and WARNING lines are skipped, and reading stops at the first Usage line. The
// version line is the last one starting with "CdrDao" in any case; its text before " - " loses
// "version ", so "Cdrdao version 1.2.4 - ..." gives "Cdrdao 1.2.4". A burnatonce line appends "+
// (...)", holding the text after its 29-character prefix and before " - ".
QString CdrdaoVersionText(const QStringList& lines) {
  QString versionLine;
  QString extension;
  for (const QString& line : lines) {
    if (line.trimmed().isEmpty() || line.startsWith(QLatin1String("WARNING"))) continue;
    if (line.startsWith(QLatin1String("Usage"))) break;
    if (line.startsWith(QLatin1String("CdrDao"), Qt::CaseInsensitive)) versionLine = line;
    if (line.startsWith(QLatin1String("burnatonce extensions version"))) {
      const QString before = line.section(QStringLiteral(" - "), 0, 0);
      extension = QStringLiteral("+ (") + before.mid(29).trimmed() + QLatin1Char(')');
    }
  }
  QString text = versionLine.section(QStringLiteral(" - "), 0, 0).trimmed();
  text.remove(QStringLiteral("version "), Qt::CaseInsensitive);
  return text + extension;
}

bool IsAcceptedCdrdaoVersion(const QString& versionText) {
  // As with the imager: " 1.1.7" after a blank, or 1.2 with an optional patch number, so "Cdrdao
  // 1.2.4" passes.
  return versionText.contains(QLatin1String(" 1.1.7")) ||
         ContainsVersion(versionText, R"((^|\s)1\.2(\.\d+)?\b)");
}

// The last line that begins with either prefix is used, and what follows the prefix up to the
// first "(" is the version, so "mjpegtools mplex-2 version 2.1.0 (x)" gives "2.1.0". Lines
// containing "unknown option" are ignored.
QString MplexVersionText(const QStringList& lines) {
  static const QString prefixes[] = {QStringLiteral("mjpegtools mplex version"),
                                     QStringLiteral("mjpegtools mplex-2 version")};
  QString version;
  for (const QString& line : lines) {
    if (line.trimmed().isEmpty() || line.contains(QLatin1String("unknown option"))) continue;
    for (const QString& prefix : prefixes) {
      if (line.startsWith(prefix)) version = line.mid(prefix.size());
    }
  }
  return version.section(QLatin1Char('('), 0, 0).trimmed();
}

// "2", or any version starting "2.", gives 5. A version without "1.6" gives 0, which the caller
// rejects; "20.1" also gives 0. Three exact 1.6 builds give 1, 2 and 3, and any other text
// containing "1.6", such as "1.6.2", gives 4.
int MjpegFlavourFor(const QString& version) {
  if (ContainsVersion(version, R"(^2(\.|$))")) return 5;
  if (!version.contains(QLatin1String("1.6"))) return 0;
  if (version == QLatin1String("1.6.0-beta1")) return 1;
  if (version == QLatin1String("1.6.0-rc2")) return 2;
  if (version == QLatin1String("1.6.1")) return 3;
  return 4;
}

bool HasCygwinConflict(const QStringList& lines) {
  for (const QString& line : lines) {
    // One matching line in the output is enough.
    if (line.contains(QLatin1String("shared version mismatch detected"))) return true;
  }
  return false;
}

// These texts only describe the versions. The checks above and MjpegFlavourFor decide what is
// accepted, so changing one needs a matching change in the other.
QString AcceptedVcdImagerVersions() { return QStringLiteral("0.7.12, 0.7.13, 0.7.14, 2.0.x"); }
QString AcceptedCdrdaoVersions() { return QStringLiteral("1.1.7, 1.2.x"); }
QString AcceptedMplexVersions() { return QStringLiteral("1.6.x, 2.x"); }

// Locate starts out as FindTool.
TDiscoveryEnvironment::TDiscoveryEnvironment() : Locate(FindTool) {}

QString TDiscoveryEnvironment::SettingsFileName() const {
  // An empty SettingsFile means the default path from Folders.
  return SettingsFile.isEmpty() ? Folders::SettingsFilePath() : SettingsFile;
}

// Locates vcdxbuild in the "VCDImager" group, runs it with -V and accepts it only when its version
// passes; its three companions must then be found as well. Every failure clears the paths, shows a
// box that no "Don't show" flag can hide and returns EndProgram.
TFindOutcome FindVcdImager(TToolDiscovery& results, const TDiscoveryEnvironment& environment) {
  Trace(QStringLiteral("Find VcdImager"));
  // Reset before the search, so a failure leaves no value from an earlier run.
  results.ImagerVariant = 0;
  results.ImagerVersionText = QStringLiteral("No GNU VCDImager");
  results.AltImagerFolder.clear();
  results.AltImagerVersion.clear();
  results.VcdxBuild = environment.Locate(QStringLiteral("VCDImager"), QStringLiteral("vcdxbuild"));
  results.ImagerFolder = FolderOf(results.VcdxBuild);
  // V01 to V06 mark the progress of this search in the trace.
  Trace(QStringLiteral("V01 ") + results.VcdxBuild);

  auto fail = [&results] {
    results.ImagerVersionText = QStringLiteral("No GNU VCDImager");
    results.ImagerFolder.clear();
    results.AltImagerFolder.clear();
    results.VcdxBuild.clear();
    results.VcdxMinfo.clear();
    results.VcdxRip.clear();
    results.Cdxa2Mpeg.clear();
  };
  auto notFound = [&] {
    ShowBox(TMsgKind::Error,
            FormatS(Tr(QStringLiteral("\"%s\" (from %s) not found")),
                    {QStringLiteral("vcdxbuild"), QStringLiteral("GNU VCDImager")}) +
                QStringLiteral("... \n\n") +
                FormatS(Tr(QStringLiteral("Some files required by %s are missing")), kProgram) +
                QStringLiteral("... \n") + InstallFullDistribution() + QStringLiteral(".     "),
            environment);
    fail();
    return TFindOutcome::EndProgram;
  };

  if (results.VcdxBuild.isEmpty()) return notFound();
  const TCaptureResult capture =
      RunAndCapture(results.VcdxBuild, {QStringLiteral("-V")}, environment.TimeoutMs);
  TraceCapture(QStringLiteral("vcdxbuild -V"), capture);
  Trace(QStringLiteral("V02"));
  // A tool that cannot start or hangs counts as not found.
  if (!capture.Started || capture.TimedOut) return notFound();
  const QStringList lines = OutputLines(capture);
  if (HasCygwinConflict(lines)) {
    ShowCygwinConflict(environment);
    fail();
    return TFindOutcome::EndProgram;
  }
  QString version;
  // The version is read only after a zero exit code with some output; otherwise it stays empty and
  // fails the check below.
  if (capture.ExitCode == 0 && !lines.isEmpty()) version = VcdImagerVersionText(lines);
  Trace(QStringLiteral("V03 ") + version);
  if (!IsAcceptedVcdImagerVersion(version)) {
    // The box ends the program, so it is shown whatever "Don't show" flag was once set:
    // start-up never ends without saying why.
    ShowBox(TMsgKind::Warning,
            QStringLiteral("\n") +
                VersionWarning(AcceptedVcdImagerVersions(), QStringLiteral("GNU VCDImager")) +
                QStringLiteral("...   "),
            environment);
    fail();
    return TFindOutcome::EndProgram;
  }
  Trace(QStringLiteral("V04"));
  // Each entry points into results, so the loop fills those fields in place; the first missing
  // companion ends the search.
  const struct {
    const char* Name;
    QString* Path;
  } companions[] = {{"vcdxminfo", &results.VcdxMinfo},
                    {"vcdxrip", &results.VcdxRip},
                    {"cdxa2mpeg", &results.Cdxa2Mpeg}};
  for (const auto& companion : companions) {
    const QString name = QString::fromLatin1(companion.Name);
    *companion.Path = environment.Locate(QStringLiteral("VCDImager"), name);
    if (companion.Path->isEmpty()) {
      // The folder named in the box is the one vcdxbuild was found in.
      ShowBox(TMsgKind::Error, MustBeInFolder(name, results.ImagerFolder), environment);
      fail();
      return TFindOutcome::EndProgram;
    }
  }
  Trace(QStringLiteral("V05"));
  // ImagerVariant stays 0 until every check has passed.
  results.ImagerVariant = 1;
  results.ImagerVersionText = version;
  // The 0.7 tools fail on characters above code 127 in file names; the 2.0 tools do not.
  SetCurrentImagerSeries(version.contains(QLatin1String(" 0.7.")) ? TImagerSeries::V07
                                                                  : TImagerSeries::V20);
  TIsoTree::PlainSourcePathsOnly = CurrentImagerSeries() == TImagerSeries::V07;
  Trace(QStringLiteral("V06 ") + version);
  return TFindOutcome::Usable;
}

TFindOutcome FindMediaPlayer(TToolDiscovery& results, const TDiscoveryEnvironment& environment) {
  Trace(QStringLiteral("Find MediaPlayer"));
  // An unset CanCreatePlayer counts as no player.
  results.MediaPlayerAvailable = environment.CanCreatePlayer && environment.CanCreatePlayer();
  if (results.MediaPlayerAvailable) return TFindOutcome::Usable;
  // No "Don't show" name is given: the box is always shown and start-up ends.
  ShowBox(TMsgKind::Warning,
          FormatS(Tr(QStringLiteral("The media library %s (required by %s) does not seem to be "
                                    "installed (or fully installed) on this system")),
                  {QStringLiteral("libmpv"), kProgram}) +
              QStringLiteral(".   \n\n") +
              FormatS(Tr(QStringLiteral(
                          "Please install it with the package manager of your distribution "
                          "(package %s)")),
                      QStringLiteral("libmpv2")),
          environment);
  return TFindOutcome::EndProgram;
}

// Unlike the imager search, most failures here return Unusable, so start-up goes on without
// burning, and the not-found and bad-version boxes can be silenced by their flags. Only a
// cygwin1.dll conflict returns EndProgram.
TFindOutcome FindCdrDao(TToolDiscovery& results, const TDiscoveryEnvironment& environment) {
  // AccessLayer and CdrdaoSptiFolder are only reset in this function.
  results.CdrdaoKind = 0;
  results.CdrdaoVersionText = QStringLiteral("No CDRDAO");
  results.AccessLayer = 0;
  results.BurningEnabled = false;
  results.CdrdaoSptiFolder.clear();
  results.Cdrdao = environment.Locate(QStringLiteral("CDRDAO"), QStringLiteral("cdrdao"));
  results.CdrdaoFolder = FolderOf(results.Cdrdao);

  auto disable = [&results] {
    results.CdrdaoVersionText = QStringLiteral("No CDRDAO");
    results.CdrdaoFolder.clear();
    results.Cdrdao.clear();
    return TFindOutcome::Unusable;
  };
  auto notFound = [&] {
    ShowBox(TMsgKind::Warning,
            FormatS(Tr(QStringLiteral("\"%s\" not found")), QStringLiteral("CDRDAO")) +
                QStringLiteral(". \n\n") +
                FormatS(Tr(QStringLiteral("If you want to burn with %s...")), kProgram) +
                QStringLiteral(" \n") + InstallFullDistribution() + QStringLiteral(".     "),
            environment, QStringLiteral("DoNotShowNoCdrdaoAgain"));
    return disable();
  };

  if (results.Cdrdao.isEmpty()) return notFound();
  // cdrdao is run without arguments; a version is read only when it exits with code 1 and prints
  // more than two lines.
  const TCaptureResult capture = RunAndCapture(results.Cdrdao, {}, environment.TimeoutMs);
  TraceCapture(QStringLiteral("cdrdao"), capture);
  if (!capture.Started || capture.TimedOut) return notFound();
  const QStringList lines = OutputLines(capture);
  if (HasCygwinConflict(lines)) {
    ShowCygwinConflict(environment);
    // The Unusable from disable is dropped here, because the conflict ends start-up.
    disable();
    return TFindOutcome::EndProgram;
  }
  QString version;
  if (capture.ExitCode == 1 && lines.size() > 2) version = CdrdaoVersionText(lines);
  Trace(QStringLiteral("cdrdao version: ") + version);
  // An empty version gives an Error box that has no "Don't show" flag.
  if (version.isEmpty()) {
    ShowBox(
        TMsgKind::Error,
        QStringLiteral("\n") +
            FormatS(Tr(QStringLiteral(
                        "Unable to retrieve the version of CDRDAO... Please, install %s again.")),
                    kProgram),
        environment);
    return disable();
  }
  if (!IsAcceptedCdrdaoVersion(version)) {
    ShowBox(
        TMsgKind::Warning,
        QStringLiteral("\n") + VersionWarning(AcceptedCdrdaoVersions(), QStringLiteral("CDRDAO")),
        environment, QStringLiteral("DoNotShowBadCdrDaoAgain"));
    return disable();
  }
  // CdrdaoKind becomes 2 only here, once the version has passed.
  results.CdrdaoKind = 2;
  results.CdrdaoVersionText = version;
  // Burning switched off in the settings (ForceNoCdrdao): cdrdao stays known, but no drive
  // is scanned and the window burns nothing until the user switches it on again.
  results.BurningEnabled = !StartupFlags().ForceNoCdrdao;
  if (!results.BurningEnabled) Trace(QStringLiteral("cdrdao: burning switched off by the user"));
  return TFindOutcome::Usable;
}

// The companions jpeg2yuv and mpeg2enc are located before mplex is run, and a missing one gives an
// Error box and Unusable. mplex is run with -?, and its version decides the flavour.
TFindOutcome FindMjpegtools(TToolDiscovery& results, const TDiscoveryEnvironment& environment) {
  results.MjpegFlavour = 0;
  results.MjpegVersionText = QStringLiteral("No Mplex");
  results.MjpegAvailable = false;
  results.Mplex = environment.Locate(QStringLiteral("Mjpegtools"), QStringLiteral("mplex"));
  results.MjpegFolder = FolderOf(results.Mplex);

  auto unavailable = [&results] {
    results.MjpegFolder.clear();
    results.Mplex.clear();
    results.Jpeg2Yuv.clear();
    results.Mpeg2Enc.clear();
    return TFindOutcome::Unusable;
  };
  auto notFound = [&] {
    ShowBox(TMsgKind::Warning,
            FormatS(Tr(QStringLiteral("\"%s\" not found")), QStringLiteral("MJPEG Tools")) +
                QStringLiteral(". \n\n") +
                FormatS(Tr(QStringLiteral("If you want to create some MPEG pictures or audio "
                                          "only MPEG files with %s...")),
                        kProgram) +
                QStringLiteral(" \n") + InstallFullDistribution() + QStringLiteral(".     "),
            environment, QStringLiteral("DoNotShowNoMjpegAgain"));
    return unavailable();
  };

  if (results.Mplex.isEmpty()) return notFound();
  const struct {
    const char* Name;
    QString* Path;
  } companions[] = {{"jpeg2yuv", &results.Jpeg2Yuv}, {"mpeg2enc", &results.Mpeg2Enc}};
  for (const auto& companion : companions) {
    const QString name = QString::fromLatin1(companion.Name);
    *companion.Path = environment.Locate(QStringLiteral("Mjpegtools"), name);
    if (companion.Path->isEmpty()) {
      ShowBox(TMsgKind::Error, MustBeInFolder(name, results.MjpegFolder), environment);
      return unavailable();
    }
  }
  const TCaptureResult capture =
      RunAndCapture(results.Mplex, {QStringLiteral("-?")}, environment.TimeoutMs);
  TraceCapture(QStringLiteral("mplex -?"), capture);
  // A failure to start, or a time-out, shows the same not-found box, which its flag can silence.
  if (!capture.Started || capture.TimedOut) return notFound();
  const QStringList lines = OutputLines(capture);
  if (HasCygwinConflict(lines)) {
    ShowCygwinConflict(environment);
    unavailable();
    return TFindOutcome::EndProgram;
  }
  const QString version = MplexVersionText(lines);
  Trace(QStringLiteral("mplex version: ") + version);
  // An mplex that names no version is left aside without a word.
  if (version.isEmpty()) return unavailable();
  // Flavour 0 means a version that MjpegFlavourFor does not accept.
  const int flavour = MjpegFlavourFor(version);
  if (flavour == 0) {
    ShowBox(TMsgKind::Warning,
            QStringLiteral("\n") +
                VersionWarning(AcceptedMplexVersions(), QStringLiteral("Mjpegtools Mplex")),
            environment, QStringLiteral("DoNotShowBadMjpegtoolsAgain"));
    return unavailable();
  }
  results.MjpegFlavour = flavour;
  results.MjpegVersionText = version;
  // MjpegAvailable becomes true only here.
  results.MjpegAvailable = true;
  return TFindOutcome::Usable;
}
