/*
 * Builds a temporary folder of executable shell scripts, plus a discovery environment that looks
 * for tools in that folder and nowhere else. Banners are read from fixture files with the version
 * text swapped in, so a test can vary one part of a real banner. Write stores a tool's output in a
 * side file and makes a script that prints it and exits with the given code. WriteGood lays down
 * the complete working set that discovery tests start from.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "TestSupport.h"
#include "startup/ToolDiscovery.h"

// Small shell scripts standing in for the outside tools: each prints the real banner (or a
// variant of it) and exits as the real tool does. The discovery environment finds tools in
// their folder only.
class TFakeTools {
 public:
  // m_bin is computed from m_dir in the initialiser list, which works only because m_dir is
  // declared before m_bin.
  TFakeTools() : m_bin(m_dir.filePath(QStringLiteral("bin"))) { QDir().mkpath(m_bin); }

  static QByteArray Fixture(const QString& name) {
    QFile file(TestDataPath(QStringLiteral("startup/") + name));
    // A missing fixture aborts the whole run, since every banner helper below reads one.
    if (!file.open(QIODevice::ReadOnly)) qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
  }
  static QByteArray VcdxBuildBanner(const char* version) {
    // QByteArray::replace changes every occurrence of the version text, so the new version appears
    // wherever the fixture repeats the old one.
    return Fixture(QStringLiteral("vcdxbuild-V-2.0.1.txt")).replace("2.0.1", version);
  }
  static QByteArray CdrdaoBanner(const char* version) {
    return Fixture(QStringLiteral("cdrdao-noargs-1.2.4.txt")).replace("1.2.4", version);
  }
  static QByteArray MplexHelp(const QByteArray& versionLine) {
    return Fixture(QStringLiteral("mplex-help-2.1.0.txt"))
        .replace("mjpegtools mplex-2 version 2.1.0 (2.2.7)", versionLine);
  }

  bool IsValid() const { return m_dir.isValid(); }
  QString Folder() const { return m_dir.path(); }
  QString Bin() const { return m_bin; }

  // A tool that prints text (on standard error when asked) and exits with exitCode.
  bool Write(const QString& name, const QByteArray& text, int exitCode, bool toStderr = false) {
    // The text lives in a separate file that the script cats, so the shell never parses the text
    // itself.
    const QString dataFile = m_dir.filePath(name + QStringLiteral(".out"));
    QFile data(dataFile);
    if (!data.open(QIODevice::WriteOnly)) return false;
    data.write(text);
    data.close();
    // The first arg fills %1 and %2 with the path and the optional redirect to standard error; the
    // second fills %3 with the exit code.
    return Script(name, QStringLiteral("cat '%1'%2\nexit %3\n")
                            .arg(dataFile, toStderr ? QStringLiteral(" >&2") : QString())
                            .arg(exitCode));
  }
  bool Script(const QString& name, const QString& body) {
    QFile script(QDir(m_bin).filePath(name));
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    script.write(("#!/bin/sh\n" + body).toUtf8());
    script.close();
    // Only the owner gets read, write and execute rights; without the execute bit findExecutable
    // would skip the script.
    return script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  void Remove(const QString& name) { QFile::remove(QDir(m_bin).filePath(name)); }

  // The tools of this machine's versions.
  bool WriteGood() {
    bool ok = Write(QStringLiteral("vcdxbuild"), VcdxBuildBanner("2.0.1"), 0);
    // These tools are written as scripts that print nothing and exit 0.
    for (const char* name : {"vcdxminfo", "vcdxrip", "cdxa2mpeg", "jpeg2yuv", "mpeg2enc"})
      ok &= Script(QString::fromLatin1(name), QStringLiteral("exit 0\n"));
    // cdrdao and mplex print to standard error and exit with 1, which is the behaviour the
    // discovery tests count as normal for them.
    ok &= Write(QStringLiteral("cdrdao"), CdrdaoBanner("1.2.4"), 1, true);
    ok &= Write(QStringLiteral("mplex"), MplexHelp("mjpegtools mplex-2 version 2.1.0 (2.2.7)"), 1,
                true);
    return ok;
  }

  TDiscoveryEnvironment Environment(const QString& settingsFile) const {
    TDiscoveryEnvironment environment;
    const QString bin = m_bin;
    // The first argument is ignored and only the scripts folder is searched, so tools installed on
    // the machine never interfere.
    environment.Locate = [bin](const QString&, const QString& tool) {
      return QStandardPaths::findExecutable(tool, {bin});
    };
    environment.TimeoutMs = 5000;
    environment.CanCreatePlayer = [] { return true; };
    environment.SettingsFile = settingsFile;
    return environment;
  }

 private:
  QTemporaryDir m_dir;
  QString m_bin;
};
