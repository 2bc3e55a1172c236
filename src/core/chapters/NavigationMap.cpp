/*
 * Builds the PBC graph in three passes. One node per entry point is made in item and entry order,
 * plus an END node. Edges are then added from each selection's actions and keys. Finally a
 * breadth-first walk from node 0 marks reachability. nodeOf maps selection pointers to node
 * indices, and the special targets End and Itself are resolved before that lookup.
 */
#include "chapters/NavigationMap.h"

#include <QHash>
#include <QMap>

#include "model/MpegFiles.h"
#include "model/PbcSelection.h"

QList<int> TNavigationMap::Unreachable() const {
  QList<int> nodes;
  for (int i = 0; i < Nodes.size(); ++i)
    if (!Nodes[i].Reachable) nodes << i;
  return nodes;
}

namespace {

// "1", "1-3", "1-3, 7"
QString KeyRanges(const QList<int>& keys) {
  QStringList parts;
  for (int i = 0; i < keys.size();) {
    int j = i;
    while (j + 1 < keys.size() && keys[j + 1] == keys[j] + 1) ++j;
    parts << (i == j ? QString::number(keys[i])
                     : QString::number(keys[i]) + QLatin1Char('-') + QString::number(keys[j]));
    i = j + 1;
  }
  return parts.join(QStringLiteral(", "));
}

}  // namespace

TNavigationMap BuildNavigationMap(const TMpegFiles& files) {
  TNavigationMap map;
  // A target that is no entry point of any item gets no edge.
  QHash<const TPbcSelection*, int> nodeOf;
  for (int i = 0; i < files.Count(); ++i) {
    const TEntryPointsList* entries = files.Item(i)->EntryPoints();
    for (int e = 0; e < entries->Count(); ++e) {
      const TPbcSelection* s = entries->Selection(e);
      TNavigationNode node;
      node.Selection = s;
      node.Label = s->PlayItemId().trimmed();
      node.Column = i;
      node.Row = e;
      nodeOf.insert(s, int(map.Nodes.size()));
      map.Nodes << node;
    }
  }
  TNavigationNode end;
  end.Label = QStringLiteral("END");
  // END sits one column to the right of the last item.
  end.Column = files.Count();
  map.EndNode = int(map.Nodes.size());
  map.Nodes << end;

  for (int from = 0; from < map.EndNode; ++from) {
    const TPbcSelection* s = map.Nodes[from].Selection;
    // Labels per target, in a fixed order.
    QMap<int, QStringList> labels;
    const auto add = [&](const TPbcSelection* target, const QString& label) {
      // Null and disabled targets lead nowhere and give no edge.
      if (!target || target == SelectionDisabled()) return;
      int to = -1;
      if (target == SelectionEnd())
        to = map.EndNode;
      else if (target == SelectionItself())
        to = from;
      else
        to = nodeOf.value(target, -1);
      if (to >= 0) labels[to] << label;
    };
    add(s->Prev(), QStringLiteral("Prev"));
    add(s->Next(), QStringLiteral("Next"));
    add(s->Return(), QStringLiteral("Return"));
    add(s->Default(), QStringLiteral("Default"));
    // The timeout acts only after a finite wait, once the item stops playing.
    if (s->Wait() >= 0 && s->LoopCount() != 0) add(s->Timeout(), QStringLiteral("timeout"));
    QMap<int, QString> keyLabels;
    if (s->IsKeysEnabled()) {
      QMap<int, QList<int>> keys;
      QList<int> all;
      for (int k = TPbcSelection::FirstKey; k <= TPbcSelection::LastKey; ++k) {
        const TPbcSelection* target = s->Key(k);
        if (!target || target == SelectionDisabled()) continue;
        // Resolved in the same way as in `add`.
        const int to = target == SelectionEnd()      ? map.EndNode
                       : target == SelectionItself() ? from
                                                     : nodeOf.value(target, -1);
        if (to >= 0) {
          keys[to] << k;
          all << k;
        }
      }
      for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        // Custom keys join the action labels of their target. Automatic keys get an edge of their
        // own only where no action already leads.
        if (s->IsKeysCustom())
          labels[it.key()] << KeyRanges(it.value());
        else
          keyLabels[it.key()] = KeyRanges(it.value());
      }
      // The note lists every enabled key, whatever its target.
      if (!s->IsKeysCustom() && !all.isEmpty())
        map.Nodes[from].KeysNote = QStringLiteral("keys ") + KeyRanges(all);
    }
    for (auto it = labels.cbegin(); it != labels.cend(); ++it)
      map.Edges << TNavigationEdge{from, it.key(), it.value().join(QStringLiteral(", ")), false};
    for (auto it = keyLabels.cbegin(); it != keyLabels.cend(); ++it)
      if (!labels.contains(it.key()))
        map.Edges << TNavigationEdge{from, it.key(), it.value(), true};
  }

  // What the player can reach from the first selection.
  for (TNavigationNode& node : map.Nodes) node.Reachable = false;
  // EndNode > 0 means there is at least one selection; node 0 is the first entry of the first
  // item.
  if (map.EndNode > 0) {
    QList<int> queue{0};
    map.Nodes[0].Reachable = true;
    while (!queue.isEmpty()) {
      const int at = queue.takeFirst();
      // Each node is marked before it is queued, so it enters the queue at most once; the whole
      // edge list is scanned for each node taken.
      for (const TNavigationEdge& edge : map.Edges) {
        if (edge.From != at || map.Nodes[edge.To].Reachable) continue;
        map.Nodes[edge.To].Reachable = true;
        queue << edge.To;
      }
    }
  }
  // The end of the disc is no selection: it is never reported.
  map.Nodes[map.EndNode].Reachable = true;
  return map;
}
