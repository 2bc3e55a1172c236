// The VideoCD description importer on any bytes: it never crashes or hangs, and a document it
// accepts is one the project restore can take: the items numbered 1..N once each, every list
// playing an item or entry of the document, every link leading to a list or the end. The plain
// copy given to the image builder is none, or ASCII only.
#include <QByteArray>
#include <QSet>

#include "vcdimager/CommandVcdXBuild.h"
#include "vcdimager/ImportDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  for (const char c : TCommandVcdXBuild::PlainDescription(bytes))
    if ((c & 0x80) != 0) __builtin_trap();
  TProjectDocument doc;
  if (ImportDescription::Parse(bytes, QStringLiteral("/rip"), doc)) {
    if (!doc.Items.isEmpty() || !doc.Selections.isEmpty()) __builtin_trap();
    return 0;
  }
  QSet<int> positions;
  QSet<QString> playable;
  for (const TProjectItem& item : doc.Items) {
    if (item.Pos < 1 || item.Pos > doc.Items.size() || positions.contains(item.Pos))
      __builtin_trap();
    positions.insert(item.Pos);
    playable.insert(item.Id);
    for (const TProjectEntry& entry : item.Entries) {
      if (entry.Seconds.isEmpty()) __builtin_trap();
      playable.insert(entry.Id);
    }
  }
  QSet<QString> lists;
  for (const TProjectSelection& s : doc.Selections) lists.insert(s.Id);
  lists.insert(QStringLiteral("Selection-end"));
  for (const TProjectSelection& s : doc.Selections) {
    if (!playable.contains(s.PlayItem)) __builtin_trap();
    for (const TProjectLink* link : {&s.Prev, &s.Next, &s.Return, &s.Default, &s.Timeout})
      if (link->Present && !link->Ref.isEmpty() && !lists.contains(link->Ref)) __builtin_trap();
    for (const TProjectKey& key : s.Selects)
      if (!key.Ref.isEmpty() && !lists.contains(key.Ref)) __builtin_trap();
  }
  return 0;
}
