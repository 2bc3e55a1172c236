/*
 * Emulates a CD writer for tests: its state lives in files under m_dir (the disc word, the written
 * output, the args and trace logs), and Environment passes their paths to the cdrdao wrapper
 * through FAKESG_ variables, with the wrapper folder first on PATH. Apply copies that environment
 * into this process and keeps each variable's earlier value, so the destructor can restore or
 * unset it. ServeImage makes the emulated disc read back a given image. The free functions build
 * VCD images with vcdxgen and vcdxbuild and derive the bytes a write should produce.
 */
#include "EmulatedWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

// A new emulated drive starts with an empty recordable disc.
TEmulatedWriter::TEmulatedWriter() { SetDisc(QStringLiteral("cdr-empty")); }

// Only runs after Apply; a null saved value marks a variable that was unset before, so it is unset
// again.
TEmulatedWriter::~TEmulatedWriter() {
  if (!m_applied) return;
  for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
    if (it.value().isNull())
      qunsetenv(it.key().constData());
    else
      qputenv(it.key().constData(), it.value());
  }
}

QString TEmulatedWriter::WrapperFolder() { return QStringLiteral(CORVIDA_EMULATED_CDRDAO_DIR); }

QString TEmulatedWriter::Wrapper() { return WrapperFolder() + QStringLiteral("/cdrdao"); }

// Returns an empty string when scanning works here, otherwise a reason; the wrapper gets 30
// seconds to answer.
QString TEmulatedWriter::ScanUnavailableReason() {
  // The wrapper itself says whether it can mount its fake sysfs tree here.
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("FAKESG_SCAN_CHECK"), QStringLiteral("1"));
  p.setProcessEnvironment(env);
  p.start(Wrapper(), {});
  if (!p.waitForFinished(30000))
    return QStringLiteral("the emulated writer's wrapper did not answer");
  // Only a normal exit with code 0 counts as available; otherwise the wrapper's trimmed output is
  // the reason, with a fixed fallback.
  if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return {};
  const QString reason = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
  return reason.isEmpty() ? QStringLiteral("the fake sysfs tree cannot be mounted") : reason;
}

// Write failures are ignored; the trailing newline is trimmed again by Disc.
void TEmulatedWriter::SetDisc(const QString& word) {
  QFile f(m_dir.filePath(QStringLiteral("disc")));
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(word.toUtf8() + '\n');
}

QString TEmulatedWriter::Disc() const {
  QFile f(m_dir.filePath(QStringLiteral("disc")));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll()).trimmed();
}

