#pragma once

#include <QList>
#include <QString>

class TMpegFiles;
class TPbcSelection;

// The disc's PlayBack Control as a graph: one node per selection (placed in the column of its
// item and the row of its entry) plus the end of the disc, one edge per target that an action
// or numeric keys lead to, labelled with the keys ("Prev", "Next", "Return", "Default",
// "timeout", "1-3"). Selections no action or key can reach from the first one are marked: the
// player would never show them.
struct TNavigationNode {
  const TPbcSelection* Selection = nullptr;  // none for the end of the disc
  QString Label;
  int Column = 0;
  int Row = 0;
  bool Reachable = true;
  // "keys 1-6" when the selection's numeric keys follow the chapters (their arrows are left
  // out of the picture: every selection of a sequence has the same ones).
  QString KeysNote;
};

struct TNavigationEdge {
  int From = 0;
  int To = 0;  // may equal From (a loop)
  QString Label;
  // Only automatic numeric keys lead there: the edge counts for reachability, the picture
  // leaves it out.
  bool AutomaticKeysOnly = false;
};

struct TNavigationMap {
  QList<TNavigationNode> Nodes;
  QList<TNavigationEdge> Edges;
  int EndNode = -1;
  QList<int> Unreachable() const;
};

TNavigationMap BuildNavigationMap(const TMpegFiles& files);