// Empty when the wrapper has written nothing.
QByteArray TEmulatedWriter::Written() const {
  QFile f(OutFile());
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

namespace {

// Skipping empty parts drops blank lines and the entry after a trailing newline.
QStringList Lines(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

QStringList TEmulatedWriter::Runs() const { return Lines(m_dir.filePath(QStringLiteral("args"))); }

QStringList TEmulatedWriter::Trace() const {
  return Lines(m_dir.filePath(QStringLiteral("trace")));
}

// Cue INDEX 01 times mm:ss:ff become frame counts at 75 per second, e.g. 00:02:00 gives 150 and
// 01:00:05 gives 4505; an unreadable cue leaves the track list empty but still serves the image.
void TEmulatedWriter::ServeImage(const QString& bin, const QString& cue) {
  QFile sheet(cue);
  QStringList starts;
  if (sheet.open(QIODevice::ReadOnly)) {
    static const QRegularExpression index(
        QStringLiteral("^\\s*INDEX\\s+01\\s+(\\d+):(\\d+):(\\d+)"),
        QRegularExpression::MultilineOption);
    auto it = index.globalMatch(QString::fromUtf8(sheet.readAll()));
    while (it.hasNext()) {
      const QRegularExpressionMatch m = it.next();
      starts << QString::number((m.captured(1).toInt() * 60 + m.captured(2).toInt()) * 75 +
                                m.captured(3).toInt());
    }
  }
  // Switches reach the wrapper only through the next Environment or Apply.
  Switches.insert(QStringLiteral("FAKESG_IMAGE"), bin);
  Switches.insert(QStringLiteral("FAKESG_TRACKS"), starts.join(QLatin1Char(' ')));
  SetDisc(QStringLiteral("cdr-written"));
}

void TEmulatedWriter::ClearWritten() const { QFile::remove(OutFile()); }

QProcessEnvironment TEmulatedWriter::Environment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Putting the wrapper folder first makes a plain cdrdao call resolve to the wrapper.
  env.insert(QStringLiteral("PATH"),
             WrapperFolder() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
  env.insert(QStringLiteral("FAKESG_DEVICE"), Device());
  env.insert(QStringLiteral("FAKESG_STATE"), m_dir.filePath(QStringLiteral("disc")));
  env.insert(QStringLiteral("FAKESG_OUT"), OutFile());
  env.insert(QStringLiteral("FAKESG_ARGS"), m_dir.filePath(QStringLiteral("args")));
  env.insert(QStringLiteral("FAKESG_TRACE"), m_dir.filePath(QStringLiteral("trace")));
  // Switches are inserted last, so they replace any default above with the same name.
  for (auto it = Switches.cbegin(); it != Switches.cend(); ++it) env.insert(it.key(), it.value());
  return env;
}

void TEmulatedWriter::Apply() {
  const QProcessEnvironment env = Environment();
  QStringList names = {QStringLiteral("PATH"),         QStringLiteral("FAKESG_DEVICE"),
                       QStringLiteral("FAKESG_STATE"), QStringLiteral("FAKESG_OUT"),
                       QStringLiteral("FAKESG_ARGS"),  QStringLiteral("FAKESG_TRACE")};
  names += Switches.keys();
  for (const QString& name : names) {
    const QByteArray key = name.toLocal8Bit();
    // Only the first value seen is saved, so repeated Apply calls still restore the original.
    if (!m_saved.contains(key))
      m_saved.insert(key, qEnvironmentVariableIsSet(key.constData()) ? qgetenv(key.constData())
                                                                     : QByteArray());
    qputenv(key.constData(), env.value(name).toLocal8Bit());
  }
  m_applied = true;
}

// Merged channels put both outputs into a failure message; returns empty on success and gives up
// after two minutes.
static QString RunIn(const QString& folder, const QString& program, const QStringList& args) {
  QProcess p;
  p.setWorkingDirectory(folder);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  if (!p.waitForFinished(120000)) return program + QStringLiteral(" did not finish");
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    return program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAll());
  return {};
}

// Returns an empty string on success, otherwise the first failing step's message; both builds read
// the videocd.xml that vcdxgen leaves in the folder.
QString MakeVcdImage(const QString& folder, const QStringList& mpegs) {
  QStringList args = {QStringLiteral("-t"), QStringLiteral("vcd2")};
  args += mpegs;
  QString error = RunIn(folder, QStringLiteral("vcdxgen"), args);
  if (!error.isEmpty()) return error;
  error = RunIn(folder, QStringLiteral("vcdxbuild"),
                {QStringLiteral("-p"), QStringLiteral("-i"), QStringLiteral("bincue"),
                 QStringLiteral("-o"), QStringLiteral("bin=vcd.bin"), QStringLiteral("-o"),
                 QStringLiteral("cue=vcd.cue"), QStringLiteral("videocd.xml")});
  if (!error.isEmpty()) return error;
  const QString base = QDir(folder).filePath(QStringLiteral("vcdimg"));
  return RunIn(folder, QStringLiteral("vcdxbuild"),
               {QStringLiteral("-p"), QStringLiteral("-i"), QStringLiteral("cdrdao"),
                QStringLiteral("-o"), QStringLiteral("img_base=") + base,
                QStringLiteral("--cdrdao-file"), base, QStringLiteral("videocd.xml")});
}

// Gives 150 zero-filled 2336-byte sectors, then bytes 16 to 2351 of each whole 2352-byte raw
// sector; a partial tail is dropped, e.g. a 4704-byte image gives (150 + 2) * 2336 = 355072 bytes.
QByteArray ExpectedSectors(const QByteArray& rawImage) {
  QByteArray out(150 * 2336, '\0');
  for (qsizetype at = 0; at + 2352 <= rawImage.size(); at += 2352)
    out += rawImage.mid(at + 16, 2336);
  return out;
}

// Joins the files named by DATAFILE entries in toc order, resolved from the toc's folder;
// unreadable ones are skipped and a missing toc gives an empty result.
QByteArray TocImageBytes(const QString& tocFile) {
  QFile toc(tocFile);
  if (!toc.open(QIODevice::ReadOnly)) return {};
  const QString text = QString::fromUtf8(toc.readAll());
  QByteArray bytes;
  static const QRegularExpression datafile(QStringLiteral("DATAFILE\\s+\"([^\"]+)\""));
  auto it = datafile.globalMatch(text);
  while (it.hasNext()) {
    QFile f(QFileInfo(tocFile).dir().filePath(it.next().captured(1)));
    if (f.open(QIODevice::ReadOnly)) bytes += f.readAll();
  }
  return bytes;
}
